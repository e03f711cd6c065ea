#!/usr/bin/env python3
"""Draws the screens' built-in background pictures (UI/Backgrounds/<key>_bg.png).

They are what a themed screen shows when no server theme image is at hand. Everything is computed here
from fixed formulas (gradients, glows, stars, pine and ridge silhouettes) for this project. Run it again
after changing it; the output is committed so the build needs no Python. Deterministic: the same script
writes the same files.
"""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 1024  # square, so that scale-and-crop fills portrait and landscape screens alike


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def hex_rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3.0 - 2.0 * t)


def gradient(stops, t):
    """Colour at t (0 top .. 1 bottom) along (position, colour) stops."""
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, smooth((t - p0) / (p1 - p0) if p1 > p0 else 1.0))
    return stops[-1][1]


def ridge(seed, base, amplitude, x):
    """A mountain ridge height (0 top .. 1 bottom) at x in 0..1, from a few fixed sine waves."""
    rnd = random.Random(seed)
    waves = [(rnd.uniform(1.0, 3.5), rnd.uniform(0, math.tau), rnd.uniform(0.4, 1.0)) for _ in range(4)]
    h = sum(a * math.sin(f * math.tau * x + p) for f, p, a in waves) / sum(a for _, _, a in waves)
    return base - amplitude * (0.5 + 0.5 * h)


def pine_line(seed, base, height, count, x_px):
    """Top of a row of pine silhouettes at pixel column x_px: the smallest y covered by a tree."""
    rnd = random.Random(seed)
    top = SIZE * 2.0
    spacing = SIZE / count
    for i in range(count + 2):
        cx = (i - 0.5) * spacing + rnd.uniform(-0.35, 0.35) * spacing
        h = height * rnd.uniform(0.65, 1.15)
        w = h * rnd.uniform(0.26, 0.34)
        dx = abs(x_px - cx)
        if dx > w:
            continue
        # Tiered crown: the outline steps in three times on the way up.
        rel = dx / w
        tiers = 4
        y_tip = base - h
        y = y_tip + h * rel
        tier = math.floor((1.0 - rel) * tiers)
        y += (h / tiers) * 0.35 * ((1.0 - rel) * tiers - tier)
        top = min(top, y)
    return top


def draw(stops, layers, glow=None, stars=0, seed=1, fog=None, moon=None):
    rnd = random.Random(seed)
    star_map = {}
    for _ in range(stars):
        x, y = rnd.randrange(SIZE), rnd.randrange(int(SIZE * 0.55))
        star_map[(x, y)] = rnd.uniform(0.35, 1.0)
    # Each layer: (kind, params, colour). Precompute its top per column.
    tops = []
    for kind, params, colour in layers:
        if kind == "ridge":
            tops.append([ridge(params[0], params[1], params[2], x / SIZE) * SIZE for x in range(SIZE)])
        else:
            tops.append([pine_line(params[0], params[1] * SIZE, params[2] * SIZE, params[3], x) for x in range(SIZE)])
    rows = []
    for y in range(SIZE):
        t = y / (SIZE - 1)
        sky = gradient(stops, t)
        row = bytearray()
        for x in range(SIZE):
            c = sky
            if glow:
                gx, gy, radius, gc, strength = glow
                d = math.hypot(x / SIZE - gx, t - gy) / radius
                if d < 1.0:
                    c = mix(c, gc, strength * (1.0 - d) ** 2)
            if moon:
                mx, my, mr, mc = moon
                d = math.hypot(x / SIZE - mx, t - my) - mr
                if d < 0.002:
                    c = mix(c, mc, min(1.0, (0.002 - d) / 0.004))
            s = star_map.get((x, y))
            if s:
                c = mix(c, (235, 235, 255), s * 0.8)
            for (kind, params, colour), top in zip(layers, tops):
                if y >= top[x]:
                    c = colour
            if fog:
                fy, fh, fc, fs = fog
                d = abs(t - fy) / fh
                if d < 1.0:
                    c = mix(c, fc, fs * (1.0 - d * d))
            row.extend(int(round(v)) for v in c)
        rows.append(row)
    return rows


def main():
    night = [(0.0, hex_rgb("#070A14")), (0.45, hex_rgb("#121A33")), (0.7, hex_rgb("#23304F")),
             (1.0, hex_rgb("#0B0F1A"))]
    auth = draw(night,
                [("ridge", (11, 0.66, 0.16), hex_rgb("#1A2340")),
                 ("pine", (12, 0.80, 0.20, 18), hex_rgb("#111829")),
                 ("pine", (13, 0.97, 0.28, 11), hex_rgb("#080B14"))],
                glow=(0.3, 0.3, 0.3, hex_rgb("#DCD7C0"), 0.45), stars=420, seed=5,
                moon=(0.3, 0.3, 0.04, hex_rgb("#F4EEDC")),
                fog=(0.78, 0.08, hex_rgb("#2A3656"), 0.35))
    write_png(os.path.join(HERE, "auth_bg.png"), SIZE, SIZE, auth)

    dusk = [(0.0, hex_rgb("#0D1020")), (0.4, hex_rgb("#1E2038")), (0.66, hex_rgb("#5A3A2A")),
            (0.72, hex_rgb("#8A5A30")), (1.0, hex_rgb("#0D0E16"))]
    hub = draw(dusk,
               [("ridge", (21, 0.70, 0.14), hex_rgb("#2B2233")),
                ("pine", (22, 0.84, 0.22, 16), hex_rgb("#181522")),
                ("pine", (23, 1.0, 0.30, 10), hex_rgb("#0A0A10"))],
               glow=(0.5, 0.7, 0.45, hex_rgb("#E0A050"), 0.45), stars=160, seed=7)
    write_png(os.path.join(HERE, "hub_bg.png"), SIZE, SIZE, hub)

    deep = [(0.0, hex_rgb("#060C12")), (0.5, hex_rgb("#0F2230")), (0.75, hex_rgb("#163240")),
            (1.0, hex_rgb("#060A10"))]
    loading = draw(deep,
                   [("ridge", (31, 0.62, 0.22), hex_rgb("#12283A")),
                    ("ridge", (32, 0.78, 0.16), hex_rgb("#0C1C29")),
                    ("pine", (33, 0.98, 0.24, 14), hex_rgb("#060B11"))],
                   glow=(0.3, 0.34, 0.3, hex_rgb("#7FB3C8"), 0.3), stars=260, seed=9,
                   fog=(0.7, 0.1, hex_rgb("#28495A"), 0.3))
    write_png(os.path.join(HERE, "loading_bg.png"), SIZE, SIZE, loading)

    dawn = [(0.0, hex_rgb("#0B0E1C")), (0.42, hex_rgb("#1F2A44")), (0.68, hex_rgb("#4A4A5C")),
            (0.76, hex_rgb("#7A6A58")), (1.0, hex_rgb("#0A0C12"))]
    results = draw(dawn,
                   [("ridge", (41, 0.68, 0.18), hex_rgb("#232B3E")),
                    ("pine", (42, 0.86, 0.20, 15), hex_rgb("#141A26")),
                    ("pine", (43, 1.0, 0.27, 9), hex_rgb("#080A10"))],
                   glow=(0.7, 0.72, 0.4, hex_rgb("#D8B078"), 0.35), stars=90, seed=11,
                   fog=(0.8, 0.09, hex_rgb("#394256"), 0.3))
    write_png(os.path.join(HERE, "results_bg.png"), SIZE, SIZE, results)


if __name__ == "__main__":
    main()
