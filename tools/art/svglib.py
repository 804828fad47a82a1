# Small helpers shared by the art generators: an SVG document builder that
# collects gradients in <defs>, writes numbers with one decimal, and spells
# every style as a presentation attribute (the renderer reads no CSS and no
# <use>/filters/clip-paths, so everything here sticks to plain shapes,
# paths, groups, transforms and linear/radial gradients).
import math
import os

RESOURCES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                          '..', '..', 'assets', 'Resources'))


def n(v):
    """A number with at most one decimal, no trailing zeros."""
    s = f"{v:.1f}"
    if s.endswith('.0'):
        s = s[:-2]
    return '0' if s == '-0' else s


def n3(v):
    """Opacities and gradient offsets keep three decimals."""
    s = f"{v:.3f}".rstrip('0').rstrip('.')
    return s if s not in ('', '-0') else '0'


def pct(v):
    return n(v * 100) + '%'


def pts(points):
    return ' '.join(f"{n(x)},{n(y)}" for x, y in points)


def attrs(kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip('_').replace('_', '-')
        if isinstance(v, float):
            v = n3(v) if k.endswith('opacity') else n(v)
        out.append(f'{k}="{v}"')
    return (' ' + ' '.join(out)) if out else ''


class Svg:
    def __init__(self, w, h, prefix='g', ppu=None, max_scale=None):
        self.w, self.h = w, h
        self.ppu = ppu  # pixels per world unit, when not the default 100
        # smooth art (glows, gradients): rasterised at most at this many times its size where a
        # GPU scales it up
        self.max_scale = max_scale
        self.defs = []
        self.body = []
        self.count = 0
        self.prefix = prefix

    def _id(self):
        self.count += 1
        return f"{self.prefix}{self.count}"

    @staticmethod
    def _stops(stops):
        out = []
        for st in stops:
            off, col = st[0], st[1]
            op = st[2] if len(st) > 2 else 1
            o = f' stop-opacity="{n3(op)}"' if op != 1 else ''
            out.append(f'<stop offset="{n3(off)}" stop-color="{col}"{o}/>')
        return ''.join(out)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        gid = self._id()
        u = ' gradientUnits="userSpaceOnUse"' if user else ''
        c = (lambda v: n(v)) if user else pct
        self.defs.append(f'<linearGradient id="{gid}" x1="{c(x1)}" y1="{c(y1)}" x2="{c(x2)}" '
                         f'y2="{c(y2)}"{u}>{self._stops(stops)}</linearGradient>')
        return f"url(#{gid})"

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
        gid = self._id()
        u = ' gradientUnits="userSpaceOnUse"' if user else ''
        # bounding-box coordinates go out as percentages: the renderer misreads plain
        # fractions on radial gradients
        c = (lambda v: n(v)) if user else pct
        f = ''
        if fx is not None:
            f = f' fx="{c(fx)}" fy="{c(fy)}"'
        self.defs.append(f'<radialGradient id="{gid}" cx="{c(cx)}" cy="{c(cy)}" r="{c(r)}"{f}{u}>'
                         f'{self._stops(stops)}</radialGradient>')
        return f"url(#{gid})"

    def add(self, s):
        self.body.append(s)

    def rect(self, x, y, w, h, r=0, **kw):
        rr = f' rx="{n(r)}"' if r else ''
        self.add(f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}"{rr}{attrs(kw)}/>')

    def circle(self, cx, cy, r, **kw):
        self.add(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}"{attrs(kw)}/>')

    def ellipse(self, cx, cy, rx, ry, **kw):
        self.add(f'<ellipse cx="{n(cx)}" cy="{n(cy)}" rx="{n(rx)}" ry="{n(ry)}"{attrs(kw)}/>')

    def path(self, d, **kw):
        self.add(f'<path d="{d}"{attrs(kw)}/>')

    def poly(self, points, **kw):
        self.add(f'<polygon points="{pts(points)}"{attrs(kw)}/>')

    def line(self, x1, y1, x2, y2, **kw):
        self.add(f'<line x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}"{attrs(kw)}/>')

    def group(self, transform=None, **kw):
        t = f' transform="{transform}"' if transform else ''
        self.add(f'<g{t}{attrs(kw)}>')

    def end(self):
        self.add('</g>')

    def text(self):
        d = f"<defs>{''.join(self.defs)}</defs>" if self.defs else ''
        ppu = f' data-ppu="{self.ppu}"' if self.ppu else ''
        ppu += f' data-max-scale="{self.max_scale}"' if self.max_scale else ''
        return (f'<svg xmlns="http://www.w3.org/2000/svg"{ppu} width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">{d}\n' + '\n'.join(self.body) + '\n</svg>\n')

    def save(self, resource_path):
        out = os.path.join(RESOURCES, resource_path + '.svg')
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, 'w') as f:
            f.write(self.text())
        return out


