#!/usr/bin/python3
# Art for playing without colour and for the desktop: the six blocks with a shape stamped on
# each (the "Symbols" switch), that switch's icons, and the program's icon. The blocks are the
# ordinary ones from make_art.py with the shape on top, so they follow any change of colour.
# make_art.py runs this last; it can also run alone.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svglib import Svg, attrs, n, pts, star_points
import make_art

# One shape per palette colour, in palette order, all different in outline so that they tell
# the colours apart at cell size with no colour at all: circle, triangle, diamond, square, plus
# and star.


def glyph(shape, cx, cy, r, **kw):
    """A solid shape of radius about r centred at (cx, cy)."""
    if shape == 'circle':
        return f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r * 0.86)}"{attrs(kw)}/>'
    if shape == 'triangle':
        p = [(cx, cy - r * 1.02), (cx + r * 1.0, cy + r * 0.78), (cx - r * 1.0, cy + r * 0.78)]
        return f'<polygon points="{pts(p)}" stroke-linejoin="round"{attrs(kw)}/>'
    if shape == 'diamond':
        p = [(cx, cy - r * 1.08), (cx + r * 0.8, cy), (cx, cy + r * 1.08), (cx - r * 0.8, cy)]
        return f'<polygon points="{pts(p)}"{attrs(kw)}/>'
    if shape == 'square':
        s = r * 1.5
        return f'<rect x="{n(cx - s / 2)}" y="{n(cy - s / 2)}" width="{n(s)}" height="{n(s)}" rx="{n(r * 0.18)}"{attrs(kw)}/>'
    if shape == 'plus':
        a, b = r * 0.36, r * 1.0
        d = (f"M{n(cx - a)},{n(cy - b)}H{n(cx + a)}V{n(cy - a)}H{n(cx + b)}V{n(cy + a)}H{n(cx + a)}"
             f"V{n(cy + b)}H{n(cx - a)}V{n(cy + a)}H{n(cx - b)}V{n(cy - a)}H{n(cx - a)}Z")
        return f'<path d="{d}"{attrs(kw)}/>'
    if shape == 'star':
        return f'<polygon points="{pts(star_points(cx, cy, r * 1.1, r * 0.5))}"{attrs(kw)}/>'
    raise ValueError(shape)


SHAPES = ['circle', 'triangle', 'diamond', 'square', 'plus', 'star']


def luminance(colour):
    """Relative luminance of #RRGGBB, 0 (black) to 1 (white)."""
    def lin(v):
        v /= 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


DARK, LIGHT = make_art.OUTLINE, '#FFFFFF'


def symbol_blocks():
    for i, colours in enumerate(make_art.BLOCKS):
        s = Svg(100, 100, prefix='b')
        make_art.draw_block(s, 0, 0, 100, colours)
        cx, cy, r = 50, 48, 21
        # Solid, in whichever of dark and white stands out more from the block's face (dark on
        # the light colours, white on the deep ones: well over 3 : 1 either way), ringed in the
        # other tone, over a soft lip of that tone below.
        face = colours[1]
        ink = DARK if contrast(DARK, face) >= contrast(LIGHT, face) else LIGHT
        rim = LIGHT if ink == DARK else DARK
        s.add(glyph(SHAPES[i], cx, cy + 2.2, r, fill=rim, fill_opacity=0.45))
        s.add(glyph(SHAPES[i], cx, cy, r, fill=ink, stroke=rim, stroke_width=2.5, stroke_opacity=0.55))
        s.save(f"ColorSymbol/{i + 1}")


def switch_icon(off):
    """The Symbols switch: four shapes in a square, white on the round button (slashed when off)."""
    s = Svg(120, 120, prefix='s')
    spots = [('circle', 42, 42), ('triangle', 78, 43), ('square', 42, 78), ('star', 78, 78)]
    for dy, fill, op in ((3.5, '#0A1030', 0.35), (0, '#FFFFFF', 1.0)):
        s.group(f"translate(0 {dy})", opacity=op)
        for shape, x, y in spots:
            s.add(glyph(shape, x, y, 12.5, fill=fill))
        if off:
            s.add(f'<path d="M30,28L90,92" stroke="{fill}" stroke-width="9" stroke-linecap="round"/>')
        s.end()
    s.save("Home/IconSymbolsOff" if off else "Home/IconSymbols")


def app_icon():
    """The program's icon: four glossy blocks on the game's navy tile."""
    s = Svg(256, 256, prefix='a')
    s.rect(8, 8, 240, 240, 52, fill=s.lin([(0, '#1E2866'), (1, '#2B1D5E')]))
    s.rect(9.5, 9.5, 237, 237, 50.5, fill='none', stroke='#8E9CF0', stroke_opacity=0.35, stroke_width=3)
    for (x, y), c in zip(((34, 34), (130, 34), (34, 130), (130, 130)), (0, 1, 4, 3)):
        make_art.draw_block(s, x, y, 92, make_art.BLOCKS[c])
    s.save("Ui/AppIcon")


def main():
    symbol_blocks()
    switch_icon(False)
    switch_icon(True)
    app_icon()


if __name__ == '__main__':
    main()
