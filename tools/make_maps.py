#!/usr/bin/env python3
"""Generates the game's tile art and its Tiled maps under content/maps/.

The art is drawn here, pixel by pixel, for this project. Run it again after changing it; the output is
committed so the build needs no Python. Deterministic: the same script writes the same files.
"""
import base64
import gzip
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "maps")
TILE = 16
COLUMNS = 8
ROWS = 4

# Local tile ids of the terrain tileset (gid = id + 1 with firstgid 1).
GRASS, GRASS2, FLOWERS, DIRT, PATH, SAND, WATER, DEEP_WATER = range(0, 8)
STONE, CAVE, WALL_TOP, WALL, PLANKS, FENCE, ROCK, STUMP = range(8, 16)
TREE, BUSH, TALL_GRASS, CROP, MUSHROOM, CRATE, BARREL, LOG = range(16, 24)
MINE_FLOOR, ORE, RAILS, DARK_GRASS, PINE, BOARD, ENTRY, EXIT = range(24, 32)

BLOCKING = {WATER, DEEP_WATER, WALL_TOP, WALL, FENCE, ROCK, TREE, PINE, CRATE, BARREL, STUMP}


def png(width, height, pixels):
    raw = b"".join(b"\x00" + bytes(c for px in pixels[y * width:(y + 1) * width] for c in px) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def shade(color, amount):
    return tuple(max(0, min(255, int(c + amount))) for c in color[:3]) + (color[3] if len(color) > 3 else 255,)


def draw_tile(tile_id, rng):
    base = {
        GRASS: (86, 150, 70), GRASS2: (78, 140, 64), FLOWERS: (86, 150, 70), DIRT: (130, 96, 62),
        PATH: (176, 150, 104), SAND: (214, 196, 140), WATER: (58, 120, 190), DEEP_WATER: (36, 82, 150),
        STONE: (128, 128, 132), CAVE: (82, 74, 70), WALL_TOP: (104, 96, 92), WALL: (72, 64, 60),
        PLANKS: (150, 106, 64), FENCE: (86, 150, 70), ROCK: (86, 150, 70), STUMP: (86, 150, 70),
        TREE: (86, 150, 70), BUSH: (86, 150, 70), TALL_GRASS: (86, 150, 70), CROP: (120, 88, 56),
        MUSHROOM: (60, 110, 56), CRATE: (176, 150, 104), BARREL: (176, 150, 104), LOG: (86, 150, 70),
        MINE_FLOOR: (96, 84, 76), ORE: (96, 84, 76), RAILS: (96, 84, 76), DARK_GRASS: (52, 102, 52),
        PINE: (52, 102, 52), BOARD: (86, 150, 70), ENTRY: (176, 150, 104), EXIT: (96, 84, 76),
    }[tile_id]
    px = [[shade(base, rng.randint(-10, 10)) for _ in range(TILE)] for _ in range(TILE)]

    def put(x, y, color):
        if 0 <= x < TILE and 0 <= y < TILE:
            px[y][x] = color if len(color) == 4 else color + (255,)

    def disc(cx, cy, r, color, jitter=12):
        for y in range(TILE):
            for x in range(TILE):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    put(x, y, shade(color, rng.randint(-jitter, jitter)))

    def rect(x0, y0, x1, y1, color, jitter=8):
        for y in range(y0, y1):
            for x in range(x0, x1):
                put(x, y, shade(color, rng.randint(-jitter, jitter)))

    if tile_id in (WATER, DEEP_WATER):
        for _ in range(4):
            x, y = rng.randint(1, 12), rng.randint(1, 14)
            for i in range(3):
                put(x + i, y, shade(base, 45))
    elif tile_id == FLOWERS:
        for _ in range(5):
            disc(rng.randint(2, 13), rng.randint(2, 13), 1, rng.choice([(230, 80, 90), (240, 220, 90), (240, 240, 240)]), 5)
    elif tile_id == TALL_GRASS:
        for _ in range(9):
            x, y = rng.randint(1, 14), rng.randint(5, 14)
            for i in range(4):
                put(x, y - i, shade((60, 124, 48), rng.randint(-8, 8)))
    elif tile_id in (TREE, PINE):
        rect(7, 10, 9, 16, (96, 64, 40))
        canopy = (46, 110, 50) if tile_id == TREE else (30, 80, 48)
        if tile_id == TREE:
            disc(8, 7, 6.5, canopy)
            disc(6, 5, 2, shade(canopy, 25))
        else:
            for y in range(1, 13):
                half = (y + 1) // 2
                rect(8 - half, y, 8 + half, y + 1, canopy)
    elif tile_id == BUSH:
        disc(8, 9, 5, (52, 120, 52))
        disc(6, 7, 1.5, (200, 60, 70), 5)
    elif tile_id == ROCK:
        disc(8, 9, 5.5, (130, 128, 124))
        disc(6, 7, 2, (160, 158, 152), 4)
    elif tile_id == STUMP:
        disc(8, 9, 4.5, (120, 84, 50))
        disc(8, 9, 2.5, (176, 140, 96), 4)
    elif tile_id == LOG:
        rect(2, 7, 14, 11, (120, 84, 50))
        disc(13, 9, 2, (176, 140, 96), 4)
    elif tile_id == FENCE:
        rect(0, 6, 16, 8, (140, 100, 60))
        rect(0, 11, 16, 13, (140, 100, 60))
        for x in (2, 13):
            rect(x, 3, x + 2, 16, (120, 84, 50))
    elif tile_id == CROP:
        for row in (3, 8, 13):
            rect(1, row, 15, row + 1, shade(base, -25))
            for x in range(2, 15, 3):
                rect(x, row - 2, x + 1, row, (90, 170, 70), 10)
    elif tile_id == MUSHROOM:
        rect(7, 9, 9, 13, (230, 220, 200))
        disc(8, 8, 3.5, (200, 50, 50))
        put(7, 7, (250, 250, 250))
    elif tile_id == CRATE:
        rect(2, 2, 14, 14, (150, 104, 60))
        for i in range(2, 14):
            put(i, i, (110, 74, 40))
            put(15 - i, i, (110, 74, 40))
    elif tile_id == BARREL:
        disc(8, 8, 6, (140, 92, 52))
        rect(2, 5, 14, 6, (90, 90, 96), 4)
        rect(2, 10, 14, 11, (90, 90, 96), 4)
    elif tile_id == PLANKS:
        for row in range(0, 16, 4):
            rect(0, row, 16, row + 1, shade(base, -35), 3)
    elif tile_id in (STONE, WALL_TOP):
        for row in range(0, 16, 5):
            rect(0, row, 16, row + 1, shade(base, -30), 3)
            offset = 4 if (row // 5) % 2 else 0
            for x in range(offset, 16, 8):
                rect(x, row, x + 1, row + 5, shade(base, -30), 3)
    elif tile_id == WALL:
        rect(0, 0, 16, 3, shade(base, 30))
    elif tile_id == ORE:
        for _ in range(4):
            disc(rng.randint(3, 12), rng.randint(3, 12), 1.5, (230, 190, 70), 10)
    elif tile_id == RAILS:
        rect(0, 3, 16, 5, (150, 150, 156), 4)
        rect(0, 11, 16, 13, (150, 150, 156), 4)
        for x in range(1, 16, 4):
            rect(x, 2, x + 2, 14, (110, 80, 50), 4)
    elif tile_id == BOARD:
        rect(7, 9, 9, 16, (110, 74, 40))
        rect(2, 2, 14, 10, (150, 104, 60))
        for y in (4, 6, 8):
            rect(4, y, 12, y + 1, (240, 236, 220), 3)
    elif tile_id == ENTRY:
        for y in range(TILE):
            for x in range(TILE):
                if (x + y) % 4 == 0:
                    put(x, y, (230, 200, 80))
    elif tile_id == EXIT:
        for y in range(TILE):
            for x in range(TILE):
                if (x - y) % 4 == 0:
                    put(x, y, (90, 200, 120))
    return px


def write_tileset():
    rng = random.Random(7)
    width, height = TILE * COLUMNS, TILE * ROWS
    image = [(0, 0, 0, 0)] * (width * height)
    for tile_id in range(COLUMNS * ROWS):
        tile = draw_tile(tile_id, rng)
        ox, oy = (tile_id % COLUMNS) * TILE, (tile_id // COLUMNS) * TILE
        for y in range(TILE):
            for x in range(TILE):
                image[(oy + y) * width + ox + x] = tile[y][x]
    with open(os.path.join(ROOT, "common", "terrain.png"), "wb") as f:
        f.write(png(width, height, image))
    blocking = "\n".join(
        f'  <tile id="{t}"><properties><property name="blocking" type="bool" value="true"/></properties></tile>'
        for t in sorted(BLOCKING))
    with open(os.path.join(ROOT, "common", "terrain.tsx"), "w") as f:
        f.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="terrain" tilewidth="{TILE}" tileheight="{TILE}" tilecount="{COLUMNS * ROWS}" columns="{COLUMNS}">
 <image source="terrain.png" width="{width}" height="{height}"/>
{blocking}
</tileset>
''')


def encode(cells, width, height, mode):
    if mode == "csv":
        rows = [",".join(str(c) for c in cells[y * width:(y + 1) * width]) for y in range(height)]
        return '<data encoding="csv">\n' + ",\n".join(rows) + "\n</data>"
    raw = b"".join(struct.pack("<I", c) for c in cells)
    if mode == "zlib":
        return '<data encoding="base64" compression="zlib">\n   ' + base64.b64encode(zlib.compress(raw, 9)).decode() + "\n  </data>"
    if mode == "gzip":
        return ('<data encoding="base64" compression="gzip">\n   ' +
                base64.b64encode(gzip.compress(raw, 9, mtime=0)).decode() + "\n  </data>")
    return '<data encoding="base64">\n   ' + base64.b64encode(raw).decode() + "\n  </data>"


FLIP_H = 0x80000000
FLIP_V = 0x40000000


class MapBuilder:
    def __init__(self, slug, width, height, ground, seed):
        self.slug, self.width, self.height = slug, width, height
        self.rng = random.Random(seed)
        self.ground = [ground] * (width * height)
        self.decor = [None] * (width * height)
        self.objects = []

    def set(self, layer, x, y, tile):
        if 0 <= x < self.width and 0 <= y < self.height:
            getattr(self, layer)[y * self.width + x] = tile

    def get(self, layer, x, y):
        return getattr(self, layer)[y * self.width + x]

    def scatter(self, layer, tiles, count, margin=2, avoid=()):
        for _ in range(count):
            x = self.rng.randint(margin, self.width - margin - 1)
            y = self.rng.randint(margin, self.height - margin - 1)
            if any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in avoid):
                continue
            self.set(layer, x, y, self.rng.choice(tiles))

    def border(self, tile):
        for x in range(self.width):
            self.set("decor", x, 0, tile)
            self.set("decor", x, self.height - 1, tile)
        for y in range(self.height):
            self.set("decor", 0, y, tile)
            self.set("decor", self.width - 1, y, tile)

    def road(self, points, tile):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            steps = max(abs(x1 - x0), abs(y1 - y0))
            for i in range(steps + 1):
                x = x0 + (x1 - x0) * i // max(1, steps)
                y = y0 + (y1 - y0) * i // max(1, steps)
                for dx in (0, 1):
                    self.set("ground", x + dx, y, tile)
                    self.set("decor", x + dx, y, None)

    def pond(self, cx, cy, r):
        for y in range(self.height):
            for x in range(self.width):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if d <= r:
                    self.set("ground", x, y, DEEP_WATER if d < r - 1.5 else WATER)
                    self.set("decor", x, y, None)
                elif d <= r + 1:
                    self.set("ground", x, y, SAND)

    def clear(self, x0, y0, x1, y1):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set("decor", x, y, None)

    def add(self, name, x, y, w=0, h=0, point=False, properties=None):
        self.objects.append((name, x, y, w, h, point, properties or {}))

    def gid(self, tile):
        if tile is None:
            return 0
        flags = 0
        if tile in (TREE, BUSH, ROCK, TALL_GRASS, MUSHROOM) and self.rng.random() < 0.5:
            flags |= FLIP_H  # mirrored copies so the same art does not repeat too plainly
        return (tile + 1) | flags

    def write(self, encoding, infinite=False):
        ground = [t + 1 for t in self.ground]
        decor = [self.gid(t) for t in self.decor]
        collision = [0] * (self.width * self.height)
        for i in range(self.width * self.height):
            if self.ground[i] in BLOCKING or (self.decor[i] in BLOCKING):
                collision[i] = WALL + 1
        layers = []
        for layer_id, (name, cells) in enumerate((("ground", ground), ("decor", decor), ("collision", collision)), 1):
            visible = ' visible="0"' if name == "collision" else ""
            if infinite:
                chunks = []
                for cy in range(0, self.height, 16):
                    for cx in range(0, self.width, 16):
                        w, h = min(16, self.width - cx), min(16, self.height - cy)
                        part = [cells[(cy + y) * self.width + cx + x] for y in range(h) for x in range(w)]
                        if any(part):
                            body = encode(part, w, h, "csv")[len('<data encoding="csv">'):-len("</data>")]
                            chunks.append(f'   <chunk x="{cx}" y="{cy}" width="{w}" height="{h}">{body}</chunk>')
                data = '<data encoding="csv">\n' + "\n".join(chunks) + "\n  </data>"
            else:
                data = encode(cells, self.width, self.height, encoding)
            layers.append(f''' <layer id="{layer_id}" name="{name}" width="{self.width}" height="{self.height}"{visible}>
  {data}
 </layer>''')
        objects = []
        for object_id, (name, x, y, w, h, point, properties) in enumerate(self.objects, 1):
            props = ""
            if properties:
                props = "\n   <properties>\n" + "\n".join(
                    f'    <property name="{k}" value="{v}"/>' for k, v in properties.items()) + "\n   </properties>\n  "
            px, py = x * TILE, y * TILE
            if point:
                objects.append(f'  <object id="{object_id}" name="{name}" x="{px}" y="{py}">{props}<point/></object>')
            else:
                objects.append(f'  <object id="{object_id}" name="{name}" x="{px}" y="{py}" width="{w * TILE}" height="{h * TILE}">{props}</object>')
        folder = os.path.join(ROOT, self.slug)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, self.slug + ".tmx"), "w") as f:
            f.write(f'''<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="{self.width}" height="{self.height}" tilewidth="{TILE}" tileheight="{TILE}" infinite="{1 if infinite else 0}" nextlayerid="5" nextobjectid="{len(self.objects) + 1}">
 <properties>
  <property name="location_slug" value="{self.slug}"/>
 </properties>
 <tileset firstgid="1" source="../common/terrain.tsx"/>
{chr(10).join(layers)}
 <objectgroup id="4" name="objects">
{chr(10).join(objects)}
 </objectgroup>
</map>
''')


def shelter():
    m = MapBuilder("shelter", 40, 30, GRASS, 11)
    m.scatter("ground", [GRASS2, FLOWERS], 120)
    m.border(FENCE)
    for y in range(8, 14):
        for x in range(6, 16):
            m.set("ground", x, y, CROP if (y % 2 == 0) else DIRT)
    m.road([(2, 15), (38, 15)], PATH)
    m.road([(20, 2), (20, 28)], PATH)
    m.set("decor", 39, 15, FENCE)  # the road's second column must not open the east fence
    m.pond(31, 23, 3)
    m.scatter("decor", [TREE, BUSH, TALL_GRASS], 40, avoid=[(4, 6, 18, 16), (17, 12, 24, 19), (26, 3, 38, 9)])
    m.clear(18, 13, 23, 18)
    for x in list(range(19, 22)) + list(range(27, 37)):
        m.set("ground", x, 5, ENTRY)
    for x in range(8, 12):
        m.set("ground", x, 4, EXIT)
    m.set("decor", 23, 12, BOARD)
    m.add("camera_bounds", 0, 0, 40, 30)
    m.add("spawn_player", 20, 16, point=True)
    # One raid entry per raid location, north of the spawn point; the offline field straight above it.
    m.add("raid_entry_raid_field", 19, 3, 3, 3, properties={"target_location_slug": "raid_field", "raid_name": "Поле", "difficulty": "easy"})
    m.add("raid_entry_birch_grove", 27, 3, 3, 3, properties={"target_location_slug": "birch_grove", "raid_name": "Берёзовая роща", "difficulty": "easy"})
    m.add("raid_entry_dark_forest", 31, 3, 3, 3, properties={"target_location_slug": "dark_forest", "raid_name": "Тёмный бор", "difficulty": "medium"})
    m.add("raid_entry_abandoned_mine", 35, 3, 3, 3, properties={"target_location_slug": "abandoned_mine", "raid_name": "Заброшенная шахта", "difficulty": "hard"})
    # The areas in which Use works: around the board, and the raid choice by the west gate.
    m.add("quest_board", 22, 11, 3, 3)
    m.add("raid_zone", 8, 3, 4, 3)
    m.write("csv")


def loot(m, places):
    """Loot containers: a crate tile under a one-tile object whose name is the container's id in the
    match ("loot_crate_N"; a name beginning with "locked_" is a locked one that needs a key)."""
    for i, (x, y, locked) in enumerate(places, 1):
        m.set("decor", x, y, CRATE)
        name = f"locked_crate_{i}" if locked else f"loot_crate_{i}"
        m.add(name, x, y, 1, 1, properties={"container_id": name})


def forest(slug, ground, trees, seed, encoding):
    m = MapBuilder(slug, 64, 48, ground, seed)
    m.scatter("ground", [GRASS2, DARK_GRASS, FLOWERS] if ground == GRASS else [DARK_GRASS, GRASS2], 400)
    m.border(trees[0])
    m.road([(3, 24), (20, 20), (40, 28), (61, 24)], PATH)
    m.pond(46, 12, 4)
    m.scatter("decor", trees + [BUSH, TALL_GRASS, ROCK, MUSHROOM, LOG, STUMP], 420, avoid=[(2, 20, 8, 28), (56, 20, 62, 28)])
    m.add("camera_bounds", 0, 0, 64, 48)
    m.add("spawn_player", 4, 24, point=True)
    for i, (x, y) in enumerate([(6, 22), (6, 26), (58, 22), (58, 26)], 1):
        m.add(f"spawn_player_{i}", x, y, point=True)
    m.add("raid_exit", 60, 22, 2, 4)
    loot(m, [(10, 21, False), (30, 25, False), (46, 18, True)])
    for x in range(60, 62):
        for y in range(22, 26):
            m.set("ground", x, y, EXIT)
    m.write(encoding)


def mine():
    m = MapBuilder("abandoned_mine", 48, 48, MINE_FLOOR, 29)
    for y in range(48):
        for x in range(48):
            if m.rng.random() < 0.08:
                m.set("ground", x, y, CAVE)
    m.border(WALL)
    for x0, y0, x1, y1 in [(10, 6, 12, 30), (24, 14, 26, 44), (34, 4, 36, 24)]:
        for y in range(y0, y1):
            for x in range(x0, x1):
                m.set("decor", x, y, WALL)
    m.road([(3, 40), (44, 40)], RAILS)
    m.road([(18, 3), (18, 40)], MINE_FLOOR)
    m.scatter("decor", [ORE, ROCK, CRATE, BARREL], 90, avoid=[(2, 36, 46, 44)])
    m.add("camera_bounds", 0, 0, 48, 48)
    m.add("spawn_player", 4, 40, point=True)
    for i, (x, y) in enumerate([(6, 38), (6, 42), (40, 38)], 1):
        m.add(f"spawn_player_{i}", x, y, point=True)
    m.add("raid_exit", 44, 38, 2, 4)
    loot(m, [(9, 39, False), (30, 41, False), (40, 30, True)])
    m.write("csv", infinite=True)


def field():
    m = MapBuilder("raid_field", 48, 32, GRASS, 41)
    m.scatter("ground", [GRASS2, FLOWERS, DIRT], 260)
    m.border(TREE)
    m.scatter("decor", [TALL_GRASS, BUSH, ROCK, TREE], 160, avoid=[(2, 13, 10, 19)])
    m.add("camera_bounds", 0, 0, 48, 32)
    m.add("spawn_player_1", 4, 15, point=True)
    m.add("spawn_player_2", 6, 17, point=True)
    loot(m, [(12, 15, False), (30, 10, False)])
    m.write("gzip")


if __name__ == "__main__":
    os.makedirs(os.path.join(ROOT, "common"), exist_ok=True)
    write_tileset()
    shelter()
    forest("birch_grove", GRASS, [TREE], 17, "zlib")
    forest("dark_forest", DARK_GRASS, [PINE], 23, "base64")
    mine()
    field()