# ---- geometry ---------------------------------------------------------------

def rrect_path(x, y, w, h, r):
    """Rounded rectangle as a path (for shapes that need it as path data)."""
    return (f"M{n(x + r)},{n(y)}H{n(x + w - r)}Q{n(x + w)},{n(y)} {n(x + w)},{n(y + r)}"
            f"V{n(y + h - r)}Q{n(x + w)},{n(y + h)} {n(x + w - r)},{n(y + h)}H{n(x + r)}"
            f"Q{n(x)},{n(y + h)} {n(x)},{n(y + h - r)}V{n(y + r)}Q{n(x)},{n(y)} {n(x + r)},{n(y)}Z")


def gloss_path(x, y, w, h, r, sag=0.0):
    """Top-rounded highlight cap: rounded top corners, bottom edge bowing by sag."""
    return (f"M{n(x)},{n(y + h)}V{n(y + r)}Q{n(x)},{n(y)} {n(x + r)},{n(y)}H{n(x + w - r)}"
            f"Q{n(x + w)},{n(y)} {n(x + w)},{n(y + r)}V{n(y + h)}"
            f"Q{n(x + w / 2)},{n(y + h + sag)} {n(x)},{n(y + h)}Z")


def star_points(cx, cy, R, r, k=5, rot=-90):
    out = []
    for i in range(2 * k):
        a = math.radians(rot + i * 180 / k)
        rad = R if i % 2 == 0 else r
        out.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    return out


def sparkle_path(cx, cy, R, waist=0.18):
    """Four-point sparkle with concave sides."""
    w = R * waist
    return (f"M{n(cx)},{n(cy - R)}Q{n(cx + w)},{n(cy - w)} {n(cx + R)},{n(cy)}"
            f"Q{n(cx + w)},{n(cy + w)} {n(cx)},{n(cy + R)}Q{n(cx - w)},{n(cy + w)} {n(cx - R)},{n(cy)}"
            f"Q{n(cx - w)},{n(cy - w)} {n(cx)},{n(cy - R)}Z")


def arc_path(cx, cy, r, a0, a1):
    """Circular arc from angle a0 to a1 (degrees, screen orientation, clockwise if a1 > a0)."""
    x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
    x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
    large = 1 if abs(a1 - a0) > 180 else 0
    sweep = 1 if a1 > a0 else 0
    return f"M{n(x0)},{n(y0)}A{n(r)},{n(r)} 0 {large} {sweep} {n(x1)},{n(y1)}"


def circle_path(cx, cy, r):
    return (f"M{n(cx + r)},{n(cy)}A{n(r)},{n(r)} 0 1 0 {n(cx - r)},{n(cy)}"
            f"A{n(r)},{n(r)} 0 1 0 {n(cx + r)},{n(cy)}Z")


def soft_square(s, size, layers, step, radius, radius_step, radius_min, fill, opacity):
    """Stacked translucent rounded squares, each `step` further in: a soft edge that fades
    outward (glows, shadows)."""
    for i in range(layers):
        inset = i * step
        s.rect(inset, inset, size - 2 * inset, size - 2 * inset,
               max(radius_min, radius - i * radius_step), fill=fill, fill_opacity=opacity)


def mix(c1, c2, t):
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return '#' + ''.join(f"{round(a[i] + (b[i] - a[i]) * t):02X}" for i in range(3))
