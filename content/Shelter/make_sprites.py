#!/usr/bin/env python3
"""Draws the shelter catalog's pictures (Shelter/Sprites/<catalog id>.png).

Small pixel-art objects for a top-down map at 16 pixels per world unit: buildings of 2 x 2 units,
crops and decorations of one unit (the bench two by one). Each is made of filled rectangles and discs
with a one-pixel dark outline, on a transparent ground. Computed here for this project; the output is
committed so the build needs no Python. Deterministic: the same script writes the same files.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "UI", "Backgrounds"))
from make_silhouette import write_png_rgba  # noqa: E402  (the project's one PNG writer)
OUTLINE = (40, 30, 26, 255)


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour + (255,) if len(colour) == 3 else colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, colour)

    def disc(self, cx, cy, radius, colour):
        for y in range(self.height):
            for x in range(self.width):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius:
                    self.put(x, y, colour)

    def outline(self):
        """A dark pixel on every transparent pixel next to a drawn one."""
        drawn = [[p[3] > 0 for p in row] for row in self.pixels]
        for y in range(self.height):
            for x in range(self.width):
                if drawn[y][x]:
                    continue
                near = any(0 <= x + dx < self.width and 0 <= y + dy < self.height and drawn[y + dy][x + dx]
                           for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if near:
                    self.pixels[y][x] = OUTLINE

    def save(self, name):
        self.outline()
        rows = [[channel for pixel in row for channel in pixel] for row in self.pixels]
        write_png_rgba(os.path.join(HERE, "Sprites", name + ".png"), self.width, self.height, rows)


def workbench():
    c = Canvas(32, 32)
    c.rect(3, 8, 29, 24, (150, 98, 56))       # top
    for y in range(10, 24, 4):
        c.rect(3, y, 29, y + 1, (120, 76, 42))  # planks
    c.rect(5, 24, 8, 29, (96, 60, 34))        # legs
    c.rect(24, 24, 27, 29, (96, 60, 34))
    c.rect(7, 11, 15, 13, (170, 170, 180))    # saw blade
    c.rect(19, 14, 21, 21, (110, 110, 120))   # hammer
    c.rect(17, 13, 24, 15, (80, 80, 90))
    c.save("building_workbench")


def storage():
    c = Canvas(32, 32)
    c.rect(3, 12, 29, 29, (122, 84, 52))      # walls
    for x in range(5, 29, 4):
        c.rect(x, 12, x + 1, 29, (100, 66, 40))
    for y in range(3, 13):                    # roof
        inset = (12 - y) // 2
        c.rect(1 + inset, y, 31 - inset, y + 1, (160, 56, 44))
    c.rect(12, 19, 20, 29, (70, 46, 28))      # door
    c.rect(18, 23, 19, 25, (220, 190, 90))
    c.save("building_storage")


def well():
    c = Canvas(32, 32)
    c.disc(16, 17, 12, (128, 128, 134))       # stone ring
    for angle_x, angle_y in ((16, 5), (27, 17), (16, 29), (5, 17), (24, 9), (24, 25), (8, 25), (8, 9)):
        c.disc(angle_x, angle_y, 1.6, (104, 104, 110))
    c.disc(16, 17, 8, (52, 98, 170))          # water
    c.disc(13, 14, 2.5, (120, 170, 225))
    c.rect(15, 2, 17, 17, (110, 72, 40))      # crank post
    c.save("building_well")


def soil(c):
    c.rect(1, 9, 15, 15, (104, 70, 44))
    for x in range(2, 15, 3):
        c.put(x, 11, (84, 56, 34))


def wheat():
    c = Canvas(16, 16)
    soil(c)
    for x in (3, 6, 9, 12):
        c.rect(x, 4, x + 1, 11, (150, 160, 60))
        c.rect(x - 1, 2, x + 2, 5, (222, 190, 80))
    c.save("crop_wheat")


def potato():
    c = Canvas(16, 16)
    soil(c)
    for cx in (4.5, 11.5):
        c.disc(cx, 7, 3.2, (72, 140, 60))
        c.disc(cx - 1, 6, 1.2, (110, 180, 90))
    c.disc(8, 12.5, 1.5, (196, 160, 100))
    c.save("crop_potato")


def lantern():
    c = Canvas(16, 16)
    c.rect(7, 5, 9, 15, (70, 60, 56))         # post
    c.rect(5, 1, 11, 7, (60, 54, 50))         # frame
    c.rect(6, 2, 10, 6, (250, 214, 110))      # light
    c.put(7, 3, (255, 246, 200))
    c.save("decoration_lantern")


def bench():
    c = Canvas(32, 16)
    c.rect(2, 4, 30, 10, (158, 108, 62))      # seat
    c.rect(2, 6, 30, 7, (132, 88, 50))
    c.rect(4, 10, 7, 14, (100, 66, 38))       # legs
    c.rect(25, 10, 28, 14, (100, 66, 38))
    c.save("decoration_bench")


if __name__ == "__main__":
    os.makedirs(os.path.join(HERE, "Sprites"), exist_ok=True)
    for draw in (workbench, storage, well, wheat, potato, lantern, bench):
        draw()
