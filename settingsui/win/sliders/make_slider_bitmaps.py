#!/usr/bin/env python3
"""Draws the settings library's slider parts (vertical and horizontal bodies,
the plus and minus arrow buttons, the thumbs) as 24-bit .bmp files beside
this script, in the house palette of the framework's skin.

The bitmaps are committed; run this again only to change the look:
    python3 settingsui/win/sliders/make_slider_bitmaps.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "common", "framework", "skin"))
from make_skin import write_bmp, gradient, border, LIGHT_BACKGROUND, RED, FRAME  # noqa: E402

ARROW = 13  # pixels, square arrow buttons
THUMB_LENGTH = 9
VERTICAL_LENGTH = 150
HORIZONTAL_LENGTH = 200
GROOVE = (0x90, 0x90, 0x92)
WHITE = (0xFF, 0xFF, 0xFF)
GREY = (0xA0, 0xA0, 0xA0)


def body(width, height, horizontal):
    pixels = [[LIGHT_BACKGROUND for _ in range(width)] for _ in range(height)]
    if horizontal:
        for x in range(width):
            for y in (height // 2 - 1, height // 2):
                pixels[y][x] = GROOVE
    else:
        for y in range(height):
            for x in (width // 2 - 1, width // 2):
                pixels[y][x] = GROOVE
    return pixels


def button(sign, top, bottom, mark):
    pixels = border(gradient(ARROW, ARROW, top, bottom), FRAME, 0)
    middle = ARROW // 2
    for i in range(3, ARROW - 3):
        pixels[middle][i] = mark
        if sign == "+":
            pixels[i][middle] = mark
    return pixels


def thumb(width, height, top, bottom):
    return border(gradient(width, height, top, bottom), FRAME, 0)


STATES = {
    "normal": ((0xF4, 0xF4, 0xF4), (0xB8, 0xB8, 0xBA), FRAME),
    "pressed": ((0xB8, 0xB8, 0xBA), (0xF4, 0xF4, 0xF4), RED),
    "hover": ((0xFF, 0xFF, 0xFF), (0xD0, 0xD0, 0xD2), RED),
    "disabled": ((0xD8, 0xD8, 0xD8), (0xD8, 0xD8, 0xD8), GREY),
}

write_bmp("body_vertical.bmp", body(ARROW, VERTICAL_LENGTH, False), HERE)
write_bmp("body_horizontal.bmp", body(HORIZONTAL_LENGTH, ARROW, True), HERE)
for state, (top, bottom, mark) in STATES.items():
    write_bmp(f"plus_{state}.bmp", button("+", top, bottom, mark), HERE)
    write_bmp(f"minus_{state}.bmp", button("-", top, bottom, mark), HERE)
    write_bmp(f"thumb_vertical_{state}.bmp", thumb(ARROW, THUMB_LENGTH, top, bottom), HERE)
    write_bmp(f"thumb_horizontal_{state}.bmp", thumb(THUMB_LENGTH, ARROW, top, bottom), HERE)
# A disabled arrow of either end of the horizontal slider: no mark.
write_bmp("arrow_disabled.bmp", button("", *STATES["disabled"][:2], STATES["disabled"][0]), HERE)
