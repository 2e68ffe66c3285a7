#!/usr/bin/env python3
# Draws the Advanced page's icons: one grey ramp (dark left, light right) as
# halftone dots, as error diffusion and as black and white; and raster lines
# with an arrow for printing upwards or downwards. 32 x 32, 32 bits, opaque.
# Run once in this folder; the .ico files are kept beside this script.
import math
import struct

SIZE = 32
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
FRAME = (96, 96, 96)
ARROW = (0, 0, 200)
LINES = (170, 170, 170)


def ico(px):
    xor = b''
    for y in reversed(range(SIZE)):
        for x in range(SIZE):
            r, g, b = px[y][x]
            xor += bytes((b, g, r, 0xFF))
    mask = b'\0' * (SIZE * 4)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    return struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 22) + image


def canvas():
    px = [[WHITE] * SIZE for _ in range(SIZE)]
    for i in range(SIZE):
        for j in (0, SIZE - 1):
            px[i][j] = px[j][i] = FRAME
    return px


def darkness(x):
    return 1.0 - (x - 1) / (SIZE - 3)


def halftone():
    px = canvas()
    for y in range(1, SIZE - 1):
        for x in range(1, SIZE - 1):
            cx, cy = (x // 4) * 4 + 1.5, (y // 4) * 4 + 1.5
            r = math.sqrt(darkness(cx)) * 2.3
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                px[y][x] = BLACK
    return px


def error_diffusion():
    px = canvas()
    err = [[0.0] * SIZE for _ in range(SIZE)]
    for y in range(1, SIZE - 1):
        for x in range(1, SIZE - 1):
            v = darkness(x) + err[y][x]
            on = v >= 0.5
            e = v - (1.0 if on else 0.0)
            if on:
                px[y][x] = BLACK
            if x + 1 < SIZE - 1:
                err[y][x + 1] += e * 7 / 16
            if y + 1 < SIZE - 1:
                if x - 1 >= 1:
                    err[y + 1][x - 1] += e * 3 / 16
                err[y + 1][x] += e * 5 / 16
                if x + 1 < SIZE - 1:
                    err[y + 1][x + 1] += e / 16
    return px


def black_and_white():
    px = canvas()
    for y in range(1, SIZE - 1):
        for x in range(1, SIZE - 1):
            if darkness(x) >= 0.5:
                px[y][x] = BLACK
    return px


def direction(up):
    px = canvas()
    for y in range(3, SIZE - 3, 3):
        for x in range(3, SIZE - 3):
            px[y][x] = LINES
    for y in range(6, SIZE - 5):
        for x in range(14, 18):
            px[y][x] = ARROW
    for k in range(9):
        y = 5 + k if up else SIZE - 6 - k
        for x in range(15 - k, 17 + k):
            px[y][x] = ARROW
    return px


open('dither4002.ico', 'wb').write(ico(halftone()))
open('dither4006.ico', 'wb').write(ico(error_diffusion()))
open('dither4008.ico', 'wb').write(ico(black_and_white()))
open('direction4045.ico', 'wb').write(ico(direction(True)))
open('direction4049.ico', 'wb').write(ico(direction(False)))
