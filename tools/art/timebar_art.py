#!/usr/bin/python3
# Generates Time mode's art: the countdown panel (frame, bar fill, low-time
# rim, bonus flash), its hourglass, and the glow behind a flying time bonus,
# as SVG files under assets/Resources/. Same rules as make_art.py (which calls
# main() here): light from the top, glossy upper halves, darker rims below.
# The bar fill is near white because the panel tints it (green, red in the
# last seconds). Run it with /usr/bin/python3; its output is committed.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svglib import Svg, gloss_path, sparkle_path

# The panel is 500 x 46; the bar's track and the seconds' capsule sit in it
# where the template places the bar (x 54 to 394) and the label (x 402 to 494).
W, H = 500, 46
TRACK = (50, 10, 348, 26)
SECONDS = (403, 5, 90, 36)
DANGER = '#FF4D5E'


def frame():
    s = Svg(W, H)
    s.rect(0, 2, W, H - 2, 23, fill='#000000', fill_opacity=0.3)
    s.rect(0, 0, W, H - 2, 22, fill=s.lin([(0, '#1A2358'), (1, '#0B1030')]), fill_opacity=0.94)
    s.path(gloss_path(14, 2, W - 28, 12, 10, sag=3), fill=s.lin([(0, '#FFFFFF', 0.14),
                                                                 (1, '#FFFFFF', 0)]))
    x, y, w, h = TRACK
    s.rect(x, y, w, h, h / 2, fill='#03051A', fill_opacity=0.85)
    s.rect(x, y + h - 3, w, 3, 1.5, fill='#FFFFFF', fill_opacity=0.06)
    s.rect(x + 0.5, y + 0.5, w - 1, h - 1, h / 2, fill='none', stroke='#000000',
           stroke_opacity=0.5, stroke_width=1)
    x, y, w, h = SECONDS
    s.rect(x, y, w, h, h / 2, fill=s.lin([(0, '#2A3678'), (1, '#151C4A')]))
    s.rect(x + 0.5, y + 0.5, w - 1, h - 1, h / 2, fill='none', stroke='#FFFFFF',
           stroke_opacity=0.14, stroke_width=1)
    s.rect(1, 1, W - 2, H - 4, 21, fill='none', stroke='#9AA8F0', stroke_opacity=0.42,
           stroke_width=2)
    s.save("Play/UIGameplay/Timebar/Frame")


def fill():
    # 200 x 22 with round ends of 11: the template cuts the ends off and stretches the middle.
    s = Svg(200, 22)
    s.rect(0, 0, 200, 22, 11, fill='#7A7A7A')
    s.rect(0, 0, 200, 19.5, 9.75, fill=s.lin([(0, '#E6E6E6'), (0.55, '#C4C4C4'), (1, '#A8A8A8')]))
    s.rect(6, 2.5, 188, 7.5, 3.75, fill=s.lin([(0, '#FFFFFF', 1), (1, '#FFFFFF', 0.45)]))
    s.save("Play/UIGameplay/Timebar/Fill")


def warning():
    s = Svg(W, H)
    s.rect(1.5, 1.5, W - 3, H - 5, 21, fill=DANGER, fill_opacity=0.18, stroke=DANGER,
           stroke_width=3)
    s.rect(5, 5, W - 10, H - 12, 17, fill='none', stroke='#FFB3BA', stroke_opacity=0.5,
           stroke_width=1.5)
    s.save("Play/UIGameplay/Timebar/Warning")


def flash():
    s = Svg(380, 44)
    s.rect(0, 0, 380, 44, 22, fill=s.rad([(0, '#FFFFFF', 0.95), (0.45, '#BFF3FF', 0.6),
                                          (1, '#5FC2FF', 0)]))
    s.path(sparkle_path(20, 22, 16, 0.16), fill='#FFFFFF', fill_opacity=0.95)
    s.save("Play/UIGameplay/Timebar/Flash")


def hourglass():
    s = Svg(64, 64)
    edge = '#3A2A10'
    glass = "M18,13C18,26 29,28 29,32C29,36 18,38 18,51H46C46,38 35,36 35,32C35,28 46,26 46,13Z"
    s.path(glass, fill=edge, stroke=edge, stroke_width=5, stroke_linejoin='round')
    s.path(glass, fill=s.lin([(0, '#DFF4FF'), (1, '#9CCBF2')]))
    s.path("M22,19H42C41,25 33,27 32,30C31,27 23,25 22,19Z", fill='#FFC83D')
    s.path("M31,33V44", stroke='#FFC83D', stroke_width=2, stroke_linecap='round')
    s.path("M19.5,50C21,43 27,41 32,41C37,41 43,43 44.5,50Z", fill=s.lin([(0, '#FFD95A'),
                                                                       (1, '#F09A00')]))
    s.path("M23,16C23,22 26,25 28,27", fill='none', stroke='#FFFFFF', stroke_opacity=0.8,
           stroke_width=2.2, stroke_linecap='round')
    wood = s.lin([(0, '#FFD56A'), (1, '#D98A10')])
    for y in (5, 51):
        s.rect(10, y, 44, 8, 4, fill=wood, stroke=edge, stroke_width=2.5)
        s.path(f"M14,{y + 2.5}H50", stroke='#FFFFFF', stroke_opacity=0.55, stroke_width=1.5,
               stroke_linecap='round')
    s.save("Play/UIGameplay/Timebar/Hourglass")


def bonus_glow():
    # Behind the flying seconds: a blue disc like the clock item's case, with a soft halo.
    s = Svg(150, 150)
    s.circle(75, 75, 74, fill=s.rad([(0, '#9FE0FF', 0.75), (0.55, '#5FC2FF', 0.35),
                                     (1, '#5FC2FF', 0)]))
    s.circle(75, 79, 44, fill='#0A2A78', fill_opacity=0.45)
    s.circle(75, 75, 44, fill=s.lin([(0, '#5FC2FF'), (1, '#1F5FD8')]))
    s.circle(75, 75, 44, fill='none', stroke='#FFFFFF', stroke_opacity=0.75, stroke_width=3)
    s.path(gloss_path(47, 38, 56, 22, 18, sag=8), fill=s.lin([(0, '#FFFFFF', 0.55),
                                                             (1, '#FFFFFF', 0)]))
    s.path(sparkle_path(112, 40, 13, 0.16), fill='#FFFFFF', fill_opacity=0.95)
    s.save("Play/Grid/TimeBonusGlow")


def main():
    frame()
    fill()
    warning()
    flash()
    hourglass()
    bonus_glow()


if __name__ == '__main__':
    main()
