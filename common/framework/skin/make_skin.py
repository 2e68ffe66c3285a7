#!/usr/bin/env python3
"""Draws the house skin's bitmaps: header bar parts, push buttons, page
corner buttons and spinner parts, as 24-bit .bmp files beside this script.

The bitmaps are committed; run this again only to change the look:
    python3 common/framework/skin/make_skin.py
Colours follow the house palette: dark background 0x707072, light pages
0xE2E2E2, frame lines 0x404040 and the red 0xCF0000 (RGB)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

DARK_BACKGROUND = (0x72, 0x70, 0x70)  # RGB of COLORREF 0x707072
LIGHT_BACKGROUND = (0xE2, 0xE2, 0xE2)
RED = (0xCF, 0x00, 0x00)
FRAME = (0x40, 0x40, 0x40)


def write_bmp(name, pixels, folder=HERE):
    """pixels: rows top to bottom of (r, g, b); the file lands in folder."""
    height = len(pixels)
    width = len(pixels[0])
    stride = (width * 3 + 3) & ~3
    rows = b""
    for row in reversed(pixels):
        line = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row)
        rows += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(header + info + rows)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def gradient(width, height, top, bottom):
    return [[mix(top, bottom, y / max(1, height - 1)) for _ in range(width)] for y in range(height)]


def rounded(pixels, radius, outside, corners="tl tr bl br"):
    """Paints the corners outside a quarter circle of the radius."""
    h, w = len(pixels), len(pixels[0])
    for y in range(h):
        for x in range(w):
            for c in corners.split():
                cx = radius - 0.5 if "l" in c else w - radius - 0.5
                cy = radius - 0.5 if "t" in c else h - radius - 0.5
                inside_x = x < radius if "l" in c else x >= w - radius
                inside_y = y < radius if "t" in c else y >= h - radius
                if inside_x and inside_y and (x - cx) ** 2 + (y - cy) ** 2 > radius ** 2:
                    pixels[y][x] = outside
    return pixels


def border(pixels, colour, radius):
    h, w = len(pixels), len(pixels[0])
    for x in range(radius, w - radius):
        pixels[0][x] = colour
        pixels[h - 1][x] = colour
    for y in range(radius, h - radius):
        pixels[y][0] = colour
        pixels[y][w - 1] = colour
    # The rounded corner's own pixels.
    for (x, y) in [(1, 1), (w - 2, 1), (1, h - 2), (w - 2, h - 2)]:
        pixels[y][x] = colour
    return pixels


# Header bar: 30 pixels high, charcoal with a red line along its foot.
HEADER_HEIGHT = 30


def header_part(width):
    p = gradient(width, HEADER_HEIGHT, (0x56, 0x56, 0x5A), (0x2C, 0x2C, 0x2E))
    for x in range(width):
        p[0][x] = (0x6E, 0x6E, 0x72)
        p[HEADER_HEIGHT - 3][x] = RED
        p[HEADER_HEIGHT - 2][x] = RED
        p[HEADER_HEIGHT - 1][x] = FRAME
    return p


def header_cap(width, left):
    p = header_part(width)
    # A small red mark at the outer end, so the bar reads as one piece.
    x0 = 6 if left else width - 9
    for y in range(9, 18):
        for x in range(x0, x0 + 3):
            p[y][x] = RED
    return p


# Push buttons: 75 x 23, white captions drawn over them.
BUTTON = (75, 23)


def push_button(top, bottom, edge, highlight):
    w, h = BUTTON
    p = gradient(w, h, top, bottom)
    for x in range(2, w - 2):
        p[1][x] = highlight
    return rounded(border(p, edge, 2), 2, DARK_BACKGROUND)


# Spinner: a 13 x 23 body with two 13 x 11 arrow buttons.
def spinner_body():
    p = [[(0x3A, 0x3A, 0x3C)] * 13 for _ in range(23)]
    return border(p, FRAME, 0)


def arrow_button(up, face, arrow, edge):
    w, h = 13, 11
    p = [[face] * w for _ in range(h)]
    p = border(p, edge, 0)
    # A solid triangle, 7 pixels wide at its base.
    for row in range(4):
        y = (3 + row) if up else (7 - row)
        for x in range(6 - row, 7 + row):
            p[y][x] = arrow
    return p


# Page corner buttons: 24 x 24 dark pieces rounded at the page's outer corner.
def corner_button(left):
    p = gradient(24, 24, (0x60, 0x60, 0x62), (0x44, 0x44, 0x46))
    for i in range(24):
        p[i][23 if left else 0] = FRAME
    return rounded(p, 8, LIGHT_BACKGROUND, "bl" if left else "br")


def main():
    write_bmp("header_left.bmp", header_cap(16, True))
    write_bmp("header_right.bmp", header_cap(16, False))
    write_bmp("header_middle.bmp", header_part(8))
    write_bmp("button_normal.bmp", push_button((0x6C, 0x6C, 0x70), (0x44, 0x44, 0x48), (0x26, 0x26, 0x28),
                                               (0x8E, 0x8E, 0x92)))
    write_bmp("button_hover.bmp", push_button((0x7C, 0x7C, 0x80), (0x50, 0x50, 0x54), RED, (0xA0, 0xA0, 0xA4)))
    write_bmp("button_pressed.bmp", push_button((0x36, 0x36, 0x3A), (0x58, 0x58, 0x5C), RED, (0x2E, 0x2E, 0x30)))
    write_bmp("button_disabled.bmp", push_button((0x98, 0x98, 0x98), (0x8C, 0x8C, 0x8C), (0x7A, 0x7A, 0x7A),
                                                 (0xA4, 0xA4, 0xA4)))
    write_bmp("corner_left.bmp", corner_button(True))
    write_bmp("corner_right.bmp", corner_button(False))
    write_bmp("spinner_body.bmp", spinner_body())
    face, edge, white = (0x5A, 0x5A, 0x5E), (0x26, 0x26, 0x28), (0xFF, 0xFF, 0xFF)
    for up, stem in ((True, "spinner_up"), (False, "spinner_down")):
        write_bmp(stem + "_normal.bmp", arrow_button(up, face, white, edge))
        write_bmp(stem + "_hover.bmp", arrow_button(up, (0x70, 0x70, 0x74), white, RED))
        write_bmp(stem + "_pressed.bmp", arrow_button(up, (0x36, 0x36, 0x3A), RED, RED))
        write_bmp(stem + "_disabled.bmp", arrow_button(up, (0x8C, 0x8C, 0x8C), (0x7F, 0x7F, 0x7F),
                                                       (0x7A, 0x7A, 0x7A)))


if __name__ == "__main__":
    main()
