#!/usr/bin/python3
# Builds the lettered art -- the "Tilora" logo (Ui/Logo) and the five combo
# banners (Cool text/1..5) -- as plain SVG paths, because the renderer has no
# <text>. Glyph outlines come from Comfortaa Bold (Debian fonts-comfortaa) via
# fontTools (python3-fonttools); each word is fitted into its canvas, then
# drawn as layers: soft offset shadow, thick dark outline, a white or darker
# rim, a depth copy and the gradient face whose hard mid stop gives the gloss,
# plus sparkles and small glossy blocks. Run it with /usr/bin/python3 after a
# change; the SVGs are committed and the build never runs this.
import math
import os
import sys

from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.ttLib import TTFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svglib import Svg, n, sparkle_path, mix
from make_art import draw_block

FONT = '/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf'


class PathPen(BasePen):
    """Glyph outline to SVG path data, mapped by (x, y) -> (ox + x*k, oy - y*k).
    Coordinates snap to 0.1 px and are written relative to the previous point,
    which keeps the files small without drift."""

    def __init__(self, glyphset, k, ox, oy):
        super().__init__(glyphset)
        self.k, self.ox, self.oy = k, ox, oy
        self.d = []
        self.cur = (0, 0)
        self.start = (0, 0)

    def _snap(self, pt):
        return (round((self.ox + pt[0] * self.k) * 10), round((self.oy - pt[1] * self.k) * 10))

    def _rel(self, *qs):
        out = []
        for q in qs:
            out.append(f"{n((q[0] - self.cur[0]) / 10)},{n((q[1] - self.cur[1]) / 10)}")
        return ' '.join(out).replace(',-', '-').replace(' -', '-')

    def _moveTo(self, pt):
        q = self._snap(pt)
        self.d.append(f"M{n(q[0] / 10)},{n(q[1] / 10)}")
        self.cur = self.start = q

    def _lineTo(self, pt):
        q = self._snap(pt)
        if q[0] == self.cur[0]:
            self.d.append('v' + n((q[1] - self.cur[1]) / 10))
        elif q[1] == self.cur[1]:
            self.d.append('h' + n((q[0] - self.cur[0]) / 10))
        else:
            self.d.append('l' + self._rel(q))
        self.cur = q

    def _qCurveToOne(self, p1, p2):
        q1, q2 = self._snap(p1), self._snap(p2)
        self.d.append('q' + self._rel(q1, q2))
        self.cur = q2

    def _curveToOne(self, p1, p2, p3):
        q1, q2, q3 = self._snap(p1), self._snap(p2), self._snap(p3)
        self.d.append('c' + self._rel(q1, q2, q3))
        self.cur = q3

    def _closePath(self):
        self.d.append('z')
        self.cur = self.start

    def text(self):
        return ''.join(self.d)


