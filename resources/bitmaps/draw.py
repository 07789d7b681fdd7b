#!/usr/bin/python3
"""Draws the program's bitmaps and pointers as PNG files.

Run by hand after changing a picture:

    resources/bitmaps/draw.py

It writes the PNG files beside itself, and contact-sheet.png, which shows
every picture at 1x on a button face and at 2x, with its id.  The build only
reads the PNG files that resources/bitmaps.tbr names.

Pictures are drawn pixel by pixel, on a transparent background, in the
colours of the program's colour table, so that they stay crisp at their size.
Standard library only.

Sections: the canvas; shapes (inside tests for filling); motifs shared by
several pictures; the toolbar's tools; the marks and arrows of controls; the
tool box; pointers and window icons; the list of pictures with their ids and
file names; PNG writing and the contact sheet.
"""
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The colours of the program's default colour table, by letter.
PALETTE = {
    '.': None,
    'k': (0x00, 0x00, 0x00), 'w': (0xFF, 0xFF, 0xFF),
    'D': (0x80, 0x80, 0x80), 'g': (0xCC, 0xCC, 0xCC),
    'b': (0x00, 0x00, 0xFF), 'B': (0x00, 0x00, 0x80),
    'r': (0xFF, 0x00, 0x00), 'R': (0x80, 0x00, 0x00),
    'n': (0x00, 0xFF, 0x00), 'G': (0x00, 0x80, 0x00),
    'c': (0x00, 0xFF, 0xFF), 'C': (0x00, 0x80, 0x80),
    'y': (0xFF, 0xFF, 0x00), 'Y': (0x80, 0x80, 0x00),
    'p': (0xFF, 0x00, 0xFF), 'P': (0x80, 0x00, 0x80),
}


class Canvas:
    """A picture of colour letters; '.' is transparent.  set, sprite and
    draw leave the pixels under a '.' as they are; fill and shape with '.'
    erase, as erase does."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [['.'] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h and c != '.':
            self.px[y][x] = c

    def erase(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = '.'

    def paint(self, x, y, c):
        """set, except that '.' erases."""
        if c == '.':
            self.erase(x, y)
        else:
            self.set(x, y, c)

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return '.'

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.paint(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def shape(self, inside, c, outline=None):
        """Fills the pixels whose centre satisfies inside(x, y); with an
        outline colour, also the pixels around them (8 neighbours)."""
        mask = {(x, y) for y in range(self.h) for x in range(self.w) if inside(x + 0.5, y + 0.5)}
        if outline:
            for (x, y) in mask:
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        if (x + dx, y + dy) not in mask:
                            self.set(x + dx, y + dy, outline)
        for (x, y) in mask:
            self.paint(x, y, c)
        return mask

    def sprite(self, rows, x0=0, y0=0):
        for y, row in enumerate(rows):
            for x, c in enumerate(row):
                if c not in PALETTE:
                    raise ValueError('unknown colour %r' % c)
                self.set(x0 + x, y0 + y, c)

    def draw(self, other, x0=0, y0=0):
        for y in range(other.h):
            for x in range(other.w):
                self.set(x0 + x, y0 + y, other.px[y][x])

    def flipped(self):
        out = Canvas(self.w, self.h)
        out.px = [list(reversed(r)) for r in self.px]
        return out


def pic(w, h, rows=None):
    c = Canvas(w, h)
    if rows:
        assert len(rows) == h, 'expected %d rows, got %d' % (h, len(rows))
        for r in rows:
            assert len(r) == w, 'row %r is not %d wide' % (r, w)
        c.sprite(rows)
    return c


# ---------------------------------------------------------------- shapes

def ring(cx, cy, r0, r1, a0=0, a1=360):
    """Inside test of a ring segment (angles in degrees, counter-clockwise
    from the right, y growing downwards on screen)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not r0 <= d <= r1:
            return False
        if a1 - a0 >= 360:
            return True
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
    return inside


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def polygon(points):
    def inside(x, y):
        n, hit = len(points), False
        for i in range(n):
            (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                hit = not hit
        return hit
    return inside


def band(x0, y0, x1, y1, half):
    """A straight stroke of half-width half between two points."""
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= half
    return inside


# ---------------------------------------------------------------- motifs

SPARKLE = [
    '...k...',
    '..kyk..',
    '.kyyyk.',
    'kyywyyk',
    '.kyyyk.',
    '..kyk..',
    '...k...',
]


def page(c, x0, y0, x1, y1, fold=3):
    """A sheet of paper with a folded top-right corner."""
    c.fill(x0, y0, x1, y1, 'w')
    c.rect(x0, y0, x1, y1, 'k')
    for i in range(fold + 1):
        for x in range(x1 - fold + i + 1, x1 + 1):
            c.erase(x, y0 + i)
    for i in range(fold + 1):
        c.set(x1 - fold + i, y0 + i, 'k')
    c.line(x1 - fold, y0, x1 - fold, y0 + fold, 'k')
    c.line(x1 - fold, y0 + fold, x1, y0 + fold, 'k')
    for i in range(1, fold):
        c.line(x1 - fold + 1, y0 + i, x1 - fold + i, y0 + i, 'g')


def window(c, x0, y0, x1, y1, client='g'):
    """A window with a blue title bar two pixels high."""
    c.fill(x0, y0, x1, y1, client)
    c.rect(x0, y0, x1, y1, 'k')
    c.fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, 'B')
    c.line(x0, y0 + 3, x1, y0 + 3, 'k')


