#!/usr/bin/python3
# Generates the game's shape art (blocks, items, board, particles, buttons,
# popups, bars and icons) as SVG files under assets/Resources/. Everything is
# drawn with one light source from the top: gradients go light to dark
# downward, a white gloss sits on the upper half, a darker rim or a soft
# shadow sits below. Particle sprites are white/grey because the game tints
# them. Run it with /usr/bin/python3 from anywhere after changing a colour or
# a shape; the output is committed, the build does not run it. The lettering
# (logo, combo banners) comes from textart.py.
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svglib import (Svg, n, pts, gloss_path, star_points, sparkle_path, arc_path, circle_path, mix,
                    soft_square)

OUTLINE = '#1B1440'   # dark outline of icons drawn over blocks

# ---- blocks -------------------------------------------------------------------

# Block faces per palette colour, in palette order. Besides their hues the six stand apart in
# lightness (CIE L* about 94, 79, 56, 69, 32, 44, at least 9 apart), also as seen with either
# red-green colour blindness, so no two of them merge when hue is not seen.
BASES = ['#FFF23B', '#19E207', '#CF3DFB', '#59B0F8', '#92055A', '#C82606']


def tones(base):
    """(light, base, dark, edge) of a block face."""
    return (mix(base, '#FFFFFF', 0.62), base, mix(base, '#000000', 0.22), mix(base, '#000000', 0.48))


BLOCKS = [tones(b) for b in BASES]


def draw_block(s, x, y, size, colours):
    """A glossy rounded block in a size x size box at (x, y)."""
    light, base, dark, edge = colours
    k = size / 100.0
    m = 2 * k
    w = size - 2 * m
    r = 16 * k
    # darker lower edge
    s.rect(x + m, y + m, w, w, r, fill=edge)
    # bevel body: bright at the top, deep at the bottom
    s.rect(x + m, y + m, w, w - 5 * k, r,
           fill=s.lin([(0, light), (0.35, base), (1, dark)]))
    # face
    fx, fy, fw, fh = x + 11 * k, y + 10 * k, size - 22 * k, size - 24 * k
    s.rect(fx, fy, fw, fh, 10 * k,
           fill=s.lin([(0, mix(base, light, 0.25)), (0.55, base), (1, mix(base, dark, 0.55))]))
    # gloss over the upper face
    s.path(gloss_path(fx + 2 * k, fy + 2 * k, fw - 4 * k, fh * 0.42, 8 * k, sag=8 * k),
           fill=s.lin([(0, '#FFFFFF', 0.62), (1, '#FFFFFF', 0.12)]))
    # crisp highlight along the top rim and a shine dot
    s.path(f"M{n(x + 18 * k)},{n(y + 5 * k)}H{n(x + size - 18 * k)}",
           stroke='#FFFFFF', stroke_opacity=0.7, stroke_width=2.6 * k, stroke_linecap='round')
    s.ellipse(x + 20 * k, y + 21 * k, 5.5 * k, 3.2 * k, fill='#FFFFFF', fill_opacity=0.9,
              transform=f"rotate(-35 {n(x + 20 * k)} {n(y + 21 * k)})")


def blocks():
    for i, c in enumerate(BLOCKS):
        s = Svg(100, 100)
        draw_block(s, 0, 0, 100, c)
        s.save(f"Color/{i + 1}")


def lift_marks():
    """What a piece lifted by the keys shows on the board under it: a soft shadow on each cell
    it would fill, or, where it does not fit, a red ring with a cross on each of those cells."""
    s = Svg(100, 100)
    soft_square(s, 100, 10, 1.8, 22, 1.2, 8, '#03040F', 0.075)
    s.save("Play/Puzzle/LiftShadow")

    s = Svg(100, 100)
    red = '#FF4D5E'
    s.rect(7, 7, 86, 86, 16, fill=red, fill_opacity=0.22, stroke='#1B1440', stroke_opacity=0.7,
           stroke_width=11)
    s.rect(7, 7, 86, 86, 16, fill='none', stroke=red, stroke_width=6)
    for d in ("M32,32L68,68", "M68,32L32,68"):
        s.path(d, stroke='#1B1440', stroke_opacity=0.7, stroke_width=15, stroke_linecap='round')
        s.path(d, stroke=red, stroke_width=9, stroke_linecap='round')
    s.save("Play/Puzzle/NoFit")


