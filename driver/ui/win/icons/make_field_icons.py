#!/usr/bin/env python3
# Draws the Engraving Field page's orientation pictures (a page, tall or
# wide, whose red arrow shows the raster direction) and the machine picture
# of the material database page and the About box. 32 x 32, 32 bits with a
# mask. Run once; the .ico files are kept beside this script.
import struct

SIZE = 32
DARK = (40, 40, 40)
WHITE = (255, 255, 255)
LINE = (170, 200, 230)
RED = (210, 30, 30)
BODY = (70, 70, 80)
PANEL = (150, 150, 150)
LID = (120, 120, 120)
LAMP = (40, 200, 60)


def blank():
    return [[None] * SIZE for _ in range(SIZE)]


def fill(px, x0, y0, x1, y1, colour):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[y][x] = colour


def page(x0, y0, x1, y1):
    px = blank()
    fill(px, x0, y0, x1, y1, DARK)
    fill(px, x0 + 1, y0 + 1, x1 - 1, y1 - 1, WHITE)
    for y in range(y0 + 4, y1 - 8, 3):
        fill(px, x0 + 3, y, x1 - 3, y, LINE)
    arrow = y1 - 5
    fill(px, x0 + 3, arrow, x1 - 6, arrow, RED)
    for i in range(4):
        fill(px, x1 - 6 - i, arrow - i, x1 - 6 - i, arrow + i, RED)
    return px


def machine():
    px = blank()
    fill(px, 2, 6, 29, 27, BODY)
    fill(px, 3, 7, 28, 26, PANEL)
    fill(px, 5, 9, 26, 15, BODY)
    fill(px, 6, 10, 25, 14, LINE)
    fill(px, 5, 18, 26, 24, LID)
    fill(px, 22, 19, 25, 21, LAMP)
    fill(px, 6, 28, 9, 29, DARK)
    fill(px, 22, 28, 25, 29, DARK)
    return px


def ico(px):
    xor = b''
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            c = px[y][x]
            xor += bytes((c[2], c[1], c[0], 0xFF)) if c else b'\0\0\0\0'
    mask = b''
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if px[y][x] is None:
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack('>I', bits)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    return struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 22) + image


open('field1157.ico', 'wb').write(ico(page(8, 1, 23, 30)))   # portrait
open('field1156.ico', 'wb').write(ico(page(1, 7, 30, 24)))   # landscape
open('machine4087.ico', 'wb').write(ico(machine()))
