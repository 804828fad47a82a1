#!/usr/bin/python3
# Generates the art of the continue offer and of the house ads: the offer's
# three-block picture and glow, the full-screen ad screens (backdrop, mode
# icons, countdown badge, progress bar, check mark, close button, "Ad" tag)
# and the home screen's native ad card, as SVG files under
# assets/Resources/. Same rules as make_art.py: light from the top, glossy
# upper halves, darker rims below, shapes and gradients only. Run it with
# /usr/bin/python3 from anywhere; its output is committed.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svglib import Svg, n, gloss_path, sparkle_path, arc_path, mix
from make_art import BLOCKS, draw_block, draw_bomb
from ui_art import icon_classic, icon_daily, stopwatch, pill

# ---- continue offer -----------------------------------------------------------


def offer():
    """Three single blocks standing on a glowing plate, with sparkles."""
    s = Svg(300, 170)
    s.ellipse(150, 140, 130, 22, fill=s.rad([(0, '#7CF7C4', 0.55), (1, '#7CF7C4', 0)]))
    s.ellipse(150, 138, 104, 13, fill='#0B0930', fill_opacity=0.45)
    for i, (x, y, c) in enumerate(((46, 48, 3), (112, 28, 0), (178, 48, 4))):
        s.ellipse(x + 38, y + 90, 30, 6, fill='#000000', fill_opacity=0.25)
        draw_block(s, x, y, 76, BLOCKS[c])
    for x, y, r in ((30, 36, 11), (268, 30, 9), (252, 104, 7), (22, 108, 6)):
        s.path(sparkle_path(x, y, r, 0.2), fill='#FFFFFF', fill_opacity=0.9)
    s.save("Play/UIGameplay/Continue/Offer")


def glow():
    s = Svg(300, 300)
    s.circle(150, 150, 150, fill=s.rad([(0, '#6BF0FF', 0.5), (0.45, '#6B8CFF', 0.22), (1, '#6B8CFF', 0)]))
    s.save("Play/UIGameplay/Continue/Glow")


# ---- ad screens -----------------------------------------------------------------


def backdrop():
    s = Svg(720, 1280)
    s.rect(0, 0, 720, 1280, fill=s.lin([(0, '#0E2A6E'), (0.55, '#3A1E84'), (1, '#6A1F7A')]))
    # light rays from behind the icon
    cx, cy = 360, 470
    for i in range(16):
        a0 = math.radians(i * 22.5)
        a1 = a0 + math.radians(9)
        r = 1100
        s.path(f"M{cx},{cy}L{n(cx + r * math.cos(a0))},{n(cy + r * math.sin(a0))}"
               f"L{n(cx + r * math.cos(a1))},{n(cy + r * math.sin(a1))}Z", fill='#FFFFFF', fill_opacity=0.035)
    s.circle(cx, cy, 330, fill=s.rad([(0, '#9FD8FF', 0.35), (1, '#9FD8FF', 0)]))
    # blocks tumbling through the scene, bigger and brighter nearer the viewer
    for x, y, size, a, c, op in ((90, 150, 70, -18, 3, 0.55), (640, 240, 54, 24, 0, 0.5),
                                 (600, 900, 90, 14, 4, 0.55), (110, 1010, 80, -26, 1, 0.5),
                                 (520, 1170, 50, 36, 2, 0.45), (200, 780, 40, 10, 5, 0.4),
                                 (680, 620, 36, -8, 1, 0.35), (40, 560, 44, 30, 0, 0.35)):
        s.group(f"rotate({a} {x} {y})", opacity=op)
        draw_block(s, x - size / 2, y - size / 2, size, BLOCKS[c])
        s.end()
    s.rect(0, 1040, 720, 240, fill=s.lin([(0, '#000000', 0), (1, '#000000', 0.35)]))
    s.save("Ads/Backdrop")


def app_icon(name, tone, draw):
    """A mode's app icon: a glossy rounded square with the mode's picture."""
    top, base, dark, edge = tone
    s = Svg(200, 200)
    s.rect(10, 18, 180, 180, 44, fill='#000000', fill_opacity=0.3)
    s.rect(8, 10, 184, 184, 46, fill=edge)
    s.rect(8, 6, 184, 180, 46, fill=s.lin([(0, top), (0.5, base), (1, dark)]))
    s.rect(16, 14, 168, 164, 40, fill='none', stroke='#FFFFFF', stroke_opacity=0.3, stroke_width=3)
    s.group("translate(100 98) scale(1.65) translate(-100 -98)")
    draw(s)
    s.end()
    s.path(gloss_path(18, 14, 164, 70, 38, sag=14), fill=s.lin([(0, '#FFFFFF', 0.42), (1, '#FFFFFF', 0.04)]))
    s.save(f"Ads/Icon{name}")


