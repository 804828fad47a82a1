#!/usr/bin/env python3
"""Stamps a built site with its build and its list of files (web/make_site.cmake runs it last):

  site_list.py SITE

The build is a hash of every file the page serves except the page's script, the list and the
service worker; the page's script (tilora-page.js) and the service worker (sw.js) carry it, and
files.json and sw.js list every file with its size and SHA-256, which the page and the worker check
each file against before they run or keep it. Run again after any file changed, it stamps the
site anew."""
import hashlib
import json
import os
import re
import sys

STAMPED = ("tilora-page.js", "sw.js", "files.json")


def files(site):
    for root, _, names in os.walk(site):
        for name in names:
            rel = os.path.relpath(os.path.join(root, name), site).replace(os.sep, "/")
            if rel not in ("sw.js", "files.json"):
                yield rel


def entry(path):
    with open(path, "rb") as f:
        data = f.read()
    return [len(data), hashlib.sha256(data).hexdigest()]


def restamp(path, pattern, value):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text, n = re.subn(pattern, lambda m: m.group(1) + value + m.group(2), text, count=1)
    if n != 1:
        sys.exit(f"site_list: no {pattern!r} in {path}")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    site = sys.argv[1]
    names = sorted(files(site))
    built = hashlib.sha256()
    for name in names:
        if name not in STAMPED:
            built.update(f"{name} {entry(os.path.join(site, name))[1]}\n".encode())
    build = built.hexdigest()[:16]
    restamp(os.path.join(site, "tilora-page.js"), r"(var BUILD = ')[^']*(';)", build)
    listing = {name: entry(os.path.join(site, name)) for name in names}
    with open(os.path.join(site, "files.json"), "w", encoding="utf-8") as f:
        json.dump({"build": build, "files": listing}, f, separators=(",", ":"))
    restamp(os.path.join(site, "sw.js"), r"(const BUILD = ')[^']*(';)", build)
    restamp(os.path.join(site, "sw.js"), r"(const FILES = )\{.*?\}(;)", json.dumps(listing, separators=(",", ":")))


if __name__ == "__main__":
    main()
