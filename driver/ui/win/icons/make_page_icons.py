#!/usr/bin/env python3
# Draws the rubber-stamp dialogs' page icons: a page with a letter "F" on it,
# dark on light; inverted, light on dark; mirrored, the letter turned round.
# 32 x 32, 32 bits with an opaque mask. Run once with the target folder and
# the four ids (neither, invert only, mirror only, both); the .ico files are
# kept there.
import struct
import sys

SIZE = 32
DARK = (0x30, 0x30, 0x30)
LIGHT = (0xFF, 0xFF, 0xFF)
EDGE = (0x80, 0x80, 0x80)
LETTER = ["XXXXXXXXXX", "XXXXXXXXXX", "XX", "XX", "XX", "XXXXXXX", "XXXXXXX", "XX", "XX", "XX", "XX", "XX"]


def page(invert, mirror):
    px = [[None] * SIZE for _ in range(SIZE)]
    paper, ink = (DARK, LIGHT) if invert else (LIGHT, DARK)
    for y in range(3, 29):
        for x in range(6, 26):
            px[y][x] = EDGE if x in (6, 25) or y in (3, 28) else paper
    for row, line in enumerate(LETTER):
        for col, c in enumerate(line.ljust(10)):
            if c == 'X':
                x = 11 + (9 - col if mirror else col)
                px[10 + row][x] = ink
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


folder, neither, invert, mirror, both = sys.argv[1:6]
for rid, inv, mir in ((neither, False, False), (invert, True, False), (mirror, False, True), (both, True, True)):
    open('%s/page%s.ico' % (folder, rid), 'wb').write(ico(page(inv, mir)))
