#!/usr/bin/python3
# Generates the menu and HUD art: rating stars, crown, popup cards, mode and
# pill buttons, score bar, toast, dim square, and the
# game-over ribbon, as SVG files under assets/Resources/Ui/. Same rules as
# make_art.py (which calls main() here): light from the top, glossy upper
# halves, darker rims below, shapes and gradients only. Run it with
# /usr/bin/python3; its output is committed.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svglib import Svg, n, gloss_path, star_points, sparkle_path, mix, soft_square

GOLD_EDGE = '#B35A00'


# ---- stars and crown ----------------------------------------------------------

def star_geom():
    R, r = 52, 23
    cy = 60 + 0.0955 * R + 1
    return star_points(60, cy, R, r), cy, R, r


def star():
    s = Svg(120, 120)
    p, cy, R, r = star_geom()
    sp = star_points(60, cy + 4, R, r)
    s.poly(sp, fill='#000000', fill_opacity=0.22, stroke='#000000', stroke_opacity=0.22,
           stroke_width=12, stroke_linejoin='round')
    s.poly(p, fill=GOLD_EDGE, stroke=GOLD_EDGE, stroke_width=11, stroke_linejoin='round')
    body = s.lin([(0, '#FFF0A0'), (0.45, '#FFC83D'), (1, '#FF9A10')])
    s.poly(p, fill=body, stroke=body, stroke_width=4, stroke_linejoin='round')
    # bevel: the right half of every arm a shade darker
    for i in range(5):
        tip, inner = p[2 * i], p[(2 * i + 1) % 10]
        s.poly([(60, cy), tip, inner], fill='#D97800', fill_opacity=0.28)
    # gloss over the upper half
    g = star_points(60, cy - 5, R * 0.78, r * 0.78)
    s.poly(g, fill=s.lin([(0, '#FFFFFF', 0.7), (0.5, '#FFFFFF', 0.12), (0.62, '#FFFFFF', 0)]))
    s.path(sparkle_path(38, 40, 9, 0.2), fill='#FFFFFF', fill_opacity=0.95)
    s.save("Ui/Star")

    s = Svg(120, 120)
    s.poly(p, fill='#120E34', fill_opacity=0.55, stroke='#120E34', stroke_opacity=0.55,
           stroke_width=11, stroke_linejoin='round')
    s.poly(p, fill=s.lin([(0, '#2C2468'), (1, '#3C3282')]), stroke='#8A7FE0',
           stroke_opacity=0.8, stroke_width=4, stroke_linejoin='round')
    inner = star_points(60, cy, R * 0.72, r * 0.72)
    s.poly(inner, fill='none', stroke='#FFFFFF', stroke_opacity=0.08, stroke_width=3,
           stroke_linejoin='round')
    s.save("Ui/StarEmpty")


def crown():
    s = Svg(64, 64)
    body = "M10,46L6,20L21,31L32,12L43,31L58,20L54,46Z"
    edge = '#6E3A00'
    s.ellipse(32, 57, 24, 4, fill='#000000', fill_opacity=0.25)
    s.path(body, fill=edge, stroke=edge, stroke_width=6, stroke_linejoin='round')
    for x, y in ((6, 19), (32, 11), (58, 19)):
        s.circle(x, y, 5.5, fill=edge)
    s.rect(8, 42, 48, 14, 4, fill=edge, stroke=edge, stroke_width=5)
    gold = s.lin([(0, '#FFF0A0'), (0.5, '#FFC83D'), (1, '#F09A00')])
    s.path(body, fill=gold)
    s.path("M21,31L32,12L43,31L32,44Z", fill='#FFFFFF', fill_opacity=0.22)
    for x, y in ((6, 19), (32, 11), (58, 19)):
        s.circle(x, y, 3.8, fill='#FFE27A')
        s.circle(x - 1, y - 1.2, 1.3, fill='#FFFFFF')
    s.rect(8, 42, 48, 14, 4, fill=s.lin([(0, '#FFD64A'), (1, '#E08A00')]))
    s.path("M12,45H52", stroke='#FFFFFF', stroke_opacity=0.6, stroke_width=1.6,
           stroke_linecap='round')
    s.circle(32, 49, 3.6, fill='#FF4D5E', stroke='#8A1020', stroke_width=1.2)
    s.circle(20, 49, 2.6, fill='#4CA6FF', stroke='#143C9A', stroke_width=1.2)
    s.circle(44, 49, 2.6, fill='#4CA6FF', stroke='#143C9A', stroke_width=1.2)
    s.save("Ui/Crown")