class Word:
    """A word laid out in font units: glyph names, pen x, and the ink bounds."""

    def __init__(self, text, tracking=0):
        self.font = TTFont(FONT)
        self.gs = self.font.getGlyphSet()
        cmap = self.font.getBestCmap()
        self.glyphs = []
        x = 0
        xmin = ymin = 1e9
        xmax = ymax = -1e9
        for ch in text:
            g = cmap[ord(ch)]
            b = BoundsPen(self.gs)
            self.gs[g].draw(b)
            if b.bounds:
                xmin, ymin = min(xmin, x + b.bounds[0]), min(ymin, b.bounds[1])
                xmax, ymax = max(xmax, x + b.bounds[2]), max(ymax, b.bounds[3])
            self.glyphs.append((ch, g, x))
            x += self.font['hmtx'][g][0] + tracking
        self.bounds = (xmin, ymin, xmax, ymax)

    def fit(self, box_w, box_h, cx, cy, angle=0):
        """Scale and origin so the ink, rotated by angle, fits box_w x box_h centred at cx, cy."""
        xmin, ymin, xmax, ymax = self.bounds
        w, h = xmax - xmin, ymax - ymin
        a = math.radians(abs(angle))
        rw, rh = w * math.cos(a) + h * math.sin(a), w * math.sin(a) + h * math.cos(a)
        k = min(box_w / rw, box_h / rh)
        ox = cx - (xmin + w / 2) * k
        oy = cy + (ymin + h / 2) * k
        return k, ox, oy

    def letters(self, k, ox, oy, skip_dot=None):
        """Per letter: (char, path data, top y, bottom y); skip_dot drops that letter's dot
        contour and reports its centre instead."""
        out, dot = [], None
        for ch, g, x in self.glyphs:
            rec = DecomposingRecordingPen(self.gs)
            self.gs[g].draw(rec)
            contours, cur = [], []
            for op, args in rec.value:
                cur.append((op, args))
                if op in ('closePath', 'endPath'):
                    contours.append(cur)
                    cur = []
            pen = PathPen(self.gs, k, ox + x * k, oy)
            for c in contours:
                ys = [p[1] for _, args in c for p in args]
                xs = [p[0] for _, args in c for p in args]
                if ch == skip_dot and ys and min(ys) > 600:
                    dot = (ox + (x + (min(xs) + max(xs)) / 2) * k, oy - (min(ys) + max(ys)) / 2 * k,
                           (max(xs) - min(xs)) * k)
                    continue
                for op, args in c:
                    getattr(pen, op)(*args)
            b = BoundsPen(self.gs)
            self.gs[g].draw(b)
            top = oy - (b.bounds[3] if b.bounds else 0) * k
            out.append((ch, pen.text(), top, oy))
        return out, dot


def stroke_fill(s, d, paint, width, **kw):
    s.path(d, fill=paint, stroke=paint, stroke_width=width, stroke_linejoin='round', **kw)


def gloss_gradient(s, top, bottom, light, base, dark):
    """Vertical face gradient in user space with a hard step at the middle (the gloss line)."""
    return s.lin([(0, light), (0.46, mix(light, base, 0.55)), (0.5, base), (1, dark)],
                 0, top, 0, bottom, user=True)


# ---- combo banners --------------------------------------------------------------

BANNERS = [
    # word, light, base, dark, outline
    ('Cool!', '#E2FCFF', '#3FD6FF', '#1470E6', '#0A2466'),
    ('Great!', '#F2FFD0', '#7BE83A', '#16A036', '#0A4418'),
    ('Amazing!', '#FFF3B8', '#FFA63A', '#FF501E', '#661A06'),
    ('Perfect!', '#FFE4F6', '#FF70CC', '#D41A88', '#560840'),
    ('Excellent!', '#FFFCD2', '#FFD84A', '#FF9210', '#663400'),
]


def banner(index, word, light, base, dark, outline):
    W, H = 560, 200
    s = Svg(W, H)
    angle = -5
    wd = Word(word, tracking=10)
    k, ox, oy = wd.fit(476, 118, W / 2, H / 2 - 2, angle)
    letters, _ = wd.letters(k, ox, oy)
    d = ''.join(p for _, p, _, _ in letters)
    top = min(t for _, _, t, _ in letters)
    base_y = oy
    s.group(f"rotate({angle} {W // 2} {H // 2})")
    s.group("translate(3 9)")
    stroke_fill(s, d, '#120830', 30, fill_opacity=0.45, stroke_opacity=0.45)
    s.end()
    stroke_fill(s, d, outline, 28)
    stroke_fill(s, d, '#FFFFFF', 13)
    face = gloss_gradient(s, top, base_y, light, base, dark)
    stroke_fill(s, d, face, 3)
    # sparkles just outside the word's corners
    xmin, xmax = ox + wd.bounds[0] * k, ox + wd.bounds[2] * k
    bottom = oy - wd.bounds[1] * k
    spots = [(xmin - 12, top - 4, 13), (xmax + 8, top - 10, 16), (xmax - 26, bottom + 18, 10),
             (xmin + 34, bottom + 16, 8), ((xmin + xmax) / 2 + 40, top - 14, 7)]
    for x, y, r in spots[: 3 + index % 3]:
        x, y = min(max(x, r + 2), W - r - 2), min(max(y, r + 2), H - r - 2)
        s.circle(x, y, r * 0.9, fill=s.rad([(0, '#FFFFFF', 0.55), (1, '#FFFFFF', 0)]))
        s.path(sparkle_path(x, y, r, 0.18), fill='#FFFFFF')
    s.end()
    s.save(f"Cool text/{index + 1}")


