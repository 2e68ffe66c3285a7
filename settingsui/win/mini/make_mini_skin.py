#!/usr/bin/env python3
"""Draws the bitmaps of the settings library's mini pages (Raster, Vector,
Engraving Field): the horizontal sliders' parts, the density, direction,
dither and optimiser pictures and the mini sheet's tab buttons, as 24-bit
.bmp files beside this script. The spinners use the house skin's parts.

The bitmaps are committed; run this again only to change the look:
    python3 settingsui/win/mini/make_mini_skin.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # nothing left beside the skin
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "common", "framework", "skin"))
from make_skin import gradient, LIGHT_BACKGROUND, RED, FRAME  # noqa: E402
import make_skin  # noqa: E402


def write_bmp(name, pixels):
    make_skin.write_bmp(name, pixels, folder=HERE)

WHITE = (0xFF, 0xFF, 0xFF)
BLACK = (0x00, 0x00, 0x00)
GREY = (0x8C, 0x8C, 0x8C)
DARK = (0x44, 0x44, 0x48)


def canvas(width, height, colour=LIGHT_BACKGROUND):
    return [[colour for _ in range(width)] for _ in range(height)]


def rect(pixels, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(pixels), y1)):
        for x in range(max(0, x0), min(len(pixels[0]), x1)):
            pixels[y][x] = colour


def frame(pixels, colour):
    h, w = len(pixels), len(pixels[0])
    rect(pixels, 0, 0, w, 1, colour)
    rect(pixels, 0, h - 1, w, h, colour)
    rect(pixels, 0, 0, 1, h, colour)
    rect(pixels, w - 1, 0, w, h, colour)
    return pixels


def track(width):
    p = canvas(width, 13)
    rect(p, 0, 5, width, 8, GREY)
    rect(p, 0, 6, width, 7, DARK)
    return p


def arrow(left, face, mark):
    p = frame(gradient(11, 13, face, DARK), FRAME)
    for i in range(4):
        x = (3 + i) if left else (7 - i)
        rect(p, x, 6 - i, x + 1, 7 + i, mark)
    return p


def thumb(face):
    return frame(gradient(7, 13, face, DARK), FRAME)


def quality(position, count):
    """Dots closer together as the density rises."""
    p = frame(canvas(48, 32, WHITE), FRAME)
    step = max(2, 9 - (position * 7) // max(1, count - 1))
    for y in range(3, 29, step):
        for x in range(3, 45, step):
            rect(p, x, y, x + 1, y + 1, BLACK)
    return p


def throughput(position, count):
    """A bar that shortens as the density (and the time taken) rises."""
    p = frame(canvas(48, 32, WHITE), FRAME)
    length = 40 - (position * 34) // max(1, count - 1)
    rect(p, 4, 12, 4 + length, 20, RED)
    return p


def direction(up, hover):
    p = frame(canvas(40, 32, WHITE), RED if hover else FRAME)
    for i in range(8):
        y = (8 + i) if up else (23 - i)
        rect(p, 20 - i, y, 21 + i, y + 1, BLACK)
    rect(p, 18, 14 if up else 6, 23, 26 if up else 18, BLACK)
    return p


def dither(kind, hover):
    p = frame(canvas(40, 32, WHITE), RED if hover else FRAME)
    for y in range(2, 30):
        for x in range(2, 38):
            shade = x / 38
            if kind == 0:  # error diffusion: scattered dots
                on = ((x * 7 + y * 13) % 17) / 17 < shade
            elif kind == 1:  # halftone: growing dots on a grid
                on = abs((x % 6) - 3) + abs((y % 6) - 3) < shade * 5
            else:  # black and white: one threshold
                on = shade > 0.5
            if on:
                p[y][x] = BLACK
    return p


def optimizer(hover):
    p = frame(canvas(40, 32, WHITE), RED if hover else FRAME)
    points = [(6, 24), (14, 8), (22, 20), (32, 6)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        for t in range(40):
            x = x0 + (x1 - x0) * t // 39
            y = y0 + (y1 - y0) * t // 39
            rect(p, x, y, x + 2, y + 2, RED if hover else BLACK)
    return p


def tab(face, edge):
    p = gradient(96, 18, face, DARK)
    rect(p, 0, 0, 96, 1, edge)
    rect(p, 0, 0, 1, 18, edge)
    rect(p, 95, 0, 96, 18, edge)
    return p


def main():
    write_bmp("density_track.bmp", track(150))
    write_bmp("enhance_track.bmp", track(110))
    for stem, left in (("slider_left", True), ("slider_right", False)):
        write_bmp(stem + "_normal.bmp", arrow(left, (0x8C, 0x8C, 0x90), WHITE))
        write_bmp(stem + "_hover.bmp", arrow(left, (0x70, 0x70, 0x74), RED))
        write_bmp(stem + "_pressed.bmp", arrow(left, (0x36, 0x36, 0x3A), RED))
    write_bmp("slider_arrow_disabled.bmp", arrow(True, (0xB0, 0xB0, 0xB0), GREY))
    write_bmp("thumb_normal.bmp", thumb((0x9C, 0x9C, 0xA0)))
    write_bmp("thumb_hover.bmp", thumb(RED))
    write_bmp("thumb_disabled.bmp", thumb((0xC8, 0xC8, 0xC8)))
    for count in (6, 8):
        for position in range(count):
            write_bmp("quality_%d_%d.bmp" % (count, position + 1), quality(position, count))
            write_bmp("throughput_%d_%d.bmp" % (count, position + 1), throughput(position, count))
    for up in (True, False):
        for hover in (False, True):
            write_bmp("direction_%s%s.bmp" % ("up" if up else "down", "_hover" if hover else ""),
                      direction(up, hover))
    for kind in range(3):
        for hover in (False, True):
            write_bmp("dither_%d%s.bmp" % (kind, "_hover" if hover else ""), dither(kind, hover))
    write_bmp("optimizer.bmp", optimizer(False))
    write_bmp("optimizer_hover.bmp", optimizer(True))
    write_bmp("mini_tab_normal.bmp", tab((0x6C, 0x6C, 0x70), (0x26, 0x26, 0x28)))
    write_bmp("mini_tab_pressed.bmp", tab(LIGHT_BACKGROUND, FRAME))
    write_bmp("mini_tab_hover.bmp", tab((0x7C, 0x7C, 0x80), RED))


if __name__ == "__main__":
    main()
