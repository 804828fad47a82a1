#!/usr/bin/python3
# Art of the statistics popup: the home screen's round statistics button, the mode tabs (chosen
# and not), the wells the figures sit in (and the Daily tab's strip of three), the chart's panel
# (full and the Daily tab's shorter one), its bars (ordinary and best) and the best score's dashed
# line. Same light as make_art.py (which runs this): light from the top,
# gloss on the upper half, darker rims below. Run it with /usr/bin/python3; its output is
# committed.
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from svglib import Svg
import make_art
import ui_art


def sym_stats(fg, cut):
    """Three bars rising on a base line."""
    return [f'<rect x="20" y="52" width="16" height="26" rx="4" fill="{fg}"/>',
            f'<rect x="42" y="36" width="16" height="42" rx="4" fill="{fg}"/>',
            f'<rect x="64" y="20" width="16" height="58" rx="4" fill="{fg}"/>',
            f'<path d="M14,86H86" stroke="{fg}" stroke-width="7" stroke-linecap="round"/>']


def tabs():
    # The chosen tab: the gold pill of the house, a little flatter.
    s = Svg(220, 84)
    ui_art.pill(s, 220, 84, '#FFEE9A', '#FFBE33', '#FF8A12', '#A8560A')
    s.save("Ui/TabOn")
    # The others: a dark inset pill with a faint rim, so the chosen one stands out.
    s = Svg(220, 84)
    s.rect(3, 8, 214, 74, 37, fill='#0C0A2A', fill_opacity=0.55)
    s.rect(3, 4, 214, 74, 37, fill=s.lin([(0, '#2A2168'), (1, '#3A2F86')]))
    s.rect(4.5, 5.5, 211, 71, 35.5, fill='none', stroke='#A898FF', stroke_opacity=0.45,
           stroke_width=3)
    s.save("Ui/TabOff")


def well():
    """The well a figure sits in: a dark rounded inset with a light lower lip."""
    s = Svg(220, 96)
    s.rect(0, 0, 220, 96, 22, fill='#FFFFFF', fill_opacity=0.06)
    s.rect(0, 0, 220, 92, 22, fill=s.lin([(0, '#150F3E'), (1, '#221A58')]))
    s.path("M22,3H198", stroke='#000000', stroke_opacity=0.35, stroke_width=4,
           stroke_linecap='round')
    s.rect(1, 1, 218, 90, 21, fill='none', stroke='#8A7FE0', stroke_opacity=0.25, stroke_width=2)
    s.save("Ui/StatsWell")


def strip():
    """The Daily tab's strip: one well as wide as the chart, parted in three by faint rules."""
    W, H = 440, 70
    s = Svg(W, H)
    s.rect(0, 0, W, H, 20, fill='#FFFFFF', fill_opacity=0.06)
    s.rect(0, 0, W, H - 4, 20, fill=s.lin([(0, '#150F3E'), (1, '#221A58')]))
    s.path(f"M20,3H{W - 20}", stroke='#000000', stroke_opacity=0.35, stroke_width=4,
           stroke_linecap='round')
    for k in (1, 2):
        x = W * k / 3
        s.path(f"M{x:.1f},14V{H - 18}", stroke='#A898FF', stroke_opacity=0.22, stroke_width=2,
               stroke_linecap='round')
    s.rect(1, 1, W - 2, H - 6, 19, fill='none', stroke='#8A7FE0', stroke_opacity=0.25,
           stroke_width=2)
    s.save("Ui/StatsStrip")


def chart_panel(name, H):
    """The panel the chart is drawn on: the board's dark panel, with faint guide lines."""
    W = 440
    s = Svg(W, H)
    s.rect(0, 0, W, H, 26, fill='#0E1433', fill_opacity=0.9)
    for k in range(1, 4):
        y = 44 + k * (H - 70) / 4
        s.path(f"M22,{y:.1f}H{W - 22}", stroke='#FFFFFF', stroke_opacity=0.06, stroke_width=2)
    s.path(f"M22,{H - 26}H{W - 22}", stroke='#FFFFFF', stroke_opacity=0.16, stroke_width=2)
    s.rect(1, 1, W - 2, H - 2, 25, fill='none', stroke='#A898FF', stroke_opacity=0.3,
           stroke_width=2)
    s.save(name)


def chart():
    chart_panel("Ui/ChartPanel", 260)
    # The Daily tab's: as wide, shorter, for the strip above it (the rect it fills is 430x168).
    chart_panel("Ui/ChartPanelShort", 172)

    # Bars: drawn tall and narrow, stretched to each score's height; a lighter left edge.
    for name, (top, mid, bottom, edge) in {
            'ChartBar': ('#9FD8FF', '#4CA6FF', '#3B5BDB', '#24338A'),
            'ChartBarBest': ('#FFF0A0', '#FFC83D', '#FF9A10', '#B35A00')}.items():
        s = Svg(24, 200)
        s.rect(0, 0, 24, 200, 6, fill=edge)
        s.rect(1.5, 1.5, 21, 197, 5, fill=s.lin([(0, top), (0.35, mid), (1, bottom)]))
        s.rect(3.5, 4, 5, 190, 2.5, fill='#FFFFFF', fill_opacity=0.28)
        s.save(f"Ui/{name}")

    # The best score across the chart: a gold dashed line.
    s = Svg(400, 8)
    s.path("M4,4H396", stroke='#3A2200', stroke_opacity=0.5, stroke_width=6,
           stroke_dasharray='14,8', stroke_linecap='round')
    s.path("M4,4H396", stroke='#FFC83D', stroke_width=3.5, stroke_dasharray='14,8',
           stroke_linecap='round')
    s.save("Ui/ChartBest")


def main():
    make_art.button('Stats', sym_stats, 'blue')
    tabs()
    well()
    strip()
    chart()


if __name__ == '__main__':
    main()