def greyed_block():
    """The block of a tray piece that fits nowhere: one neutral grey for every colour."""
    s = Svg(100, 100)
    draw_block(s, 0, 0, 100, ('#F4F6FC', '#C9CEDE', '#9AA0B6', '#676C82'))
    s.save("Play/Puzzle/BlockGreyed")


def line_glows():
    """The rim a cell shows while a dragged piece would complete its line: soft rings in the
    piece's colour fading outward, a bright inner edge and a faint wash."""
    for i, base in enumerate(BASES):
        glow, rim = mix(base, '#FFFFFF', 0.2), mix(base, '#FFFFFF', 0.55)
        s = Svg(124, 124)
        for inset, r, op, w in ((4, 22, 0.14, 8), (7, 21, 0.22, 6), (9.5, 20, 0.32, 4.5),
                                (11.5, 19, 0.45, 3)):
            s.rect(inset, inset, 124 - 2 * inset, 124 - 2 * inset, r, fill='none', stroke=glow,
                   stroke_opacity=op, stroke_width=w)
        s.rect(13, 13, 98, 98, 17, fill='none', stroke=rim, stroke_opacity=0.95, stroke_width=3)
        s.rect(15, 15, 94, 94, 15, fill='#FFFFFF', fill_opacity=0.14)
        s.path("M30,21H94", stroke='#FFFFFF', stroke_opacity=0.6, stroke_width=3,
               stroke_linecap='round')
        s.save(f"Play/Grid/LineGlow/{i + 1}")


# ---- item icons (drawn over a block, sticker style) ----------------------------

def sticker(s, shapes, halo=11, line=5.5):
    """Draw shapes (list of (kind, args)) as a white-haloed, dark-outlined silhouette."""
    for width, col in ((halo, '#FFFFFF'), (line, OUTLINE)):
        for kind, a in shapes:
            kw = dict(fill=col, stroke=col, stroke_width=width, stroke_linejoin='round',
                      stroke_linecap='round')
            if kind == 'path':
                s.path(a, **kw)
            elif kind == 'circle':
                s.circle(*a, **kw)
            elif kind == 'stroke':
                s.path(a[0], fill='none', stroke=col, stroke_width=a[1] + width,
                       stroke_linecap='round', stroke_linejoin='round')


def shadow_blob(s, cx, cy, rx, ry):
    s.ellipse(cx, cy, rx, ry, fill=s.rad([(0, '#000000', 0.35), (1, '#000000', 0)]))


def item_rocket():
    s = Svg(100, 100)
    shadow_blob(s, 54, 56, 40, 40)
    s.group("rotate(45 50 50)")
    body = "M50,10C61,19 65,32 64,46L62,70H38L36,46C35,32 39,19 50,10Z"
    fin_l = "M37,50L23,66V78L38,70Z"
    fin_r = "M63,50L77,66V78L62,70Z"
    flame = "M41,72H59C59,82 54,88 50,96C46,88 41,82 41,72Z"
    sticker(s, [('path', flame), ('path', fin_l), ('path', fin_r), ('path', body)])
    # flame
    s.path(flame, fill=s.lin([(0, '#FFF6A0'), (0.5, '#FFB020'), (1, '#FF5A1F')]))
    s.path("M45,72H55C55,79 52,83 50,88C48,83 45,79 45,72Z", fill='#FFFFFF', fill_opacity=0.8)
    # fins
    fin = s.lin([(0, '#FF6A5E'), (1, '#C81E3A')])
    s.path(fin_l, fill=fin)
    s.path(fin_r, fill=fin)
    # body and nose cone
    s.path(body, fill=s.lin([(0, '#FFFFFF'), (0.6, '#E8ECFA'), (1, '#AEB6D8')], 0, 0, 1, 0))
    s.path("M50,10C57,16 61,23 62.6,30H37.4C39,23 43,16 50,10Z",
           fill=s.lin([(0, '#FF7B6E'), (1, '#E02A45')], 0, 0, 1, 0))
    s.path("M38,64H62L62,70H38Z", fill='#7E88B8')
    # window
    s.circle(50, 45, 9.5, fill=OUTLINE)
    s.circle(50, 45, 7, fill=s.lin([(0, '#9FE4FF'), (1, '#2A7BEA')]))
    s.ellipse(47.5, 42.5, 3, 2, fill='#FFFFFF', fill_opacity=0.85)
    # side shine
    s.path("M43,22C40,30 39.5,40 40.5,52", fill='none', stroke='#FFFFFF', stroke_width=3,
           stroke_linecap='round', stroke_opacity=0.9)
    s.end()
    s.save("Items/1")