# ---- popups -----------------------------------------------------------------

def popup(name, w, h, band=True):
    """A popup card; with a lighter title band across its top, or plain (for popups whose
    title sits on a ribbon over the top edge)."""
    s = Svg(w, h)
    s.rect(0, 0, w, h, 40, fill=s.lin([(0, '#3A2E7A'), (1, '#241B55')]))
    if band:
        s.path(gloss_path(3, 3, w - 6, 117, 37), fill=s.lin([(0, '#5646AE'), (1, '#43369A')]))
    else:
        s.path(gloss_path(3, 3, w - 6, 90, 37, sag=10), fill=s.lin([(0, '#FFFFFF', 0.08),
                                                                   (1, '#FFFFFF', 0)]))
    s.path(f"M40,9H{w - 40}", stroke='#FFFFFF', stroke_opacity=0.22, stroke_width=3,
           stroke_linecap='round')
    if band:
        s.path(f"M3,120H{w - 3}", stroke='#1A1240', stroke_opacity=0.7, stroke_width=3)
        s.path(f"M3,123H{w - 3}", stroke='#FFFFFF', stroke_opacity=0.07, stroke_width=2)
    s.rect(1.5, 1.5, w - 3, h - 3, 38.5, fill='none', stroke='#A898FF', stroke_opacity=0.6,
           stroke_width=3)
    s.save(name)


def popup_shadow():
    """A soft dark pad drawn under a popup card, larger than it: it lifts the card off the
    dimmed screen and hides what peeks out at its edges."""
    s = Svg(200, 200, max_scale=2)
    soft_square(s, 200, 14, 2.2, 46, 2.0, 16, '#03020C', 0.13)
    s.save("Ui/PopupShadow")


# ---- pill buttons -----------------------------------------------------------

MODE_TONES = {
    # light, base, dark, depth, icon well top, icon well bottom
    'Classic': ('#8FEAFF', '#33A6FF', '#1E63DA', '#133A96', '#16489E', '#2A6FDC'),
    'Time': ('#9AF7BE', '#22CF8C', '#0E9868', '#0A6647', '#0A6B4C', '#15A273'),
    'Bomb': ('#FFD07A', '#FF8A3A', '#F0452E', '#A0241A', '#A3281A', '#DE4F2C'),
    'Daily': ('#E6B8FF', '#A45CF0', '#6B2FC7', '#43187F', '#4A1C8C', '#7A3BD6'),
}

PILL_TONES = {
    'Pill': ('#FFEE9A', '#FFBE33', '#FF8A12', '#A8560A'),
    'PillGreen': ('#B4F7A0', '#45D862', '#1FA444', '#0F6A2C'),
    'PillGrey': ('#E2E6F0', '#A4ABC4', '#737B98', '#474D68'),
}


def pill(s, w, h, light, base, dark, depth):
    r = (h - 10) / 2
    s.rect(6, 10, w - 12, h - 10, r, fill='#000000', fill_opacity=0.22)
    s.rect(3, 8, w - 6, h - 10, r, fill=depth)
    s.rect(3, 2, w - 6, h - 10, r, fill=s.lin([(0, light), (0.45, base), (1, dark)]))
    gh = (h - 10) * 0.42
    s.rect(3 + r * 0.32, 6, w - 6 - r * 0.64, gh, gh / 2,
           fill=s.lin([(0, '#FFFFFF', 0.6), (0.7, '#FFFFFF', 0.12), (1, '#FFFFFF', 0)]))
    s.rect(4, 3, w - 8, h - 12, r - 1, fill='none', stroke='#FFFFFF', stroke_opacity=0.35,
           stroke_width=2)


def mini_block(s, x, y, size, colours):
    light, base, dark = colours
    k = size / 30.0
    s.rect(x, y, size, size, 6 * k, fill=dark)
    s.rect(x, y, size, size - 2.5 * k, 6 * k, fill=s.lin([(0, light), (0.4, base), (1, dark)]))
    s.rect(x + 4 * k, y + 4 * k, size - 8 * k, size - 10 * k, 3.5 * k, fill=base)
    s.path(gloss_path(x + 5 * k, y + 5 * k, size - 10 * k, 7 * k, 3 * k, sag=2 * k),
           fill='#FFFFFF', fill_opacity=0.45)


