#!/usr/bin/env python3
"""The floors of engine/ and game/: every include of a source runs down the order of floors.txt.

    floors_check.py SOURCE_DIR [FLOORS_FILE]

Prints each include that runs up or sideways, each folder that has no floor, each include of a
file that does not exist under a known folder, and each floor the README's Floors table shows
otherwise than floors.txt; exits 1 when there is any.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ROOTS = ("engine", "game")


def read_floors(path):
    floor_of, floors = {}, []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            for folder in line:
                if folder in floor_of:
                    sys.exit(f"{path}:{number}: {folder} is on two floors")
                floor_of[folder] = len(floors)
            floors.append(line)
    return floor_of, floors


def folder_of(rel):
    """engine/render for engine/render/Sprite.h; engine for a file straight under engine/."""
    parts = rel.split("/")
    if parts[0] not in ROOTS:
        return None
    return "/".join(parts[:2]) if len(parts) > 2 else parts[0]


def sources(src):
    for root in ROOTS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(src, root)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    yield os.path.relpath(os.path.join(dirpath, name), src).replace(os.sep, "/")


def included(src, rel, target):
    """The source-tree path an include names: from the tree's root, else from the including file."""
    if target.split("/")[0] in ROOTS:
        return target
    beside = os.path.normpath(os.path.join(os.path.dirname(rel), target)).replace(os.sep, "/")
    return beside if os.path.isfile(os.path.join(src, beside)) else None


def check(src, floors_file):
    floor_of, floors = read_floors(floors_file)
    faults, unplaced = [], set()
    for rel in sources(src):
        here = folder_of(rel)
        if here not in floor_of:
            unplaced.add(here)
            continue
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                path = included(src, rel, m.group(1))
                there = folder_of(path) if path else None
                if there is None or there == here:
                    continue  # a library's header, or the folder's own
                where = f"{rel}:{number}: {m.group(1)}"
                if there not in floor_of:
                    faults.append(f"{where}: {there} has no floor")
                elif floor_of[there] > floor_of[here]:
                    above = floor_of[there] - floor_of[here]
                    faults.append(f"{where}: runs up, from {here} to {there}, {above} floor{'s' if above > 1 else ''} above it")
                elif floor_of[there] == floor_of[here]:
                    faults.append(f"{where}: runs sideways, {here} and {there} share a floor")
    for folder in sorted(unplaced):
        faults.append(f"{folder}: a folder with no floor in {os.path.basename(floors_file)}")
    return faults, floors


TABLE_ROW = re.compile(r"^\|\s*\d+\s*\|(.*)\|(.*)\|\s*$")
FOLDER = re.compile(r"`([a-z0-9_]+)`")


def readme_floors(readme):
    """The engine's and the game's floors as the README's Floors table shows them, lowest first:
    the folders in backticks of each column, outside any parenthesis."""
    engine, game, inside = [], [], False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                inside = line.strip() == "### Floors"
                continue
            m = TABLE_ROW.match(line) if inside else None
            if not m:
                continue
            for column, root, out in ((m.group(1), "engine", engine), (m.group(2), "game", game)):
                names = FOLDER.findall(re.sub(r"\([^)]*\)", "", column))
                if names:
                    out.append([f"{root}/{name}" for name in names])
    return engine + game


def table_faults(readme, floors):
    shown = readme_floors(readme)
    if shown == floors:
        return []
    return [f"{os.path.basename(readme)}: the Floors table shows {shown}, floors.txt {floors}"]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    src = sys.argv[1]
    floors_file = sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "floors.txt")
    faults, floors = check(src, floors_file)
    readme = os.path.join(src, "README.md")
    if os.path.isfile(readme):
        faults += table_faults(readme, floors)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) or folder(s) out of the order of the floors")
        return 1
    print(f"every include runs down {len(floors)} floors")
    return 0


if __name__ == "__main__":
    sys.exit(main())