def item_clock():
    s = Svg(100, 100)
    shadow_blob(s, 51, 58, 42, 40)
    cx, cy, R = 50, 54, 31
    bell_l = "M16,34C14,22 24,12 36,15Z"
    bell_r = "M84,34C86,22 76,12 64,15Z"
    feet = "M30,80L24,90M70,80L76,90"
    sticker(s, [('stroke', (feet, 6)), ('path', bell_l), ('path', bell_r),
                ('path', "M44,14H56V22H44Z"), ('circle', (cx, cy, R))])
    s.path(feet, fill='none', stroke='#C9D0EA', stroke_width=6, stroke_linecap='round')
    bell = s.lin([(0, '#FFE27A'), (1, '#F29A00')])
    s.path(bell_l, fill=bell)
    s.path(bell_r, fill=bell)
    s.path("M44,14H56V22H44Z", fill='#F2B300')
    # case and face
    s.circle(cx, cy, R, fill=s.lin([(0, '#5FC2FF'), (1, '#1F5FD8')]))
    s.circle(cx, cy, R - 6, fill=s.lin([(0, '#FFFFFF'), (1, '#DCE6FF')]))
    for i in range(12):
        a = math.radians(i * 30)
        r0 = R - 10 if i % 3 == 0 else R - 8.5
        s.line(cx + r0 * math.cos(a), cy + r0 * math.sin(a), cx + (R - 7.5) * math.cos(a),
               cy + (R - 7.5) * math.sin(a), stroke='#2B3468',
               stroke_width=3 if i % 3 == 0 else 1.8, stroke_linecap='round')
    # hands
    s.path(f"M{cx},{cy}V{cy - 17}", stroke=OUTLINE, stroke_width=4.5, stroke_linecap='round')
    s.path(f"M{cx},{cy}L{cx + 12},{cy + 6}", stroke=OUTLINE, stroke_width=4.5,
           stroke_linecap='round')
    s.circle(cx, cy, 4, fill='#FF4D5E')
    # gloss on the glass
    s.path(gloss_path(cx - 17, cy - 22, 34, 14, 12, sag=6),
           fill=s.lin([(0, '#FFFFFF', 0.7), (1, '#FFFFFF', 0)]))
    s.ellipse(cx - 16, cy - 20, 4, 2.2, fill='#FFFFFF', fill_opacity=0.9,
              transform=f"rotate(-40 {cx - 16} {cy - 20})")
    s.save("Items/2")


def draw_bomb(s, cx, cy, R, spark=True, halo=True):
    """Round bomb with a cap, a curling fuse and a spark; fits about 2.3R x 2.6R."""
    k = R / 30.0
    cap = (f"M{n(cx + 9 * k)},{n(cy - 33 * k)}L{n(cx + 22 * k)},{n(cy - 24 * k)}"
           f"L{n(cx + 16 * k)},{n(cy - 15 * k)}L{n(cx + 3 * k)},{n(cy - 24 * k)}Z")
    fuse = (f"M{n(cx + 16 * k)},{n(cy - 29 * k)}C{n(cx + 22 * k)},{n(cy - 42 * k)} "
            f"{n(cx + 34 * k)},{n(cy - 40 * k)} {n(cx + 32 * k)},{n(cy - 48 * k)}")
    if halo:
        sticker(s, [('stroke', (fuse, 4 * k)), ('path', cap), ('circle', (cx, cy, R))],
                halo=11 * k, line=5.5 * k)
    s.path(fuse, fill='none', stroke='#E8C58A', stroke_width=4 * k, stroke_linecap='round')
    s.path(cap, fill=s.lin([(0, '#B8C0DC'), (1, '#5A6288')]))
    s.circle(cx, cy, R, fill=s.rad([(0, '#5C6488'), (0.55, '#2A2F4C'), (1, '#10121F')],
                                   cx=0.38, cy=0.32, r=0.75))
    s.path(arc_path(cx, cy, R - 6 * k, 200, 250), fill='none', stroke='#FFFFFF',
           stroke_width=4.5 * k, stroke_linecap='round', stroke_opacity=0.75)
    s.circle(cx - 13 * k, cy - 19 * k, 3 * k, fill='#FFFFFF', fill_opacity=0.95)
    if spark:
        sx, sy = cx + 32 * k, cy - 48 * k
        s.circle(sx, sy, 11 * k, fill=s.rad([(0, '#FFE76A', 0.9), (1, '#FF8A00', 0)]))
        s.path(sparkle_path(sx, sy, 11 * k, 0.22), fill='#FFB21E')
        s.path(sparkle_path(sx, sy, 7 * k, 0.25), fill='#FFF6C0',
               transform=f"rotate(45 {n(sx)} {n(sy)})")
        s.circle(sx, sy, 2.6 * k, fill='#FFFFFF')