def grid(c, x0, y0, x1, y1, xs, ys, header='g', cells='w'):
    """A table: lines at the columns xs and rows ys, the first row shaded."""
    c.fill(x0, y0, x1, y1, cells)
    if ys:
        c.fill(x0, y0, x1, ys[0], header)
    for x in xs:
        c.line(x, y0, x, y1, 'k')
    for y in ys:
        c.line(x0, y, x1, y, 'k')
    c.rect(x0, y0, x1, y1, 'k')


def field(c, x0, y, x1, label=True):
    """A label and its entry box, three rows high from y."""
    if label:
        c.line(x0, y + 1, x0 + 3, y + 1, 'k')
        x0 += 5
    c.rect(x0, y, x1, y + 2, 'k')
    c.line(x0 + 1, y + 1, x1 - 1, y + 1, 'w')


def lens(c, cx, cy, r, handle=3):
    c.shape(disc(cx, cy, r - 1), 'c', outline='k')
    c.set(int(cx - r / 2), int(cy - r / 2), 'w')
    hx, hy = int(cx + r * 0.7), int(cy + r * 0.7)
    for i in range(handle):
        c.fill(hx + i, hy + i, hx + i + 1, hy + i + 1, 'k')


def text_lines(c, x0, x1, ys, colour='D'):
    for i, y in enumerate(ys):
        c.line(x0, y, x1 - (3 if i % 2 else 0), y, colour)


# ---------------------------------------------------------------- toolbar (18 x 18)

def tool_help():
    return pic(18, 18, [
        '..................',
        '......kkkkkk......',
        '.....kbbbbbbk.....',
        '....kbbbbbbbbk....',
        '....kbbkkkkbbk....',
        '....kkk...kbbk....',
        '..........kbbk....',
        '.........kbbbk....',
        '........kbbbk.....',
        '.......kbbbk......',
        '.......kbbk.......',
        '.......kbbk.......',
        '.......kkkk.......',
        '..................',
        '.......kkkk.......',
        '.......kbbk.......',
        '.......kbbk.......',
        '.......kkkk.......',
    ])


def tool_preview():
    c = pic(18, 18)
    page(c, 1, 0, 12, 16)
    text_lines(c, 3, 9, [4, 6, 8, 10, 12, 14])
    lens(c, 10.5, 10.5, 4.5)
    return c


def form_window():
    c = pic(18, 18)
    window(c, 0, 1, 17, 16)
    field(c, 2, 6, 15)
    field(c, 2, 11, 15)
    return c


def tool_form_view():
    return form_window()


def tool_new_form():
    c = form_window()
    c.sprite(SPARKLE, 11, 0)
    return c


TABLE_BOX = [
    'kkkkkkk',
    'kBBBBBk',
    'kkkkkkk',
    'kwDDDwk',
    'kwwwwwk',
    'kwDDwwk',
    'kwwwwwk',
    'kkkkkkk',
]


def tool_new_query():
    c = pic(18, 18)
    c.sprite(TABLE_BOX, 0, 4)
    c.sprite(TABLE_BOX, 10, 9)
    c.line(7, 8, 9, 8, 'k')
    c.line(9, 8, 9, 13, 'k')
    c.sprite(SPARKLE, 11, 0)
    return c


def report_page(c):
    page(c, 2, 0, 15, 17)
    c.fill(4, 3, 10, 4, 'B')
    text_lines(c, 4, 13, [7, 9, 11, 13, 15])


def tool_new_report():
    c = pic(18, 18)
    report_page(c)
    c.sprite(SPARKLE, 11, 0)
    return c


def tool_undo():
    # An arrow that points back to the left and curls round from below.
    c = pic(18, 18)
    head = polygon([(0.6, 6.5), (5.5, 1.6), (5.5, 11.4)])
    top = lambda x, y: 5 <= x <= 11 and 5 <= y <= 8
    turn = ring(11, 10.5, 2.5, 5.6, 270, 90)
    tail = lambda x, y: 6 <= x <= 11 and 13 <= y <= 16
    c.shape(lambda x, y: head(x, y) or top(x, y) or turn(x, y) or tail(x, y), 'b', outline='k')
    return c


