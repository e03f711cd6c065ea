#!/usr/bin/env python3
"""Generates the shelter's effect content: the raid entry zone's ambient loop and its particle picture,
and the exit zone's prompt (the Use key "E" on a key cap).

Both are computed here from fixed formulas for this project. Run it again after changing it; the output
is committed so the build needs no Python. Deterministic: the same script writes the same files.
"""
import math
import os
import random
import struct
import wave

from make_maps import png

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

RATE = 22050
SECONDS = 2.0


def ambient_loop():
    """A soft, airy hum that loops without a seam: every tone makes whole cycles over the loop, and the
    wind noise is low-passed around the loop (the filter runs over it twice, keeping the second pass)."""
    count = int(RATE * SECONDS)
    rng = random.Random(8121)
    noise = [rng.uniform(-1.0, 1.0) for _ in range(count)]
    smooth = 0.0
    wind = [0.0] * count
    for lap in range(2):
        for i in range(count):
            smooth += 0.02 * (noise[i] - smooth)
            if lap == 1:
                wind[i] = smooth
    peak = max(abs(v) for v in wind) or 1.0
    samples = []
    for i in range(count):
        t = i / RATE
        swell = 0.75 + 0.25 * math.sin(2 * math.pi * 0.5 * t)  # one swell per loop
        hum = 0.55 * math.sin(2 * math.pi * 110 * t) + 0.3 * math.sin(2 * math.pi * 165 * t)
        shimmer = 0.12 * math.sin(2 * math.pi * 440 * t) * (0.5 + 0.5 * math.sin(2 * math.pi * 1.0 * t))
        value = 0.32 * swell * (hum + shimmer) + 0.25 * wind[i] / peak
        samples.append(max(-32767, min(32767, int(value * 32767))))
    return samples


def write_ambient(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in ambient_loop()))


def particle(size=16):
    """A white, round glow whose alpha falls off from the centre; drawing tints it."""
    pixels = []
    centre = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - centre, y - centre) / (size / 2.0)
            alpha = max(0.0, 1.0 - d) ** 1.6
            pixels.append((255, 255, 255, int(round(alpha * 255))))
    return png(size, size, pixels)


def rounded_box_distance(x, y, half_w, half_h, radius):
    """Signed distance from (x, y), relative to the box's centre, to a rounded box: negative inside."""
    qx = abs(x) - (half_w - radius)
    qy = abs(y) - (half_h - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def coverage(distance):
    """Antialiased coverage of an edge at a signed distance in pixels."""
    return max(0.0, min(1.0, 0.5 - distance))


# The letter "E" on a 5 x 7 grid, one string per row.
LETTER_E = ["#####", "#....", "#....", "####.", "#....", "#....", "#####"]


def key_prompt(size=32):
    """A light key cap with a dark rim and a darker bottom edge (the key's side), the letter "E" on its
    face; the outside is transparent."""
    half = size / 2.0
    rim = (40, 44, 52)
    face_top = (236, 238, 242)
    face_bottom = (196, 200, 208)
    side = (120, 126, 138)
    cell = 2  # pixels per letter cell
    letter_w, letter_h = 5 * cell, 7 * cell
    letter_x0 = int(half - letter_w / 2)
    letter_y0 = int(half - letter_h / 2) - 1
    pixels = []
    for y in range(size):
        for x in range(size):
            px, py = x + 0.5 - half, y + 0.5 - half
            outer = rounded_box_distance(px, py, half - 1.0, half - 1.0, 6.0)
            # The face sits above the key's side: the side shows as a band along the bottom.
            face = rounded_box_distance(px, py + 1.5, half - 3.0, half - 4.5, 4.5)
            alpha = coverage(outer)
            if alpha <= 0.0:
                pixels.append((0, 0, 0, 0))
                continue
            t = y / (size - 1)
            face_colour = tuple(int(a + (b - a) * t) for a, b in zip(face_top, face_bottom))
            inner = coverage(face)
            base = side if py > 0 else rim
            rim_mix = coverage(outer + 1.5)  # 1.5 px of rim along the outline
            colour = tuple(r + (b - r) * rim_mix for r, b in zip(rim, base))
            colour = tuple(c + (f - c) * inner for c, f in zip(colour, face_colour))
            lx, ly = (x - letter_x0) // cell, (y - letter_y0) // cell
            if 0 <= lx < 5 and 0 <= ly < 7 and x >= letter_x0 and y >= letter_y0 and LETTER_E[ly][lx] == "#":
                colour = rim
            pixels.append(tuple(int(round(c)) for c in colour) + (int(round(alpha * 255)),))
    return png(size, size, pixels)


if __name__ == "__main__":
    write_ambient(os.path.join(CONTENT, "Audio", "raid_zone_ambient.wav"))
    os.makedirs(os.path.join(CONTENT, "Effects"), exist_ok=True)
    with open(os.path.join(CONTENT, "Effects", "raid_zone_particle.png"), "wb") as f:
        f.write(particle())
    with open(os.path.join(CONTENT, "Effects", "use_key_prompt.png"), "wb") as f:
        f.write(key_prompt())