def item_bomb():
    s = Svg(100, 100)
    shadow_blob(s, 48, 62, 40, 36)
    draw_bomb(s, 45, 60, 30)
    s.save("Items/3")


# ---- board -------------------------------------------------------------------

def grid():
    # The board panel in one piece (no seams), drawn at its size on screen. Its gaps are dark
    # enough that the empty slots stand out at about 1.6 : 1 or more.
    s = Svg(540, 540, ppu=63)
    s.rect(0, 0, 540, 540, 24, fill='#05071A', fill_opacity=0.96)
    s.rect(1.5, 1.5, 537, 537, 22.5, fill='none', stroke='#8A98F0', stroke_opacity=0.34,
           stroke_width=3)
    s.rect(5, 5, 530, 530, 19, fill='none', stroke='#000000', stroke_opacity=0.3, stroke_width=3)
    s.path("M28,3.5H512", stroke='#FFFFFF', stroke_opacity=0.16, stroke_width=2,
           stroke_linecap='round')
    s.save("Play/Grid/Panel")

    s = Svg(100, 100)
    s.rect(4, 4, 92, 92, 14, fill=s.lin([(0, '#283571'), (1, '#32428C')]))
    s.rect(4.5, 4.5, 91, 91, 13.5, fill='none', stroke='#5666C0', stroke_opacity=0.75,
           stroke_width=1)
    s.path("M16,7.5H84", stroke='#0A0F2A', stroke_opacity=0.55, stroke_width=2.5,
           stroke_linecap='round')
    s.save("Play/Grid/Slot")

    s = Svg(100, 100)
    soft_square(s, 100, 16, 1.6, 22, 1.0, 6, '#FFFFFF', 0.06)
    s.save("Play/Grid/Glow")


# ---- particles ----------------------------------------------------------------

def particles():
    # Smooth art: where a GPU scales it, the Bomb blast's flash and glow (a screen across) are
    # drawn from a small raster.
    s = Svg(32, 32, max_scale=4)
    s.circle(16, 16, 16, fill=s.rad([(0, '#FFFFFF'), (0.25, '#FFFFFF', 0.85), (1, '#FFFFFF', 0)]))
    s.save("Fx/Spark")

    s = Svg(24, 24)
    s.rect(2, 2, 20, 20, 5, fill=s.lin([(0, '#FFFFFF'), (1, '#BDBDBD')]))
    s.path(gloss_path(4.5, 4, 15, 6, 3, sag=2), fill='#FFFFFF', fill_opacity=0.7)
    s.save("Fx/Shard")

    s = Svg(32, 32)
    s.circle(16, 16, 9, fill=s.rad([(0, '#FFFFFF', 0.6), (1, '#FFFFFF', 0)]))
    s.path(sparkle_path(16, 16, 15.5, 0.2), fill='#FFFFFF')
    s.save("Fx/Star")

    s = Svg(64, 64, max_scale=2)
    puff = [(0, '#FFFFFF', 0.75), (0.55, '#F2F2F2', 0.45), (1, '#E6E6E6', 0)]
    for cx, cy, r in ((24, 36, 20), (40, 34, 20), (32, 24, 19), (32, 40, 22)):
        s.circle(cx, cy, r, fill=s.rad(puff))
    s.save("Fx/Smoke")

    s = Svg(32, 32)
    outer = "M16,1.5C21,9 27,14 27,21A11,11 0 0 1 5,21C5,14 11,9 16,1.5Z"
    inner = "M16,11C19,15 21.5,18 21.5,22A5.5,5.5 0 0 1 10.5,22C10.5,18 13,15 16,11Z"
    s.path(outer, fill=s.lin([(0, '#FFF2A8', 0.9), (1, '#FFD34A')]))
    s.path(inner, fill='#FFFFFF')
    s.save("Fx/Flame")

    s = Svg(128, 128)
    s.circle(64, 64, 57, fill='none', stroke='#FFFFFF', stroke_opacity=0.18, stroke_width=12)
    s.circle(64, 64, 57, fill='none', stroke='#FFFFFF', stroke_opacity=0.35, stroke_width=7)
    s.circle(64, 64, 57, fill='none', stroke='#FFFFFF', stroke_width=3.5)
    s.save("Fx/Ring")