def tool_design():
    # A set square with its cut-out, and a pencil drawing beside it.
    c = pic(18, 18)
    outer = polygon([(1, 3), (1, 17), (15, 17)])
    hole = polygon([(4, 10), (4, 14), (8, 14)])
    c.shape(lambda x, y: outer(x, y) and not hole(x, y), 'y', outline='k')
    c.shape(hole, '.')
    for y in range(5, 16, 2):
        c.set(2, y, 'k')
    c.shape(band(16, 1.8, 10.6, 7.2, 1.5), 'r', outline='k')
    c.shape(polygon([(9.2, 6.0), (11.8, 8.6), (7.6, 10.4)]), 'w', outline='k')
    c.set(8, 9, 'k')
    return c


def tool_spreadsheet():
    c = pic(18, 18)
    grid(c, 0, 2, 17, 15, [4, 10], [5, 8, 11], header='g')
    c.fill(1, 6, 3, 7, 'g')
    c.fill(1, 9, 3, 10, 'g')
    c.fill(1, 12, 3, 14, 'g')
    return c


def tool_totals():
    return pic(18, 18, [
        '..................',
        '..................',
        '...kkkkkkkkkkkk...',
        '....kkk......kk...',
        '.....kkk......k...',
        '......kkk.........',
        '.......kkk........',
        '........kkk.......',
        '.........kk.......',
        '........kk........',
        '.......kk.........',
        '......kk..........',
        '.....kk.......k...',
        '....kk.......kk...',
        '...kkkkkkkkkkkk...',
        '...kkkkkkkkkkkk...',
        '..................',
        '..................',
    ])


def tool_attributes():
    c = pic(18, 18)
    window(c, 0, 1, 17, 16, client='w')
    for y in (7, 10, 13):
        c.line(1, y, 16, y, 'D')
    c.line(7, 4, 7, 15, 'D')
    for y in (5, 8, 11, 14):
        c.line(2, y, 5, y, 'k')
        c.line(9, y, 14 - (y % 3), y, 'B')
    return c


def tool_run():
    return pic(18, 18, [
        '.......kkkk.......',
        '......krrrrk......',
        '......krrrrk......',
        '......krrrrk......',
        '......krrrrk......',
        '.......krrk.......',
        '.......krrk.......',
        '.......krrk.......',
        '.......krrk.......',
        '.......krrk.......',
        '........kk........',
        '..................',
        '..................',
        '.......kkkk.......',
        '......krrrrk......',
        '......krrrrk......',
        '.......kkkk.......',
        '..................',
    ])


def tool_field_list():
    c = pic(18, 18)
    window(c, 2, 0, 15, 17, client='w')
    for i, y in enumerate((6, 9, 12, 15)):
        if i == 1:
            c.fill(3, y - 1, 14, y + 1, 'B')
            c.line(5, y, 11, y, 'w')
        else:
            c.line(5, y, 12 - i, y, 'k')
    return c


def tool_palette():
    c = pic(18, 18)
    board = ellipse(9, 9, 8.3, 7)
    hole = disc(5.5, 12, 1.8)
    c.shape(lambda x, y: board(x, y) and not hole(x, y), 'w', outline='k')
    c.shape(hole, '.', outline=None)
    for (x, y, col) in ((5, 5, 'r'), (9, 3, 'y'), (13, 5, 'n'), (14, 9, 'b'), (11, 13, 'p')):
        c.fill(x - 1, y - 1, x + 1, y + 1, col)
        c.rect(x - 1, y - 1, x + 1, y + 1, col)
    return c


def tool_bold():
    return pic(18, 18, [
        '..................',
        '..................',
        '....kkkkkkkkk.....',
        '....kkkkkkkkkk....',
        '.....kkk...kkkk...',
        '.....kkk....kkk...',
        '.....kkk....kkk...',
        '.....kkk...kkkk...',
        '.....kkkkkkkkk....',
        '.....kkkkkkkkkk...',
        '.....kkk....kkkk..',
        '.....kkk.....kkk..',
        '.....kkk.....kkk..',
        '.....kkk....kkkk..',
        '....kkkkkkkkkkk...',
        '....kkkkkkkkkk....',
        '..................',
        '..................',
    ])


def tool_italic():
    return pic(18, 18, [
        '..................',
        '..................',
        '.........kkkkkk...',
        '...........kk.....',
        '...........kk.....',
        '..........kk......',
        '..........kk......',
        '.........kk.......',
        '.........kk.......',
        '........kk........',
        '........kk........',
        '.......kk.........',
        '.......kk.........',
        '......kk..........',
        '......kk..........',
        '....kkkkkk........',
        '..................',
        '..................',
    ])


def tool_underline():
    return pic(18, 18, [
        '..................',
        '..................',
        '...kkkk....kkkk...',
        '....kk......kk....',
        '....kk......kk....',
        '....kk......kk....',
        '....kk......kk....',
        '....kk......kk....',
        '....kk......kk....',
        '....kk......kk....',
        '....kk......kk....',
        '....kkk....kkk....',
        '.....kkkkkkkk.....',
        '......kkkkkk......',
        '..................',
        '...kkkkkkkkkkkk...',
        '..................',
        '..................',
    ])


