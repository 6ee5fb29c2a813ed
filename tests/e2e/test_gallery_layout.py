"""The gallery's layout page on screen, light and dark: the containers' theme colours, the
transparent ones, the disabled one's gray text and the panel's accent bar."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
CONTENT = {False: (251, 251, 251), True: (43, 43, 43)}
GRAY = (128, 128, 128)


class LayoutPage(ColourCase):
    def check(self, dark):
        with Session("layout", dark) as session:
            shot = session.shot()
            bg, content = BACKGROUND[dark], CONTENT[dark]
            self.assertColour(shot.at(5, 5), bg, "host")
            self.assertColour(shot.at(25, 25), content, "outer layout's padding", 1)
            self.assertColour(shot.at(35, 35), bg, "row in the window colour", 1)
            self.assertColour(shot.at(90, 70), content, "cell in the content colour", 1)
            self.assertColour(shot.at(300, 70), bg, "row beside the cell", 1)
            self.assertColour(shot.at(460, 50), content, "transparent, kept solid", 1)
            self.assertColour(shot.at(640, 50), bg, "transparent: the host shows", 1)
            self.assertColour(shot.at(390, 150), content, "disabled keeps its background", 1)
            self.check_gray_text(shot.row(190, 390, 700), content)
            self.assertColour(shot.at(25, 320), content, "panel left of its bar", 1)
            bar = shot.at(33, 320)
            self.assertGreater(bar[2], bar[0] + 60, f"the bar in the accent colour: {bar}")
            self.assertColour(shot.at(33, 265), content, "the bar starts 10 down", 1)
            self.assertColour(shot.at(33, 375), content, "and ends 10 up", 1)
            self.assertColour(shot.at(45, 320), content, "panel right of its bar", 1)

    def check_gray_text(self, row, content):
        ink = [p for p in row if max(abs(a - b) for a, b in zip(p, content)) > 20]
        self.assertTrue(ink, "the disabled layout's text is drawn")
        strongest = max(ink, key=lambda p: max(abs(a - b) for a, b in zip(p, content)))
        self.assertColour(strongest, GRAY, "its strongest ink is the disabled gray", 16)

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