# ---- background ---------------------------------------------------------------

def background():
    s = Svg(720, 1280, max_scale=1)
    s.rect(0, 0, 720, 1280, fill=s.lin([(0, '#131A3F'), (1, '#2B1D5E')]))
    # large faint discs and tilted block silhouettes, brightest near the top
    for cx, cy, r, op in ((640, 170, 250, 0.03), (60, 1130, 320, 0.03), (20, 540, 140, 0.025),
                          (700, 760, 110, 0.025)):
        s.circle(cx, cy, r, fill='#FFFFFF', fill_opacity=op / 2)
        s.circle(cx, cy, r * 0.94, fill='#FFFFFF', fill_opacity=op / 2)
    for x, y, size, a, op in ((560, 860, 160, 18, 0.04), (100, 250, 120, -14, 0.04),
                              (620, 1150, 96, 30, 0.04), (250, 1030, 76, -22, 0.035),
                              (470, 420, 64, 12, 0.035), (150, 700, 54, 40, 0.04),
                              (380, 80, 44, -30, 0.04)):
        s.rect(x - size / 2, y - size / 2, size, size, size * 0.2, fill='#FFFFFF',
               fill_opacity=op, transform=f"rotate({a} {x} {y})")
        s.rect(x - size / 2 + size * 0.14, y - size / 2 + size * 0.12, size * 0.72, size * 0.7,
               size * 0.12, fill='#FFFFFF', fill_opacity=op * 0.6,
               transform=f"rotate({a} {x} {y})")
    for x, y, r in ((120, 130, 2.5), (600, 380, 2), (300, 80, 1.5), (660, 640, 2),
                    (80, 900, 2), (420, 1200, 2.5), (520, 1010, 1.5), (200, 440, 1.5)):
        s.circle(x, y, r, fill='#FFFFFF', fill_opacity=0.25)
    s.save("Ui/Background")


# ---- round icon buttons ---------------------------------------------------------

TONES = {
    # ring top, ring bottom, face top, face bottom, depth, symbol shadow
    'blue': ('#A6ECFF', '#1E62D8', '#5CCFFF', '#2A72EA', '#163E9E', '#0E3080'),
    'gold': ('#FFF3A6', '#E2780A', '#FFD84E', '#FF9A1C', '#A8500A', '#9A4A00'),
    'red': ('#FFB6B0', '#B81C34', '#FF7474', '#E8304A', '#86122A', '#7A0E22'),
}

SYM = 0.56            # symbol scale: symbols are authored in a 100 x 100 box
BCX, BCY = 60, 57     # button face centre
FACE_R = 45


def sym_pause(fg, cut):
    return [f'<rect x="29" y="24" width="15" height="52" rx="5.5" fill="{fg}"/>',
            f'<rect x="56" y="24" width="15" height="52" rx="5.5" fill="{fg}"/>']


def sym_play(fg, cut):
    return [f'<polygon points="37,25 37,75 80,50" fill="{fg}" stroke="{fg}" stroke-width="10" '
            f'stroke-linejoin="round"/>']


def sym_home(fg, cut):
    return [f'<path d="M50,20L82,47H74V78H58V60H42V78H26V47H18Z" fill="{fg}" stroke="{fg}" '
            f'stroke-width="7" stroke-linejoin="round"/>']


def sym_replay(fg, cut):
    return [f'<path d="{arc_path(50, 53, 25, -35, 265)}" fill="none" stroke="{fg}" '
            f'stroke-width="12" stroke-linecap="round"/>',
            f'<polygon points="47,13 47,43 67,28" fill="{fg}" stroke="{fg}" stroke-width="5" '
            f'stroke-linejoin="round"/>']