JUSTIFY_WIDTHS = [14, 8, 14, 10, 14, 6, 12]


def justify(where):
    c = pic(18, 18)
    for i, w in enumerate(JUSTIFY_WIDTHS):
        y = 3 + 2 * i
        x0 = {'left': 2, 'centre': (18 - w) // 2, 'right': 16 - w}[where]
        c.line(x0, y, x0 + w - 1, y, 'k')
    return c


def macro_grid(column):
    """The macro designer's grid with one column shown in yellow."""
    c = pic(18, 18)
    xs = [5, 11]
    grid(c, 0, 2, 17, 15, xs, [5, 8, 11], header='g')
    x0, x1 = ([1] + [x + 1 for x in xs])[column], (xs + [17])[column] - 1
    for y0, y1 in ((6, 7), (9, 10), (12, 14)):
        c.fill(x0, y0, x1, y1, 'y')
    c.fill(x0, 3, x1, 4, 'Y')
    return c, x0, x1


def tool_names_column():
    c, x0, x1 = macro_grid(0)
    for y in (7, 10, 13):
        c.line(x0 + 1, y, x1 - 1, y, 'k')
    return c


def tool_conditions_column():
    c, x0, x1 = macro_grid(1)
    # A question mark over the column.
    c.fill(x0, 6, x1, 14, 'y')
    c.sprite(['.RRR.', 'R...R', '....R', '...R.', '..R..', '..R..', '.....', '..R..'], x0, 6)
    return c


def tool_single_step():
    c = pic(18, 18)
    steps = polygon([(0, 17), (0, 12), (6, 12), (6, 8), (12, 8), (12, 4), (18, 4), (18, 17)])
    c.shape(lambda x, y: steps(x, y) and x < 17 and y < 17, 'D', outline='k')
    # A foot mark on each step and an arrow going up the stairs.
    arrow = band(2.5, 9.5, 9.5, 2.5, 0.9)
    head = polygon([(6.5, 1.5), (11.5, 1.5), (11.5, 6.5)])
    c.shape(lambda x, y: arrow(x, y) or head(x, y), 'b', outline='k')
    return c


def tool_find():
    c = pic(18, 18)
    for x0 in (1, 10):
        c.fill(x0 + 1, 3, x0 + 5, 9, 'D')
        c.rect(x0 + 1, 3, x0 + 5, 9, 'k')
        c.fill(x0 + 2, 1, x0 + 4, 2, 'k')
        c.shape(disc(x0 + 3.5, 12.5, 3.6), 'c', outline='k')
        c.set(x0 + 2, 11, 'w')
    c.fill(7, 5, 10, 8, 'k')
    return c


def tool_sorting():
    c = pic(18, 18)
    # Group bracket with two groups of rows, and an A-to-Z arrow.
    c.line(1, 1, 1, 16, 'k')
    c.line(1, 1, 3, 1, 'k')
    c.line(1, 16, 3, 16, 'k')
    c.line(1, 8, 2, 8, 'k')
    for y in (3, 5, 10, 12, 14):
        c.line(4, y, 8, y, 'D')
    c.sprite(['.k.', 'k.k', 'kkk', 'k.k'], 10, 1)
    c.sprite(['kkk', '..k', '.k.', 'kkk'], 10, 13)
    c.fill(15, 2, 15, 12, 'b')
    c.fill(16, 2, 16, 12, 'b')
    c.sprite(['bbbbbb', '.bbbb.', '..bb..'], 13, 12)
    return c


# ---------------------------------------------------------------- small bitmaps of controls

def check_box(checked):
    c = pic(16, 16)
    c.fill(2, 2, 13, 13, 'w')
    c.rect(2, 2, 13, 13, 'k')
    if checked:
        c.shape(lambda x, y: band(4.5, 7.5, 6.5, 10.5, 0.9)(x, y) or band(6.5, 10.5, 11.5, 4.5, 0.9)(x, y), 'k')
    return c


def radio_button():
    c = pic(16, 16)
    c.shape(disc(8, 8, 5.4), 'w', outline='k')
    c.shape(disc(8, 8, 2.3), 'k')
    return c


def arrow_button(direction, w=16, h=16):
    """A raised button face with a black arrow: 'up', 'down', 'left', 'right'."""
    c = pic(w, h)
    c.fill(0, 0, w - 1, h - 1, 'g')
    c.line(0, 0, w - 1, 0, 'w')
    c.line(0, 0, 0, h - 1, 'w')
    c.line(0, h - 1, w - 1, h - 1, 'k')
    c.line(w - 1, 0, w - 1, h - 1, 'k')
    c.line(1, h - 2, w - 2, h - 2, 'D')
    c.line(w - 2, 1, w - 2, h - 2, 'D')
    tri = {'up': ['...k...', '..kkk..', '.kkkkk.', 'kkkkkkk'],
           'down': ['kkkkkkk', '.kkkkk.', '..kkk..', '...k...']}
    if direction in tri:
        c.sprite(tri[direction], (w - 7) // 2, (h - 4) // 2)
    else:
        rows = ['k...', 'kk..', 'kkk.', 'kkkk', 'kkk.', 'kk..', 'k...']
        if direction == 'left':
            rows = [r[::-1] for r in rows]
        c.sprite(rows, (w - 4) // 2, (h - 7) // 2)
    return c


def spin_buttons():
    c = pic(16, 16)
    c.draw(arrow_button('up', 16, 8), 0, 0)
    c.draw(arrow_button('down', 16, 8), 0, 8)
    return c


def drop_down_arrow():
    return pic(9, 7, [
        'kkkkkkkkk',
        '.kkkkkkk.',
        '..kkkkk..',
        '...kkk...',
        '....k....',
        '.........',
        'kkkkkkkkk',
    ])


def size_grip():
    c = pic(16, 16)
    c.fill(0, 0, 15, 15, 'g')
    for i in range(3):
        c.line(4 + 4 * i, 14, 14, 4 + 4 * i, 'w')
        c.line(5 + 4 * i, 14, 14, 5 + 4 * i, 'D')
        c.line(6 + 4 * i, 14, 14, 6 + 4 * i, 'D')
    return c


# ---------------------------------------------------------------- tool box (18 x 18; pointer and lock 36 x 18)

def box_pointer_tool():
    c = pic(36, 18)
    c.shape(polygon([(15, 2), (15, 15.5), (18, 12.6), (20.2, 16.8), (22, 16), (19.9, 11.8), (24, 11.8)]),
            'k', outline=None)
    return c


def box_lock_tool():
    c = pic(36, 18)
    c.shape(ring(18, 7, 2.6, 4.4, 0, 180), 'D', outline='k')
    c.shape(lambda x, y: 12 <= x <= 24 and 7 <= y <= 16, 'y', outline='k')
    c.fill(17, 10, 18, 13, 'k')
    return c


def box_static():
    return pic(18, 18, [
        '..................',
        '..................',
        '..................',
        '......kk..........',
        '.....kkkk.........',
        '.....kk.kk........',
        '....kk..kk........',
        '....kk...kk.......',
        '...kkkkkkkk..kkk..',
        '...kk.....kk...kk.',
        '..kk......kk.kkkk.',
        '..kk.......kkk.kk.',
        '.kkkk.....kkkkkkkk',
        '..................',
        '..................',
        '..................',
        '..................',
        '..................',
    ])


def entry_box(c, x0, y0, x1, y1):
    c.fill(x0, y0, x1, y1, 'w')
    c.line(x0, y0, x1, y0, 'D')
    c.line(x0, y0, x0, y1, 'D')
    c.line(x0 + 1, y0 + 1, x1 - 1, y0 + 1, 'k')
    c.line(x0 + 1, y0 + 1, x0 + 1, y1 - 1, 'k')


def box_text():
    c = pic(18, 18)
    entry_box(c, 0, 4, 17, 13)
    c.sprite(['.kk..', '...k.', '.kkk.', 'k..k.', '.kkkk'], 3, 7)
    c.sprite(['k....', 'k....', 'kkk..', 'k..k.', 'kkk..'], 8, 7)
    c.line(13, 7, 13, 11, 'k')
    return c


def scroll_strip(c):
    """A vertical scroll bar along the right of an 18-pixel entry box."""
    c.fill(14, 2, 16, 15, 'g')
    c.line(14, 2, 14, 15, 'k')
    c.sprite(['.k.', 'kkk'], 14, 3)
    c.sprite(['kkk', '.k.'], 14, 13)


def box_mle():
    c = pic(18, 18)
    entry_box(c, 0, 1, 17, 16)
    for y in (4, 6, 8, 10, 12, 14):
        c.line(3, y, 12 - (y % 4), y, 'k')
    scroll_strip(c)
    return c


def button_face(c, x0, y0, x1, y1, pressed=False):
    c.fill(x0, y0, x1, y1, 'g')
    c.rect(x0, y0, x1, y1, 'k')
    hi, lo = ('D', 'w') if pressed else ('w', 'D')
    c.line(x0 + 1, y0 + 1, x1 - 1, y0 + 1, hi)
    c.line(x0 + 1, y0 + 1, x0 + 1, y1 - 1, hi)
    c.line(x0 + 1, y1 - 1, x1 - 1, y1 - 1, lo)
    c.line(x1 - 1, y0 + 1, x1 - 1, y1 - 1, lo)


OK_TEXT = ['.kk..k..k', 'k..k.k.k.', 'k..k.kk..', 'k..k.k.k.', '.kk..k..k']


def box_button():
    c = pic(18, 18)
    button_face(c, 0, 3, 17, 14)
    c.sprite(OK_TEXT, 4, 6)
    return c


def box_toggle():
    c = pic(18, 18)
    button_face(c, 0, 3, 17, 14, pressed=True)
    c.fill(2, 5, 15, 12, 'w')
    c.sprite(['.kk..k..k', 'k..k.kk.k', 'k..k.k.kk', 'k..k.k..k', '.kk..k..k'], 5, 7)
    return c


def box_list():
    c = pic(18, 18)
    entry_box(c, 0, 1, 17, 16)
    c.fill(2, 6, 12, 8, 'B')
    for y, col in ((4, 'k'), (7, 'w'), (10, 'k'), (13, 'k')):
        c.line(4, y, 10 - (y % 3), y, col)
    scroll_strip(c)
    return c


def box_combo():
    c = pic(18, 18)
    entry_box(c, 0, 4, 17, 13)
    c.line(3, 8, 8, 8, 'k')
    button_face(c, 11, 5, 16, 12)
    c.sprite(['kkk', '.k.'], 12, 8)
    return c


def box_group():
    # A frame with its title, holding two radio buttons.
    c = pic(18, 18)
    c.rect(0, 4, 17, 17, 'D')
    c.rect(1, 5, 16, 16, 'w')
    c.fill(2, 2, 10, 6, '.')
    c.line(3, 4, 9, 4, 'k')
    for y, on in ((9, True), (14, False)):
        c.sprite(['.kk.', 'k..k', 'k..k', '.kk.'] if not on else ['.kk.', 'kkkk', 'kkkk', '.kk.'], 4, y - 2)
        c.line(10, y - 1, 14, y - 1, 'k')
    return c


def box_subform():
    c = pic(18, 18)
    window(c, 0, 1, 17, 17)
    c.fill(4, 6, 15, 15, 'w')
    c.rect(4, 6, 15, 15, 'k')
    c.fill(5, 7, 14, 8, 'B')
    c.line(6, 11, 13, 11, 'D')
    c.line(6, 13, 11, 13, 'D')
    c.line(1, 6, 2, 6, 'k')
    c.line(1, 9, 2, 9, 'k')
    return c


def box_bitmap():
    c = pic(18, 18)
    c.fill(1, 2, 16, 15, 'c')
    c.shape(disc(12, 6, 2), 'y')
    c.shape(polygon([(1, 15.5), (6, 7), (10, 12), (12, 10), (17, 15.5)]), 'G')
    c.rect(0, 1, 17, 16, 'k')
    return c


def box_line():
    c = pic(18, 18)
    c.line(2, 15, 15, 2, 'k')
    c.line(3, 15, 15, 3, 'k')
    return c


def box_box():
    c = pic(18, 18)
    c.rect(2, 3, 15, 14, 'k')
    c.rect(3, 4, 14, 13, 'k')
    return c


# ---------------------------------------------------------------- pointers (32 x 32)

# The arrow's tip is pixel (1, 1), the hot spot of the pointers built on it.
ARROW = polygon([(x + 1, y + 1) for x, y in
                 [(0, 0), (0, 16.5), (4, 12.6), (7.2, 19.5), (9.6, 18.5), (6.5, 11.7), (12, 11.7)]])


def arrow_pointer():
    c = pic(32, 32)
    c.shape(ARROW, 'k', outline='w')
    return c


def pointer_drop():
    c = arrow_pointer()
    c.fill(11, 19, 24, 26, 'w')
    c.rect(11, 19, 24, 26, 'k')
    c.fill(12, 20, 23, 21, 'B')
    c.line(13, 24, 21, 24, 'k')
    return c


def pointer_no_drop():
    c = arrow_pointer()
    c.shape(disc(19.5, 21.5, 5), 'w')
    sign = ring(19.5, 21.5, 4.8, 7.4)
    slash = band(15.5, 17.5, 23.5, 25.5, 1.2)
    c.shape(lambda x, y: sign(x, y) or slash(x, y), 'r', outline='k')
    return c


def crosshair(glyph):
    """A tool box pointer: a cross hair centred on pixel (8, 8), its hot
    spot, and the tool's picture below right."""
    c = pic(32, 32)
    cross = lambda x, y: (8 <= x <= 9 and 1 <= y <= 16) or (8 <= y <= 9 and 1 <= x <= 16)
    c.shape(cross, 'k', outline='w')
    c.draw(glyph, 13, 13)
    return c


def icon_table():
    c = pic(32, 32)
    grid(c, 2, 5, 29, 26, [9, 19], [10, 15, 20], header='B')
    c.fill(3, 6, 28, 9, 'B')
    for x in (9, 19):
        c.line(x, 6, x, 9, 'w')
    return c


def icon_query():
    c = pic(32, 32)
    for (x0, y0) in ((1, 3), (17, 13)):
        c.fill(x0, y0, x0 + 13, y0 + 14, 'w')
        c.rect(x0, y0, x0 + 13, y0 + 14, 'k')
        c.fill(x0 + 1, y0 + 1, x0 + 12, y0 + 3, 'B')
        c.line(x0, y0 + 4, x0 + 13, y0 + 4, 'k')
        for y in (7, 10, 13):
            c.line(x0 + 3, y0 + y - 1, x0 + 9, y0 + y - 1, 'D')
    c.line(15, 10, 16, 10, 'k')
    c.line(16, 10, 16, 22, 'k')
    c.sprite(['.RRRR.', 'RR..RR', '....RR', '...RR.', '..RR..', '..RR..', '......', '..RR..'], 4, 20)
    return c


def icon_form():
    c = pic(32, 32)
    window(c, 1, 2, 30, 29)
    c.fill(2, 3, 29, 5, 'B')
    for y in (9, 15, 21):
        c.line(4, y + 2, 10, y + 2, 'k')
        entry_box(c, 13, y, 27, y + 4)
    return c


def icon_report():
    c = pic(32, 32)
    page(c, 4, 1, 27, 30, fold=5)
    c.fill(7, 5, 18, 7, 'B')
    for i, y in enumerate((11, 14, 17, 20, 23, 26)):
        c.line(7, y, 24 - 4 * (i % 2), y, 'D')
    c.line(7, 9, 22, 9, 'k')
    return c


def icon_macro():
    c = pic(32, 32)
    page(c, 3, 1, 24, 30, fold=5)
    for y in (8, 12, 16, 20, 24):
        c.sprite(['k.', 'kk', 'k.'], 6, y - 1)
        c.line(9, y, 19, y, 'D')
    c.shape(polygon([(23, 8), (16.5, 19), (21, 19), (18, 29), (28, 15), (23, 15), (27, 8)]), 'y', outline='k')
    return c


def icon_database():
    c = pic(32, 32)
    # The database window: a notebook with its page tabs.
    c.fill(2, 3, 24, 29, 'w')
    c.rect(2, 3, 24, 29, 'k')
    c.line(3, 29, 25, 29, 'k')
    c.line(25, 4, 25, 29, 'k')
    for i, y in enumerate((5, 10, 15, 20)):
        c.fill(26, y, 29, y + 3, 'B' if i == 0 else 'g')
        c.rect(25, y, 29, y + 4, 'k')
    for y in (8, 12, 16, 20, 24):
        c.line(5, y, 19, y, 'D')
    c.fill(5, 7, 9, 9, 'B')
    return c


def icon_program():
    c = pic(32, 32)
    # A data drum with a table sheet in front of it.
    c.shape(lambda x, y: (4 <= x <= 24 and 6 <= y <= 24) or ellipse(14, 24, 10, 4)(x, y) or
            ellipse(14, 6, 10, 4)(x, y), 'C', outline='k')
    c.shape(ellipse(14, 6, 9, 3), 'c')
    for y0 in (12, 18):   # the seams of the drum
        c.shape(lambda x, y, y0=y0: abs(((x - 14) / 10) ** 2 + ((y - y0) / 4) ** 2 - 1) < 0.25 and y > y0, 'k')
    grid(c, 15, 15, 30, 29, [20, 25], [18, 22, 26], header='B')
    return c


# ---------------------------------------------------------------- the list

TOOLBAR = {
    111: ('help', tool_help), 112: ('preview', tool_preview), 113: ('new-query', tool_new_query),
    114: ('new-form', tool_new_form), 115: ('new-report', tool_new_report), 116: ('undo', tool_undo),
    117: ('design-view', tool_design), 118: ('spreadsheet', tool_spreadsheet), 119: ('totals', tool_totals),
    120: ('attributes', tool_attributes), 121: ('run', tool_run), 122: ('form-view', tool_form_view),
    123: ('field-list', tool_field_list), 124: ('palette', tool_palette), 125: ('bold', tool_bold),
    126: ('italic', tool_italic), 127: ('underline', tool_underline),
    128: ('justify-left', lambda: justify('left')), 129: ('justify-centre', lambda: justify('centre')),
    130: ('justify-right', lambda: justify('right')), 131: ('names-column', tool_names_column),
    132: ('conditions-column', tool_conditions_column), 133: ('single-step', tool_single_step),
    134: ('find', tool_find), 135: ('sorting-grouping', tool_sorting),
}

CONTROLS = {
    5: ('check-checked', lambda: check_box(True)), 109: ('check-unchecked', lambda: check_box(False)),
    6: ('radio', radio_button), 103: ('arrow-left', lambda: arrow_button('left')),
    104: ('arrow-up', lambda: arrow_button('up')), 105: ('arrow-down', lambda: arrow_button('down')),
    106: ('arrow-right', lambda: arrow_button('right')), 107: ('size-grip', size_grip),
    108: ('spin', spin_buttons), 110: ('drop-down', drop_down_arrow),
}

# The tool box: bitmap id = tool id; each control tool also has a pointer
# of that id.  The check box and radio button tools show bitmaps 5 and 6.
TOOLBOX = {
    101: ('pointer', box_pointer_tool), 102: ('lock', box_lock_tool), 1: ('static', box_static),
    2: ('text', box_text), 19: ('mle', box_mle), 3: ('button', box_button), 4: ('toggle', box_toggle),
    7: ('list', box_list), 8: ('combo', box_combo), 13: ('group', box_group), 15: ('subform', box_subform),
    16: ('bitmap', box_bitmap), 17: ('line', box_line), 18: ('box', box_box),
}
TOOLBOX_POINTERS = [1, 2, 19, 3, 4, 5, 6, 7, 8, 13, 15, 16, 17, 18]

POINTERS = {
    98: ('drop', pointer_drop), 99: ('no-drop', pointer_no_drop), 101: ('program', icon_program),
    102: ('database', icon_database), 103: ('table', icon_table), 104: ('query', icon_query),
    105: ('form', icon_form), 106: ('report', icon_report), 107: ('macro', icon_macro),
}


def pictures():
    """(group, id, file name, canvas) for every picture."""
    out = []
    for group, table, prefix in (('toolbar', TOOLBAR, 'tool'), ('controls', CONTROLS, 'ctl'),
                                 ('toolbox', TOOLBOX, 'box'), ('pointers', POINTERS, 'ptr')):
        for rid in sorted(table):
            name, make = table[rid]
            out.append((group, rid, '%s-%s.png' % (prefix, name), make()))
    glyphs = dict(TOOLBOX)
    glyphs[5], glyphs[6] = CONTROLS[5], CONTROLS[6]
    for rid in TOOLBOX_POINTERS:
        name, make = glyphs[rid]
        out.append(('pointers', rid, 'ptr-tool-%s.png' % name.replace('check-checked', 'check'), crosshair(make())))
    return out


# ---------------------------------------------------------------- PNG files

def png_bytes(c, scale=1, background=None):
    rows = []
    for y in range(c.h * scale):
        row = bytearray([0])
        for x in range(c.w * scale):
            rgb = PALETTE[c.px[y // scale][x // scale]]
            if rgb is None:
                row += bytes(background + (255,)) if background else b'\0\0\0\0'
            else:
                row += bytes(rgb + (255,))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack('>IIBBBBB', c.w * scale, c.h * scale, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) +
            chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))


DIGITS = {
    '0': ['kkk', 'k.k', 'k.k', 'k.k', 'kkk'], '1': ['.k.', 'kk.', '.k.', '.k.', 'kkk'],
    '2': ['kkk', '..k', 'kkk', 'k..', 'kkk'], '3': ['kkk', '..k', '.kk', '..k', 'kkk'],
    '4': ['k.k', 'k.k', 'kkk', '..k', '..k'], '5': ['kkk', 'k..', 'kkk', '..k', 'kkk'],
    '6': ['kkk', 'k..', 'kkk', 'k.k', 'kkk'], '7': ['kkk', '..k', '.k.', '.k.', '.k.'],
    '8': ['kkk', 'k.k', 'kkk', 'k.k', 'kkk'], '9': ['kkk', 'k.k', 'kkk', '..k', 'kkk'],
}


def contact_sheet(items):
    """Each picture at 1x on a 24-pixel raised button face and at 2x, with
    its id underneath, six to a row."""
    cell_w, cell_h, per_row = 118, 90, 6
    rows = (len(items) + per_row - 1) // per_row
    sheet = Canvas(cell_w * per_row, cell_h * rows)
    sheet.fill(0, 0, sheet.w - 1, sheet.h - 1, 'g')
    for i, (_, rid, _, c) in enumerate(items):
        ox, oy = (i % per_row) * cell_w + 4, (i // per_row) * cell_h + 4
        face = max(24, c.w + 6)
        fh = max(24, c.h + 6)
        sheet.line(ox, oy, ox + face - 1, oy, 'w')
        sheet.line(ox, oy, ox, oy + fh - 1, 'w')
        sheet.line(ox, oy + fh - 1, ox + face - 1, oy + fh - 1, 'k')
        sheet.line(ox + face - 1, oy, ox + face - 1, oy + fh - 1, 'k')
        sheet.draw(c, ox + (face - c.w) // 2, oy + (fh - c.h) // 2)
        big = Canvas(c.w * 2, c.h * 2)
        for y in range(big.h):
            for x in range(big.w):
                big.px[y][x] = c.px[y // 2][x // 2]
        sheet.draw(big, ox + face + 6, oy)
        for j, d in enumerate(str(rid)):
            sheet.sprite(DIGITS[d], ox + 4 * j, oy + max(fh, big.h) + 4)
    return sheet


def main(argv):
    if len(argv) != 1:
        print(__doc__)
        return 2
    items = pictures()
    for _, _, name, c in items:
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(png_bytes(c))
    with open(os.path.join(HERE, 'contact-sheet.png'), 'wb') as f:
        f.write(png_bytes(contact_sheet(items)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
