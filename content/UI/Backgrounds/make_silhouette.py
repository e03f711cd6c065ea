#!/usr/bin/env python3
"""Draws the inventory's built-in character silhouette (UI/Backgrounds/character_silhouette.png).

A standing figure made of rounded shapes (head, neck, torso, arms, legs), filled in a muted slate
colour with a soft edge, on a transparent ground. Computed here for this project; the output is
committed so the build needs no Python. Deterministic: the same script writes the same file.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
WIDTH, HEIGHT = 300, 600
FILL = (92, 106, 140)
EDGE = 1.5  # pixels of soft edge


def write_png_rgba(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def capsule(px, py, ax, ay, bx, by, radius):
    """Signed distance from (px, py) to a capsule from a to b."""
    abx, aby = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * abx + (py - ay) * aby) / (abx * abx + aby * aby)))
    return math.hypot(px - (ax + t * abx), py - (ay + t * aby)) - radius


def ellipse(px, py, cx, cy, rx, ry):
    return (math.hypot((px - cx) / rx, (py - cy) / ry) - 1.0) * min(rx, ry)


def figure(x, y):
    parts = [
        ellipse(x, y, 150, 62, 40, 48),             # head
        capsule(x, y, 150, 100, 150, 130, 18),      # neck
        capsule(x, y, 150, 160, 150, 300, 58),      # torso
        capsule(x, y, 96, 150, 204, 150, 26),       # shoulders
        capsule(x, y, 90, 160, 72, 330, 20),        # left arm
        capsule(x, y, 210, 160, 228, 330, 20),      # right arm
        capsule(x, y, 122, 320, 116, 560, 26),      # left leg
        capsule(x, y, 178, 320, 184, 560, 26),      # right leg
        capsule(x, y, 118, 310, 182, 310, 40),      # hips
    ]
    return min(parts)


def main():
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            d = figure(x + 0.5, y + 0.5)
            alpha = max(0.0, min(1.0, 0.5 - d / EDGE))
            # A faint lighter rim towards the top-left gives the flat figure some shape.
            light = max(0.0, min(1.0, (HEIGHT - y) / HEIGHT * 0.25))
            colour = [int(round(c + (255 - c) * light * 0.3)) for c in FILL]
            row.extend(colour + [int(round(alpha * 200))])
        rows.append(row)
    write_png_rgba(os.path.join(HERE, "character_silhouette.png"), WIDTH, HEIGHT, rows)


if __name__ == "__main__":
    main()
