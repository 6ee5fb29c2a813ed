"""The gallery's icons page on screen, light and dark: discs, pictures and glyph shapes."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402


class IconsPage(ColourCase):
    def check(self, dark):
        with Session("icons", dark) as session:
            session.shot()

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
