#!/usr/bin/env python3
# Draws the field view page's pen-mode button pictures: for each of the
# eight pens, in its colour, RAST/VECT (raster lines beside a cut outline),
# RAST (raster lines), VECT (a cut outline), SKIP (greyed, crossed out) and
# pressed (sunken); and the mask that keeps the button's corners. 32 x 16,
# 24 bits. Run once; the .bmp files are kept beside this script.
import struct

W, H = 32, 16
PENS = [(0, 0, 0), (220, 0, 0), (0, 160, 0), (200, 180, 0), (40, 60, 230), (200, 0, 200), (0, 160, 170), (255, 102, 0)]
IDS = {
    'rastvect': [1732, 1743, 1754, 1764, 1775, 1787, 1798, 1804],
    'rast': [1734, 1746, 1758, 1767, 1780, 1791, 1800, 1806],
    'vect': [1738, 1749, 1761, 1771, 1783, 1795, 1802, 1808],
    'skip': [1735, 1748, 1760, 1769, 1781, 1793, 1801, 1807],
    'pressed': [1733, 1744, 1756, 1765, 1777, 1789, 1799, 1805],
}
MASK_ID = 4050
PAPER = (245, 245, 240)
EDGE = (90, 90, 90)
GREY = (170, 170, 170)


def canvas(fill):
    return [[fill] * W for _ in range(H)]


def border(px, colour):
    for x in range(W):
        px[0][x] = px[H - 1][x] = colour
    for y in range(H):
        px[y][0] = px[y][W - 1] = colour


def stripes(px, colour, x0, x1):
    for y in range(3, H - 3, 2):
        for x in range(x0, x1):
            px[y][x] = colour


def outline(px, colour, x0, x1):
    for x in range(x0, x1):
        px[3][x] = px[H - 4][x] = colour
    for y in range(3, H - 3):
        px[y][x0] = px[y][x1 - 1] = colour
    for i in range(0, min(x1 - x0, H - 6)):
        px[3 + i][x0 + i] = colour


def picture(kind, colour):
    px = canvas(PAPER)
    if kind == 'rastvect':
        stripes(px, colour, 3, 15)
        outline(px, colour, 17, 29)
    elif kind == 'rast':
        stripes(px, colour, 3, W - 3)
    elif kind == 'vect':
        outline(px, colour, 8, W - 8)
    elif kind == 'skip':
        px = canvas((225, 225, 225))
        for i in range(H - 4):
            px[2 + i][9 + i] = px[2 + i][W - 10 - i] = GREY
    elif kind == 'pressed':
        px = canvas((200, 200, 200))
        stripes(px, colour, 4, W - 3)
        for x in range(W):
            px[1][x] = EDGE
        for y in range(H):
            px[y][1] = EDGE
    border(px, EDGE)
    return px


def mask():
    # Black keeps the picture, white lets the button show (its corners).
    px = canvas((0, 0, 0))
    for (x, y) in [(0, 0), (W - 1, 0), (0, H - 1), (W - 1, H - 1)]:
        px[y][x] = (255, 255, 255)
    return px


def write_bmp(path, px):
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for (r, g, b) in px[y]:
            line += bytes((b, g, r))
        line += b'\0' * (row - W * 3)
        data += line
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


for kind, ids in IDS.items():
    for pen, rid in enumerate(ids):
        write_bmp('pen%d.bmp' % rid, picture(kind, PENS[pen]))
write_bmp('pen%d.bmp' % MASK_ID, mask())
