#!/usr/bin/env python3
# Draws the density scale's icons: beside "Quality" a square whose raster
# lines grow denser with the density, beside "Throughput" a bar that fills as
# the page gets faster. 32 x 32, 32 bits with an opaque mask. Run once; the
# .ico files are kept beside this script.
import struct

SIZE = 32
QUALITY = {6: [4051, 4052, 4053, 4054, 4055, 4056], 8: [4080, 4079, 4057, 4058, 4059, 4060, 4061, 4062]}
THROUGHPUT = {6: [4078, 4070, 4076, 4068, 4066, 4064], 8: [4086, 4085, 4084, 4083, 4082, 4081, 4074, 4072]}
BLUE = (0x20, 0x40, 0xC0)
GREY = (0xC0, 0xC0, 0xC0)
WHITE = (0xFF, 0xFF, 0xFF)
DARK = (0x30, 0x30, 0x30)


def blank():
    return [[None] * SIZE for _ in range(SIZE)]


def frame(px):
    for i in range(4, 28):
        px[4][i] = px[27][i] = px[i][4] = px[i][27] = DARK
    for y in range(5, 27):
        for x in range(5, 27):
            px[y][x] = WHITE


def quality(level, count):
    # level 0 the sparsest raster ... count-1 the densest
    px = blank()
    frame(px)
    lines = 2 + level * 2
    for n in range(lines):
        y = 6 + (n * 20) // max(lines - 1, 1)
        for x in range(7, 25):
            px[y][x] = BLUE
    return px


def throughput(level, count):
    # level 0 the slowest ... count-1 the fastest
    px = blank()
    frame(px)
    height = 2 + (level * 18) // (count - 1)
    for y in range(25 - height, 25):
        for x in range(11, 21):
            px[y][x] = BLUE
    for x in range(8, 24):
        px[25][x] = GREY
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


for count, ids in QUALITY.items():
    # the tables are indexed by (rows - 1 - current row): index 0 is the fastest row
    for index, rid in enumerate(ids):
        open('density%d.ico' % rid, 'wb').write(ico(quality(index, count)))
for count, ids in THROUGHPUT.items():
    for index, rid in enumerate(ids):
        open('density%d.ico' % rid, 'wb').write(ico(throughput(count - 1 - index, count)))