# ---- logo ---------------------------------------------------------------------

# The logo keeps the bright first palette of the blocks (light, base, dark, edge).
BLOCKS = [
    ('#FFFDB0', '#FFF11C', '#F2B800', '#B87800'),   # yellow
    ('#CCFFAA', '#50F520', '#26B80C', '#137A08'),   # green
    ('#FFDDFF', '#F980FF', '#C84FDC', '#8A2AA6'),   # purple
    ('#C6E6FF', '#4CA6FF', '#2368DC', '#1540A0'),   # blue
    ('#FFBADB', '#FF3496', '#D0106A', '#900848'),   # magenta
    ('#FFBCA8', '#FF4125', '#D41E10', '#920C08'),   # red
]
LOGO_COLOURS = [5, 0, 1, 3, 2, 4]  # T red, i yellow, l green, o blue, r purple, a magenta


def logo():
    W, H = 520, 220
    s = Svg(W, H)
    wd = Word('Tilora', tracking=30)
    k, ox, oy = wd.fit(420, 140, W / 2, H / 2 + 2)
    letters, dot = wd.letters(k, ox, oy, skip_dot='i')
    depth, face_w = 8, 13
    all_d = ''.join(p for _, p, _, _ in letters)
    top = min(t for _, _, t, _ in letters)
    bx, by, bw = dot
    bsize = bw * 1.25
    bx0, by0 = bx - bsize / 2, by - bsize / 2 - 6

    def dot_block(pad, fill, dy=0):
        s.rect(bx0 - pad, by0 - pad + dy, bsize + 2 * pad, bsize + 2 * pad, bsize * 0.22 + pad,
               fill=fill, transform=f"rotate(12 {n(bx)} {n(by)})")

    # soft shadow, dark outline and a white rim, each covering the face and its depth copy
    s.group(f"translate(5 {depth + 8})", opacity=0.45)
    stroke_fill(s, all_d, '#05030F', face_w + 30)
    dot_block(15, '#05030F')
    s.end()
    for dy in (depth, 0):
        stroke_fill(s, all_d, '#1B1240', face_w + 26, transform=f"translate(0 {dy})")
        dot_block(13, '#1B1240', dy)
    for dy in (depth, 0):
        stroke_fill(s, all_d, '#FFFFFF', face_w + 10, transform=f"translate(0 {dy})")
        dot_block(5, '#FFFFFF', dy)
    for (ch, d, t, b), ci in zip(letters, LOGO_COLOURS):
        light, base, dark, edge = BLOCKS[ci]
        stroke_fill(s, d, edge, face_w, transform=f"translate(0 {depth})")
        stroke_fill(s, d, gloss_gradient(s, top - face_w / 2, oy + face_w / 2, light, base, dark),
                    face_w)
    # the i's dot is a little glossy block
    s.group(f"rotate(12 {n(bx)} {n(by)})")
    draw_block(s, bx0, by0, bsize, BLOCKS[0])
    s.end()
    # decorative blocks and sparkles
    for x, y, size, a, ci in ((34, 40, 40, -16, 3), (492, 184, 34, 14, 1), (494, 48, 24, 22, 4)):
        s.group(f"rotate({a} {x} {y})")
        s.rect(x - size / 2 - 5, y - size / 2 - 5, size + 10, size + 12, size * 0.3, fill='#1B1240')
        draw_block(s, x - size / 2, y - size / 2, size, BLOCKS[ci])
        s.end()
    for x, y, r in ((110, 22, 11), (430, 18, 9), (40, 186, 8)):
        s.circle(x, y, r, fill=s.rad([(0, '#FFFFFF', 0.5), (1, '#FFFFFF', 0)]))
        s.path(sparkle_path(x, y, r, 0.18), fill='#FFFFFF')
    s.save("Ui/Logo")


if __name__ == '__main__':
    for i, b in enumerate(BANNERS):
        banner(i, *b)
    logo()
