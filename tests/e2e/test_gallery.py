"""The gallery's base page on screen, light and dark: colours where its controls are."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}


class BasePage(ColourCase):
    def check(self, dark):
        with Session("base", dark) as session:
            shot = session.shot()
            bg = BACKGROUND[dark]
            self.assertColour(shot.at(5, 5), bg, "host in the theme's background")
            self.assertColour(shot.at(20, 20), bg, "card corner shows the host through")
            card = shot.at(30, 90)
            self.assertGreater(card[2], card[0] + 60, f"card in the accent colour: {card}")
            self.assertColour(shot.at(270, 30), (255, 0, 0), "red swatch")
            self.assertColour(shot.at(310, 70), (128, 128, 0), "half green over red", 10)
            over_bg = tuple((b + g) // 2 for b, g in zip(bg, (0, 255, 0)))
            self.assertColour(shot.at(400, 120), over_bg, "half green over the host", 10)
            label = shot.row(220, 24, 300)
            ink = [p for p in label if abs(sum(p) - sum(bg)) > 300]
            self.assertTrue(ink, "the label draws text that stands out from the theme")

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