def sym_music(fg, cut):
    return [f'<ellipse cx="34" cy="71" rx="11" ry="8.5" transform="rotate(-20 34 71)" fill="{fg}"/>',
            f'<ellipse cx="68" cy="63" rx="11" ry="8.5" transform="rotate(-20 68 63)" fill="{fg}"/>',
            f'<path d="M43,70V30M77,62V22" stroke="{fg}" stroke-width="7" stroke-linecap="round"/>',
            f'<path d="M43,30L77,20V32L43,42Z" fill="{fg}" stroke="{fg}" stroke-width="5" '
            f'stroke-linejoin="round"/>']


def sym_sound(fg, cut):
    return [f'<path d="M20,40H34L52,24V76L34,60H20Z" fill="{fg}" stroke="{fg}" stroke-width="6" '
            f'stroke-linejoin="round"/>',
            f'<path d="{arc_path(54, 50, 13, -42, 42)}" fill="none" stroke="{fg}" stroke-width="7" '
            f'stroke-linecap="round"/>',
            f'<path d="{arc_path(54, 50, 26, -45, 45)}" fill="none" stroke="{fg}" stroke-width="7" '
            f'stroke-linecap="round"/>']


def gear_path(cx, cy, R, r, teeth, hole):
    p = []
    step = 360 / teeth
    for i in range(teeth):
        a = i * step
        for da, rad in ((-step * 0.5, r), (-step * 0.2, r), (-step * 0.13, R), (step * 0.13, R),
                        (step * 0.2, r)):
            t = math.radians(a + da)
            p.append((cx + rad * math.cos(t), cy + rad * math.sin(t)))
    d = 'M' + 'L'.join(f"{n(x)},{n(y)}" for x, y in p) + 'Z'
    return d + circle_path(cx, cy, hole)


def sym_settings(fg, cut):
    return [f'<path d="{gear_path(50, 50, 36, 26, 8, 11)}" fill="{fg}" fill-rule="evenodd" '
            f'stroke="{fg}" stroke-width="4" stroke-linejoin="round"/>']


def sym_share(fg, cut):
    return [f'<path d="M68,28L32,50L68,72" fill="none" stroke="{fg}" stroke-width="7"/>',
            f'<circle cx="68" cy="27" r="11.5" fill="{fg}"/>',
            f'<circle cx="31" cy="50" r="11.5" fill="{fg}"/>',
            f'<circle cx="68" cy="73" r="11.5" fill="{fg}"/>']


def sym_rate(fg, cut):
    return [f'<polygon points="{pts(star_points(50, 53, 36, 15.5))}" fill="{fg}" stroke="{fg}" '
            f'stroke-width="7" stroke-linejoin="round"/>']


def sym_close(fg, cut):
    return [f'<path d="M30,30L70,70M70,30L30,70" stroke="{fg}" stroke-width="14" '
            f'stroke-linecap="round"/>']


def sym_video(fg, cut):
    out = [f'<rect x="14" y="24" width="72" height="52" rx="12" fill="{fg}"/>']
    if cut:
        out.append(f'<polygon points="42,38 42,62 61,50" fill="{cut}" stroke="{cut}" '
                   f'stroke-width="5" stroke-linejoin="round"/>')
    return out


def sym_privacy(fg, cut):
    out = [f'<path d="M50,14C60,21 70,24 80,24V48C80,67 68,79 50,87C32,79 20,67 20,48V24'
           f'C30,24 40,21 50,14Z" fill="{fg}" stroke="{fg}" stroke-width="4" '
           f'stroke-linejoin="round"/>']
    if cut:
        out.append(f'<path d="M36,51L46,61L65,40" fill="none" stroke="{cut}" stroke-width="8.5" '
                   f'stroke-linecap="round" stroke-linejoin="round"/>')
    return out


def sym_quit(fg, cut):
    return [f'<path d="{arc_path(50, 54, 27, -55, 235)}" fill="none" stroke="{fg}" '
            f'stroke-width="11" stroke-linecap="round"/>',
            f'<path d="M50,18V50" stroke="{fg}" stroke-width="11" stroke-linecap="round"/>']


