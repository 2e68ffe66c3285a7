#!/usr/bin/env python3
"""Draws the Manual Control page's bitmaps beside this script: the pen
swatches, the vertical sliders' body, arrows and thumb, the level indicator,
the Set button, the mini sheet's tab buttons and the frame pieces, as 24-bit
.bmp files.

The bitmaps are committed; run this again only to change the look:
    python3 settingsui/win/advanced/make_advanced_bitmaps.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "common", "framework", "skin"))
import make_skin as skin  # noqa: E402

DARK = (0x72, 0x70, 0x70)
LIGHT = (0xE2, 0xE2, 0xE2)
FRAME = (0x40, 0x40, 0x40)
RED = (0xCF, 0x00, 0x00)
WHITE = (0xFF, 0xFF, 0xFF)
SLIDER_WIDTH = 16
SLIDER_HEIGHT = 200  # pixels: the slider's window in the page's template
ARROW_HEIGHT = 14
THUMB_HEIGHT = 10
LEVEL_WIDTH = 10

PENS = {
    "black": (0x10, 0x10, 0x10), "red": (0xE0, 0x10, 0x10), "green": (0x10, 0xB0, 0x20),
    "yellow": (0xF0, 0xE0, 0x10), "blue": (0x10, 0x30, 0xE0), "magenta": (0xE0, 0x10, 0xE0),
    "cyan": (0x10, 0xD0, 0xE0), "orange": (0xF0, 0x90, 0x10),
}


def write(name, pixels):
    skin.write_bmp(name, pixels, HERE)


def box(width, height, face, edge):
    p = [[face] * width for _ in range(height)]
    for x in range(width):
        p[0][x] = p[height - 1][x] = edge
    for y in range(height):
        p[y][0] = p[y][width - 1] = edge
    return p


def swatch(colour, selected, mark=None):
    p = box(18, 12, colour, WHITE if selected else FRAME)
    if mark == "marking":  # a thin line: the vector marking pen
        for x in range(3, 15):
            p[6][x] = WHITE
    elif mark == "cutting":  # a dashed cut
        for x in range(3, 15, 3):
            p[5][x] = p[6][x] = WHITE
    return p


def arrow(up, face, mark):
    p = box(SLIDER_WIDTH, ARROW_HEIGHT, face, FRAME)
    for row in range(5):
        y = (4 + row) if up else (9 - row)
        for x in range(7 - row, 9 + row):
            p[y][x] = mark
    return p


def body():
    p = [[DARK] * SLIDER_WIDTH for _ in range(SLIDER_HEIGHT)]
    for y in range(SLIDER_HEIGHT):
        p[y][7] = FRAME
        p[y][8] = (0x30, 0x30, 0x30)
    return p


def level():
    p = box(LEVEL_WIDTH, SLIDER_HEIGHT, WHITE, (0x80, 0x80, 0x80))
    for y in range(10, SLIDER_HEIGHT, 20):  # ticks every tenth
        for x in range(1, 4):
            p[y][x] = (0x80, 0x80, 0x80)
    return p


def button(width, height, top, bottom, edge):
    p = skin.gradient(width, height, top, bottom)
    return skin.rounded(skin.border(p, edge, 3), 3, LIGHT)


def main():
    order = ["black", "red", "green", "yellow", "blue", "magenta", "cyan", "orange"]
    normal_ids = [222, 223, 227, 230, 225, 228, 226, 229]
    selected_ids = [231, 239, 235, 237, 232, 240, 233, 236]
    for pen, n, s in zip(order, normal_ids, selected_ids):
        write("swatch_%d.bmp" % n, swatch(PENS[pen], False))
        write("swatch_%d.bmp" % s, swatch(PENS[pen], True))
    write("swatch_333.bmp", swatch(PENS["blue"], False, "marking"))
    write("swatch_334.bmp", swatch(PENS["red"], False, "cutting"))
    write("slider_body.bmp", body())
    write("arrow_low_disabled.bmp", arrow(True, (0xB0, 0xB0, 0xB0), (0x90, 0x90, 0x90)))
    write("arrow_high_disabled.bmp", arrow(False, (0xB0, 0xB0, 0xB0), (0x90, 0x90, 0x90)))
    write("thumb.bmp", box(SLIDER_WIDTH, THUMB_HEIGHT, (0xD0, 0xD0, 0xD4), FRAME))
    write("thumb_hover.bmp", box(SLIDER_WIDTH, THUMB_HEIGHT, (0xF0, 0xD0, 0xD0), RED))
    write("thumb_disabled.bmp", box(SLIDER_WIDTH, THUMB_HEIGHT, (0xB0, 0xB0, 0xB0), (0x90, 0x90, 0x90)))
    write("level.bmp", level())
    write("set_normal.bmp", button(96, 40, (0x6C, 0x6C, 0x70), (0x44, 0x44, 0x48), (0x26, 0x26, 0x28)))
    write("set_hover.bmp", button(96, 40, (0x7C, 0x7C, 0x80), (0x50, 0x50, 0x54), RED))
    write("set_pressed.bmp", button(96, 40, (0x36, 0x36, 0x3A), (0x58, 0x58, 0x5C), RED))
    write("set_disabled.bmp", button(96, 40, (0x98, 0x98, 0x98), (0x8C, 0x8C, 0x8C), (0x7A, 0x7A, 0x7A)))
    write("frame_corner.bmp", box(12, 12, (0x60, 0x60, 0x60), (0x40, 0x40, 0x40)))
    write("frame_bar.bmp", box(120, 12, (0x70, 0x70, 0x72), (0x40, 0x40, 0x40)))


if __name__ == "__main__":
    main()