def icons():
    app_icon('Classic', ('#8FEAFF', '#33A6FF', '#1E63DA', '#133A96'), lambda s: icon_classic(s, 100, 98))
    app_icon('Time', ('#9AF7BE', '#22CF8C', '#0E9868', '#0A6647'), lambda s: stopwatch(s, 100, 102, 30))

    def bomb(s):
        draw_bomb(s, 95, 108, 30, halo=False)
    app_icon('Bomb', ('#FFD07A', '#FF8A3A', '#F0452E', '#A0241A'), bomb)
    app_icon('Daily', ('#E6B8FF', '#A45CF0', '#6B2FC7', '#43187F'), lambda s: icon_daily(s, 100, 98))


def close_button():
    """Dark glass disc with a white ring and cross: readable on any ad."""
    s = Svg(100, 100)
    s.circle(50, 53, 44, fill='#000000', fill_opacity=0.3)
    s.circle(50, 50, 44, fill='#0A0820', fill_opacity=0.72)
    s.circle(50, 50, 42, fill='none', stroke='#FFFFFF', stroke_opacity=0.9, stroke_width=4)
    s.path("M35,35L65,65M65,35L35,65", stroke='#FFFFFF', stroke_width=8, stroke_linecap='round')
    s.save("Ads/Close")


def tag():
    s = Svg(120, 48)
    s.rect(2, 4, 116, 42, 21, fill='#5A3A00', fill_opacity=0.6)
    s.rect(2, 2, 116, 42, 21, fill=s.lin([(0, '#FFE27A'), (1, '#FFB21E')]))
    s.rect(4, 4, 112, 18, 9, fill='#FFFFFF', fill_opacity=0.35)
    s.save("Ads/Tag")


def countdown():
    s = Svg(120, 120)
    s.circle(60, 63, 54, fill='#000000', fill_opacity=0.3)
    s.circle(60, 60, 54, fill='#0A0820', fill_opacity=0.75)
    s.circle(60, 60, 46, fill='none', stroke='#FFFFFF', stroke_opacity=0.18, stroke_width=8)
    s.path(arc_path(60, 60, 46, -90, 200), fill='none', stroke='#FFC83D', stroke_width=8, stroke_linecap='round')
    s.save("Ads/Badge")
    s = Svg(120, 120)
    s.circle(60, 63, 54, fill='#000000', fill_opacity=0.3)
    s.circle(60, 60, 54, fill=s.lin([(0, '#9AF7BE'), (0.5, '#22CF8C'), (1, '#0E9868')]))
    s.circle(60, 60, 50, fill='none', stroke='#FFFFFF', stroke_opacity=0.4, stroke_width=3)
    s.path("M36,62L53,78L86,44", fill='none', stroke='#FFFFFF', stroke_width=11, stroke_linecap='round',
           stroke_linejoin='round')
    s.save("Ads/Check")


def progress():
    s = Svg(440, 20)
    s.rect(0, 0, 440, 20, 10, fill='#FFFFFF', fill_opacity=0.18)
    s.save("Ads/ProgressTrack")
    s = Svg(440, 20)
    s.rect(0, 0, 440, 20, 10, fill=s.lin([(0, '#FFE27A'), (1, '#FF9A10')]))
    s.rect(6, 3, 428, 6, 3, fill='#FFFFFF', fill_opacity=0.45)
    s.save("Ads/ProgressFill")


def adchoices():
    s = Svg(40, 40)
    s.poly([(6, 4), (36, 20), (6, 36)], fill='#4CA6FF', stroke='#FFFFFF', stroke_width=2.5, stroke_linejoin='round')
    s.circle(15, 13, 2.6, fill='#FFFFFF')
    s.rect(13, 18, 4, 12, 2, fill='#FFFFFF')
    s.save("Ads/AdChoices")


def native_card():
    w, h = 340, 78
    s = Svg(w, h)
    s.rect(3, 6, w - 6, h - 6, 20, fill='#000000', fill_opacity=0.28)
    s.rect(2, 2, w - 4, h - 6, 20, fill=s.lin([(0, '#332A78'), (1, '#221A58')]))
    s.rect(3, 3, w - 6, h - 8, 19, fill='none', stroke='#A898FF', stroke_opacity=0.5, stroke_width=2)
    s.path(gloss_path(6, 5, w - 12, 26, 16, sag=4), fill='#FFFFFF', fill_opacity=0.06)
    s.save("Ads/NativeCard")


def main():
    offer()
    glow()
    backdrop()
    icons()
    close_button()
    tag()
    countdown()
    progress()
    adchoices()
    native_card()


if __name__ == '__main__':
    main()