def icon_classic(s, cx, cy):
    cols = [('#FFFDB0', '#FFF11C', '#E0A800'), ('#CCFFAA', '#50F520', '#1E9A0A'),
            ('#FFBADB', '#FF3496', '#B80C5C'), ('#FFDDFF', '#F980FF', '#A83CC0')]
    size, gap = 32, 4
    x0, y0 = cx - size - gap / 2, cy - size - gap / 2
    s.rect(x0 - 4, y0 - 3, 2 * size + gap + 8, 2 * size + gap + 9, 12, fill='#000000',
           fill_opacity=0.22)
    for i, c in enumerate(cols):
        mini_block(s, x0 + (i % 2) * (size + gap), y0 + (i // 2) * (size + gap), size, c)


def stopwatch(s, cx, cy, R, edge='#1B1440'):
    s.path(f"M{n(cx - 6)},{n(cy - R - 9)}H{n(cx + 6)}", stroke=edge, stroke_width=13,
           stroke_linecap='round')
    s.path(f"M{n(cx)},{n(cy - R - 6)}V{n(cy - R)}", stroke=edge, stroke_width=10)
    s.path(f"M{n(cx + R * 0.72)},{n(cy - R * 0.92)}L{n(cx + R * 0.92)},{n(cy - R * 0.72)}",
           stroke=edge, stroke_width=11, stroke_linecap='round')
    s.circle(cx, cy, R + 4, fill=edge)
    s.path(f"M{n(cx - 6)},{n(cy - R - 9)}H{n(cx + 6)}", stroke='#FFD34A', stroke_width=6,
           stroke_linecap='round')
    s.path(f"M{n(cx + R * 0.72)},{n(cy - R * 0.92)}L{n(cx + R * 0.92)},{n(cy - R * 0.72)}",
           stroke='#FFD34A', stroke_width=5, stroke_linecap='round')
    s.circle(cx, cy, R, fill=s.lin([(0, '#FFFFFF'), (1, '#D8E4FF')]))
    s.path(f"M{n(cx)},{n(cy)}L{n(cx)},{n(cy - R)}A{n(R)},{n(R)} 0 0 1 {n(cx + R * 0.87)},"
           f"{n(cy + R * 0.5)}Z", fill='#22CF8C', fill_opacity=0.45)
    for i in range(0, 360, 45):
        a = math.radians(i)
        s.line(cx + (R - 6) * math.cos(a), cy + (R - 6) * math.sin(a), cx + (R - 2.5) * math.cos(a),
               cy + (R - 2.5) * math.sin(a), stroke='#2B3468', stroke_width=2.5,
               stroke_linecap='round')
    s.path(f"M{n(cx)},{n(cy)}L{n(cx + R * 0.55)},{n(cy + R * 0.32)}", stroke=edge,
           stroke_width=4.5, stroke_linecap='round')
    s.circle(cx, cy, 4, fill='#FF4D5E', stroke=edge, stroke_width=1.5)
    s.path(gloss_path(cx - R * 0.6, cy - R * 0.82, R * 1.2, R * 0.45, R * 0.4, sag=R * 0.2),
           fill='#FFFFFF', fill_opacity=0.5)


def icon_time(s, cx, cy):
    s.circle(cx + 2, cy + 5, 30, fill='#000000', fill_opacity=0.2)
    stopwatch(s, cx, cy + 4, 26)


def icon_bomb(s, cx, cy):
    from make_art import draw_bomb
    s.circle(cx + 1, cy + 12, 30, fill='#000000', fill_opacity=0.22)
    draw_bomb(s, cx - 5, cy + 9, 28, halo=False)


def icon_daily(s, cx, cy):
    """A calendar page with a gold star on it."""
    w, h = 64, 60
    x0, y0 = cx - w / 2, cy - h / 2 + 4
    s.rect(x0 + 2, y0 + 4, w, h, 12, fill='#000000', fill_opacity=0.22)
    s.rect(x0, y0, w, h, 12, fill=s.lin([(0, '#FFFFFF'), (1, '#DCD4FF')]))
    s.path(f"M{n(x0)},{n(y0 + 12)}A12,12 0 0 1 {n(x0 + 12)},{n(y0)}H{n(x0 + w - 12)}"
           f"A12,12 0 0 1 {n(x0 + w)},{n(y0 + 12)}V{n(y0 + 18)}H{n(x0)}Z", fill='#FF4D5E')
    for dx in (16, w - 16):
        s.rect(x0 + dx - 4, y0 - 8, 8, 16, 4, fill='#2B1D5E')
    s.poly(star_points(cx, y0 + 39, 17, 7.5), fill=s.lin([(0, '#FFF3A8'), (1, '#FFB020')]),
           stroke=GOLD_EDGE, stroke_width=2.5, stroke_linejoin='round')


def mode_buttons():
    icons = {'Classic': icon_classic, 'Time': icon_time, 'Bomb': icon_bomb, 'Daily': icon_daily}
    for name, (light, base, dark, depth, well_t, well_b) in MODE_TONES.items():
        s = Svg(460, 150)
        pill(s, 460, 150, light, base, dark, depth)
        cx, cy = 73, 70
        s.circle(cx, cy, 60, fill='#FFFFFF', fill_opacity=0.28)
        s.circle(cx, cy, 55, fill=s.lin([(0, well_t), (1, well_b)]))
        s.path(f"M{cx - 44},{cy + 22}A50,50 0 0 0 {cx + 44},{cy + 22}", fill='none',
               stroke='#FFFFFF', stroke_opacity=0.2, stroke_width=3, stroke_linecap='round')
        icons[name](s, cx, cy)
        s.save(f"Ui/Mode{name}")


def mode_tags():
    """The play screen's mode tag: a small pill in the mode's home-button colours with the
    mode's icon in a well at its left end (the name is a label drawn over the right part)."""
    icons = {'Classic': icon_classic, 'Time': icon_time, 'Bomb': icon_bomb, 'Daily': icon_daily}
    for name, (light, base, dark, depth, well_t, well_b) in MODE_TONES.items():
        W, H = 260, 84
        s = Svg(W, H)
        pill(s, W, H, light, base, dark, depth)
        cx, cy, R = 40, 38, 31
        s.circle(cx, cy, R + 3, fill='#FFFFFF', fill_opacity=0.28)
        s.circle(cx, cy, R, fill=s.lin([(0, well_t), (1, well_b)]))
        # the home icons are drawn for a well of radius 55
        s.group(f"translate({cx} {cy}) scale({n(R / 55)}) translate({-73} {-70})")
        icons[name](s, 73, 70)
        s.end()
        s.save(f"Ui/ModeTag{name}")


def mode_signatures():
    """Each mode's mark on the play screen, in its home button's colours: a frame around the
    board (the board panel's size and drawing scale, with room for a glow outside it) and a soft
    accent light for the backdrop behind the board."""
    for name, (light, base, dark, depth, well_t, well_b) in MODE_TONES.items():
        P, M, R = 540, 24, 24          # the board panel's side and corner, the room outside it
        s = Svg(P + 2 * M, P + 2 * M, ppu=63)
        for i, op in enumerate((0.05, 0.07, 0.1, 0.14, 0.2)):
            grow = (5 - i) * 4
            s.rect(M - grow, M - grow, P + 2 * grow, P + 2 * grow, R + grow, fill='none',
                   stroke=base, stroke_opacity=op, stroke_width=4)
        s.rect(M + 2.5, M + 2.5, P - 5, P - 5, R - 2.5, fill='none', stroke_width=5,
               stroke=s.lin([(0, light), (0.45, base), (1, dark)], user=False))
        s.rect(M + 6, M + 6, P - 12, P - 12, R - 6, fill='none', stroke=light, stroke_opacity=0.25,
               stroke_width=1.5)
        s.save(f"Ui/ModeFrame{name}")

        s = Svg(400, 400, max_scale=1)
        s.circle(200, 200, 200, fill=s.rad([(0, base, 0.5), (0.5, base, 0.3), (0.75, base, 0.1), (1, base, 0)]))
        s.save(f"Ui/ModeGlow{name}")


def pills():
    for name, (light, base, dark, depth) in PILL_TONES.items():
        s = Svg(300, 110)
        pill(s, 300, 110, light, base, dark, depth)
        s.save(f"Ui/{name}")


# ---- bars -------------------------------------------------------------------

def bars():
    s = Svg(560, 120)
    s.rect(0, 0, 560, 120, 60, fill='#080B24', fill_opacity=0.55)
    s.rect(1, 1, 558, 118, 59, fill='none', stroke='#FFFFFF', stroke_opacity=0.12,
           stroke_width=2)
    s.path("M60,5H500", stroke='#FFFFFF', stroke_opacity=0.1, stroke_width=2,
           stroke_linecap='round')
    s.save("Ui/ScoreBar")

    s = Svg(500, 90)
    s.rect(0, 0, 500, 90, 45, fill='#000000', fill_opacity=0.75)
    s.rect(1, 1, 498, 88, 44, fill='none', stroke='#FFFFFF', stroke_opacity=0.1, stroke_width=2)
    s.save("Ui/Toast")

    s = Svg(16, 16, max_scale=1)
    s.rect(0, 0, 16, 16, fill='#000000')
    s.save("Ui/Dim")


def reason_banner():
    s = Svg(600, 140)
    s.rect(66, 24, 468, 98, 12, fill='#000000', fill_opacity=0.22)
    tail = s.lin([(0, '#E8384E'), (1, '#A8182E')])
    s.poly([(104, 42), (104, 130), (6, 130), (36, 86), (6, 42)], fill=tail)
    s.poly([(496, 42), (496, 130), (594, 130), (564, 86), (594, 42)], fill=tail)
    s.poly([(6, 42), (104, 42), (104, 52), (14, 52)], fill='#FFFFFF', fill_opacity=0.12)
    s.poly([(594, 42), (496, 42), (496, 52), (586, 52)], fill='#FFFFFF', fill_opacity=0.12)
    s.poly([(60, 108), (104, 108), (104, 130)], fill='#6E0C1C')
    s.poly([(540, 108), (496, 108), (496, 130)], fill='#6E0C1C')
    s.rect(60, 12, 480, 96, 10, fill=s.lin([(0, '#FF8C98'), (0.4, '#FF4D5E'), (1, '#D8223A')]))
    s.path(gloss_path(66, 15, 468, 36, 8, sag=6), fill=s.lin([(0, '#FFFFFF', 0.45),
                                                             (1, '#FFFFFF', 0.05)]))
    for y in (21, 99):
        s.path(f"M74,{y}H526", stroke='#FFFFFF', stroke_opacity=0.4, stroke_width=2,
               stroke_dasharray='8,6', stroke_linecap='round')
    s.rect(60, 12, 480, 96, 10, fill='none', stroke='#FFC0C6', stroke_opacity=0.5, stroke_width=2)
    s.save("Ui/ReasonBanner")


def day_cells():
    """The calendar's day squares: a day to play, today (a gold ring), a day still to come, a day
    played without a star (a lilac ring)."""
    looks = {
        'DayCell': ('#3A3F8F', '#272B6E', '#FFFFFF', 0.16, None),
        'DayCellToday': ('#4A4FB0', '#30358A', '#FFC83D', 1.0, 4),
        'DayCellClosed': ('#1D2150', '#171A42', '#FFFFFF', 0.05, None),
        # played without a star: a lilac ring, so it is told from a day not played
        'DayCellPlayed': ('#343985', '#262A69', '#B9A8FF', 0.85, 3),
    }
    for name, (top, bottom, edge, edge_op, ring) in looks.items():
        s = Svg(80, 80)
        s.rect(2, 4, 76, 74, 16, fill='#000000', fill_opacity=0.2)
        s.rect(2, 2, 76, 74, 16, fill=s.lin([(0, top), (1, bottom)]))
        s.rect(3, 3, 74, 72, 15, fill='none', stroke=edge, stroke_opacity=edge_op,
               stroke_width=ring or 1.5)
        s.save(f"Ui/{name}")
    # the daily game's strip under the score bar
    s = Svg(560, 58)
    s.rect(0, 0, 560, 58, 29, fill='#080B24', fill_opacity=0.55)
    s.rect(1, 1, 558, 56, 28, fill='none', stroke='#FFFFFF', stroke_opacity=0.12, stroke_width=2)
    s.save("Ui/DailyStrip")
    # the chosen day: a white ring over its square
    s = Svg(80, 80)
    s.rect(2, 2, 76, 76, 18, fill='none', stroke='#FFFFFF', stroke_width=4)
    s.save("Ui/DaySelect")


def main():
    star()
    crown()
    popup("Ui/Popup", 600, 760)
    popup("Ui/PopupSmall", 600, 520)
    popup("Ui/PopupCard", 600, 760, band=False)
    popup("Ui/PopupCardSmall", 600, 520, band=False)
    popup_shadow()
    mode_buttons()
    mode_tags()
    mode_signatures()
    pills()
    bars()
    reason_banner()
    day_cells()


if __name__ == '__main__':
    main()