def sym_calendar(fg, cut):
    out = [f'<rect x="18" y="24" width="64" height="58" rx="10" fill="{fg}"/>',
           f'<path d="M34,14V30M66,14V30" stroke="{fg}" stroke-width="10" stroke-linecap="round"/>']
    if cut:
        out.append(f'<rect x="26" y="40" width="48" height="34" rx="4" fill="{cut}"/>')
        for i in range(6):
            x, y = 33 + (i % 3) * 17, 48 + (i // 3) * 17
            out.append(f'<rect x="{x - 4.5}" y="{y - 4.5}" width="9" height="9" rx="2" fill="{fg}"/>')
    return out


def sym_prev(fg, cut):
    return [f'<path d="M60,24L34,50L60,76" fill="none" stroke="{fg}" stroke-width="14" '
            f'stroke-linecap="round" stroke-linejoin="round"/>']


def sym_next(fg, cut):
    return [f'<path d="M40,24L66,50L40,76" fill="none" stroke="{fg}" stroke-width="14" '
            f'stroke-linecap="round" stroke-linejoin="round"/>']


def button(name, symbol, tone='blue', slash=False):
    ring_t, ring_b, face_t, face_b, depth, shade = TONES[tone]
    s = Svg(120, 120)
    # soft shadow under the button
    s.circle(60, 64, 57, fill='#000000', fill_opacity=0.12)
    s.circle(60, 63, 55, fill='#000000', fill_opacity=0.16)
    # depth rim, bevel ring and face
    s.circle(60, 61, 53, fill=depth)
    s.circle(60, 57, 53, fill=s.lin([(0, ring_t), (0.5, mix(ring_t, ring_b, 0.55)), (1, ring_b)]))
    face_y0, face_y1 = BCY - FACE_R, BCY + FACE_R
    s.circle(BCX, BCY, FACE_R, fill=s.lin([(0, face_t), (1, face_b)]))
    # symbol: shadow first, then white
    to_local = lambda y: (y - BCY) / SYM + 50
    cut = s.lin([(0, face_t), (1, face_b)], 0, to_local(face_y0), 0, to_local(face_y1), user=True)
    s.group(f"translate({BCX} {BCY + 3.5}) scale({SYM}) translate(-50 -50)", opacity=0.45)
    for el in symbol(shade, None):
        s.add(el)
    if slash:
        s.add(f'<path d="M22,20L78,80" stroke="{shade}" stroke-width="11" stroke-linecap="round"/>')
    s.end()
    s.group(f"translate({BCX} {BCY}) scale({SYM}) translate(-50 -50)")
    for el in symbol('#FFFFFF', cut):
        s.add(el)
    if slash:
        s.add(f'<path d="M22,20L78,80" stroke="{cut}" stroke-width="23" stroke-linecap="round"/>')
        s.add(f'<path d="M22,20L78,80" stroke="#FFFFFF" stroke-width="11" stroke-linecap="round"/>')
    s.end()
    # gloss cap and rim light
    s.path(f"M{BCX - 36},{BCY - 14}C{BCX - 33},{BCY - 36} {BCX + 33},{BCY - 36} {BCX + 36},"
           f"{BCY - 14}C{BCX + 20},{BCY - 20} {BCX - 20},{BCY - 20} {BCX - 36},{BCY - 14}Z",
           fill=s.lin([(0, '#FFFFFF', 0.55), (1, '#FFFFFF', 0.08)]))
    s.circle(60, 57, 52, fill='none', stroke='#FFFFFF', stroke_opacity=0.35, stroke_width=1.5)
    s.save(f"Ui/Button/{name}")


def buttons():
    table = [
        ('Pause', sym_pause, 'blue', False), ('Home', sym_home, 'blue', False),
        ('Replay', sym_replay, 'gold', False), ('Music', sym_music, 'blue', False),
        ('MusicOff', sym_music, 'blue', True), ('Sound', sym_sound, 'blue', False),
        ('SoundOff', sym_sound, 'blue', True), ('Settings', sym_settings, 'blue', False),
        ('Share', sym_share, 'blue', False), ('Rate', sym_rate, 'gold', False),
        ('Close', sym_close, 'red', False), ('Video', sym_video, 'gold', False),
        ('Play', sym_play, 'gold', False), ('Privacy', sym_privacy, 'blue', False),
        ('Quit', sym_quit, 'red', False), ('Calendar', sym_calendar, 'blue', False),
        ('Prev', sym_prev, 'blue', False), ('Next', sym_next, 'blue', False),
    ]
    for name, sym, tone, slash in table:
        button(name, sym, tone, slash)


if __name__ == '__main__':
    blocks()
    greyed_block()
    lift_marks()
    line_glows()
    item_rocket()
    item_clock()
    item_bomb()
    grid()
    particles()
    background()
    buttons()
    import ui_art
    ui_art.main()
    import timebar_art
    timebar_art.main()
    import access_art
    access_art.main()
    import stats_art
    stats_art.main()
