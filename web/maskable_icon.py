#!/usr/bin/env python3
"""The app icon as a maskable icon (web/make_site.cmake): the icon's backdrop to every edge, and
its blocks scaled into the middle so that every mask a launcher cuts (the circle of 80 % of the
side at the least) leaves them whole.

  maskable_icon.py AppIcon.svg OUT.svg"""
import re
import sys

SCALE = 0.74  # the blocks' corners then lie 38 % of the side from the middle, inside the 40 % circle

src, out = sys.argv[1], sys.argv[2]
svg = open(src, encoding="utf-8").read()
m = re.match(r'\s*(<svg[^>]*viewBox="0 0 (\d+) (\d+)"[^>]*>)(.*?</defs>)\s*(<rect[^>]*fill="url\(#(\w+)\)"/>)\s*(<rect[^>]*fill="none"[^>]*/>)(.*)</svg>\s*$',
             svg, re.S)
if not m:
    sys.exit("maskable_icon: the icon is not the backdrop, its border and the blocks")
head, w, h, defs, _, backdrop, _, blocks = m.groups()
if w != h:
    sys.exit("maskable_icon: the icon is not square")
c = int(w) / 2
with open(out, "w", encoding="utf-8") as f:
    f.write(f'{head}{defs}<rect width="{w}" height="{h}" fill="url(#{backdrop})"/>'
            f'<g transform="translate({c} {c}) scale({SCALE}) translate({-c} {-c})">{blocks}</g></svg>\n')
