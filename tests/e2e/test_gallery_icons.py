"""The gallery's icons page on screen, light and dark: each icon view shows its source where it
belongs, every standard icon its disc colour and its own symbol in the theme's foreground, and
every glyph of the grids is painted, the accent ones in the accent colour."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
FOREGROUND = {False: (26, 27, 27), True: (255, 255, 255)}
ACCENT = (50, 170, 255)
RED, BLUE, GREEN = (255, 0, 0), (0, 0, 255), (0, 192, 0)
CELL, BOX = 70, 60
# Disc colours of the standard icons, in the page's order after the empty one.
DISCS = [("check mark", (108, 203, 95)), ("error", (255, 153, 164)),
         ("question", (176, 197, 214)), ("information", (176, 197, 214)),
         ("warning", (252, 225, 0)), ("star", (252, 225, 0)), ("accent check mark", ACCENT)]
GLYPHS = ["delete", "ring and check mark", "shield", "error badge"]
PAGE_WIDTH, PAGE_HEIGHT = 710, 370
GLYPH_COUNT = 22


class Page:
    """The page's pixels, read from a screenshot in one pass."""

    def __init__(self, shot):
        self.data = subprocess.run(
            ["convert", shot.path, "-crop", f"{PAGE_WIDTH}x{PAGE_HEIGHT}+{shot.left}+{shot.top}",
             "+repage", "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout

    def at(self, x, y):
        i = (y * PAGE_WIDTH + x) * 3
        return tuple(self.data[i:i + 3])

    def mask(self, left, top, width, height, colour, background):
        """The points of a box (relative to it) that are more the colour than the background:
        edges smoothed into the background count while they lie closer to the colour."""
        full = distance(colour, background)
        return {(x, y) for y in range(height) for x in range(width)
                if distance(self.at(left + x, top + y), colour) <= full / 2}


def distance(a, b):
    return sum((p - q) ** 2 for p, q in zip(a, b)) ** 0.5


def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def box(column, row):
    return 10 + column * CELL, 10 + row * CELL


def unlike(a, b):
    """How much two shapes differ: the share of their points that only one of them has."""
    union = a | b
    return len(a ^ b) / len(union) if union else 0.0


class IconsPage(ColourCase):
    def check(self, dark):
        with Session("icons", dark) as session:
            page = Page(session.shot())
        self.bg, self.ink = BACKGROUND[dark], FOREGROUND[dark]
        self.check_icon_views(page)
        self.check_standard_icons(page)
        self.check_grids(page)

    def assertBare(self, page, left, top, what):
        self.assertTrue(all(near(page.at(left + x, top + y), self.bg, 6)
                            for y in range(BOX) for x in range(BOX)), f"{what} paints nothing")

    def check_icon_views(self, page):
        self.assertBare(page, *box(0, 0), "a disabled icon view")
        self.assertBare(page, *box(3, 0), "an image-list icon view")

        # The 40 x 20 picture fitted into the square: 60 x 30, in the middle.
        left, top = box(1, 0)
        for x, y, colour, what in [(5, 15, RED, "top of the band, left half"),
                                   (5, 44, RED, "bottom of the band"),
                                   (55, 30, BLUE, "right half"), (30, 12, self.bg, "above it"),
                                   (30, 47, self.bg, "below it")]:
            self.assertColour(page.at(left + x, top + y), colour, f"picture: {what}", 12)
        left, top = box(2, 0)
        for x, y in [(0, 0), (30, 30), (59, 59)]:
            self.assertColour(page.at(left + x, top + y), GREEN, "the bitmap fills the square", 12)

        # The default glyph, a star outline, in the foreground and in the accent colour.
        star = page.mask(*box(4, 0), BOX, BOX, self.ink, self.bg)
        accent_star = page.mask(*box(5, 0), BOX, BOX, ACCENT, self.bg)
        self.assertGreater(len(star), 100, "the star is drawn")
        self.assertNotIn((30, 32), star, "an outline, open in the middle")
        left, top = box(4, 0)
        self.assertFalse([1 for x, y in star if near(page.at(left + x, top + y), ACCENT, 60)],
                         "the plain one has no accent")
        self.assertLess(unlike(star, accent_star), 0.1, "the accent star is the same star")

        shapes = [page.mask(*box(6 + i, 0), BOX, BOX, self.ink, self.bg)
                  for i in range(len(GLYPHS))]
        for name, shape in zip(GLYPHS, shapes):
            self.assertGreater(len(shape), 100, f"the {name} glyph is drawn")
        self.assertDistinct(GLYPHS, shapes, 0.3)
        for name, shape in zip(GLYPHS, shapes):
            xs, ys = {x for x, _ in shape}, {y for _, y in shape}
            self.assertGreaterEqual(max(max(xs) - min(xs), max(ys) - min(ys)), 48,
                                    f"the {name} glyph is sized to fill the square")
        ring, badge = shapes[1], shapes[3]
        for name, shape in [("ring and check mark", ring), ("error badge", badge)]:
            self.assertTrue(any(x < 8 for x, y in shape if 25 <= y <= 35)
                            and any(x > 51 for x, y in shape if 25 <= y <= 35),
                            f"the {name} has its ring")
            self.assertTrue([1 for x, y in shape if (x - 30) ** 2 + (y - 30) ** 2 < 15 ** 2],
                            f"the {name} has its inner glyph layered on the ring")
        self.assertIn((30, 30), badge, "the badge's cross crosses in the middle")

    def check_standard_icons(self, page):
        self.assertBare(page, *box(0, 1), "a standard icon of no kind")
        symbols = []
        for column, (name, disc) in enumerate(DISCS, start=1):
            left, top = box(column, 1)
            for x, y in [(12, 12), (30, 52)]:
                self.assertColour(page.at(left + x, top + y), disc, f"the {name} disc", 12)
            for x, y in [(1, 1), (58, 58)]:
                self.assertColour(page.at(left + x, top + y), self.bg, f"the {name} disc is round")
            symbol = page.mask(left, top, BOX, BOX, self.ink, disc)
            self.assertGreater(len(symbol), 60, f"the {name} symbol in the foreground")
            symbols.append(symbol)
        kinds = [name for name, _ in DISCS]
        self.assertDistinct(kinds[:-1], symbols[:-1], 0.2)  # "i" and "!" share a stroke and a dot
        self.assertLess(unlike(symbols[0], symbols[-1]), 0.1,
                        "the accent icon shows the same check mark")

    def check_grids(self, page):
        for name, left, top, size, per_row, colour in [
                ("large", 10, 160, 60, 11, self.ink), ("small", 10, 290, 30, 22, self.ink),
                ("accent", 10, 330, 30, 22, ACCENT)]:
            shapes = []
            for index in range(GLYPH_COUNT):
                x, y = left + (index % per_row) * size, top + (index // per_row) * size
                shape = page.mask(x, y, size, size, colour, self.bg)
                self.assertTrue(shape, f"{name} glyph {index} is drawn")
                shapes.append(shape)
            self.assertGreaterEqual(len({frozenset(s) for s in shapes}), GLYPH_COUNT - 2,
                                    f"the {name} glyphs differ from each other")

    def assertDistinct(self, names, shapes, least):
        for i in range(len(shapes)):
            for j in range(i + 1, len(shapes)):
                self.assertGreater(unlike(shapes[i], shapes[j]), least,
                                   f"{names[i]} and {names[j]} look alike")

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
