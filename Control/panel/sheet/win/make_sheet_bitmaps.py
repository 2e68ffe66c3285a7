#!/usr/bin/env python3
"""Draws the control panel sheet's bitmaps beside this script: the status
strip's three lights (receive on, transmit on, off) and the tab buttons'
parts (normal, pressed, hover), as 24-bit .bmp files.

The bitmaps are committed; run this again only to change the look:
    python3 Control/panel/sheet/win/make_sheet_bitmaps.py"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The house skin's drawing helpers (its .bmp writer and colour mixing).
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "common", "framework", "skin"))
import make_skin as skin  # noqa: E402
DARK = (0x72, 0x70, 0x70)  # RGB of COLORREF 0x707072
LIGHT = (0xE2, 0xE2, 0xE2)
RED = (0xCF, 0x00, 0x00)
FRAME = (0x40, 0x40, 0x40)
LIGHT_SIZE = 14
TAB_HEIGHT = 24


def write_bmp(name, pixels):
    skin.write_bmp(name, pixels, HERE)


mix = skin.mix


def light(centre, rim):
    """A round lamp on the dark strip."""
    n = LIGHT_SIZE
    r = n / 2 - 1
    pixels = []
    for y in range(n):
        row = []
        for x in range(n):
            d = ((x + 0.5 - n / 2) ** 2 + (y + 0.5 - n / 2) ** 2) ** 0.5
            if d > r + 0.5:
                row.append(DARK)
            elif d > r - 1:
                row.append(FRAME)
            else:
                row.append(mix(centre, rim, d / r))
        pixels.append(row)
    return pixels


def tab_part(width, top, bottom, cap=None):
    """A tab part: a vertical gradient with a rounded top corner on a cap."""
    pixels = [[mix(top, bottom, y / (TAB_HEIGHT - 1)) for _ in range(width)] for y in range(TAB_HEIGHT)]
    for x in range(width):
        pixels[0][x] = FRAME
    if cap is not None:
        edge = 0 if cap == "left" else width - 1
        for y in range(TAB_HEIGHT):
            pixels[y][edge] = FRAME
        radius = 4
        for y in range(radius):
            for x in range(radius):
                if (radius - x - 0.5) ** 2 + (radius - y - 0.5) ** 2 > radius ** 2:
                    px = x if cap == "left" else width - 1 - x
                    pixels[y][px] = DARK
    return pixels


def tab_set(prefix, top, bottom):
    write_bmp(prefix + "_left.bmp", tab_part(8, top, bottom, "left"))
    write_bmp(prefix + "_right.bmp", tab_part(8, top, bottom, "right"))
    write_bmp(prefix + "_middle.bmp", tab_part(4, top, bottom))


def main():
    write_bmp("light_receive.bmp", light((0x60, 0xFF, 0x60), (0x00, 0x90, 0x00)))
    write_bmp("light_transmit.bmp", light((0xFF, 0xD0, 0x40), (0xC0, 0x60, 0x00)))
    write_bmp("light_off.bmp", light((0x50, 0x50, 0x50), (0x30, 0x30, 0x30)))
    tab_set("tab", (0x90, 0x90, 0x94), (0x60, 0x60, 0x64))
    tab_set("tab_pressed", RED, (0x80, 0x00, 0x00))
    tab_set("tab_hover", (0xB0, 0xB0, 0xB4), (0x78, 0x78, 0x7C))


if __name__ == "__main__":
    main()
