#!/usr/bin/env python3
"""The music that comes after the first frame (web/make_site.cmake): moves the Ogg files of
FOLDER (under the staged Resources) into the late package's stage and writes Resources/late.json
in the first one, each moved clip's resource path with its length in seconds, so that the game
knows them before they arrive.

  late_list.py STAGE LATE_STAGE FOLDER"""
import json
import os
import shutil
import struct
import sys


def ogg_seconds(path):
    with open(path, "rb") as f:
        data = f.read()
    at = data.find(b"\x01vorbis")
    if not data.startswith(b"OggS") or at < 0:
        sys.exit(f"late_list: {path} is not Ogg Vorbis")
    rate = struct.unpack_from("<I", data, at + 12)[0]
    last = data.rfind(b"OggS")
    granule = struct.unpack_from("<Q", data, last + 6)[0]
    return round(granule / rate, 4)


def main():
    stage, late, folder = sys.argv[1:4]
    resources = os.path.join(stage, "share", "tilora", "Resources")
    moved = {}
    for name in sorted(os.listdir(os.path.join(resources, folder))):
        if not name.endswith(".ogg"):
            continue
        src = os.path.join(resources, folder, name)
        moved[f"{folder}/{name[:-4]}"] = ogg_seconds(src)
        dst = os.path.join(late, "share", "tilora", "Resources", folder, name)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.move(src, dst)
    with open(os.path.join(resources, "late.json"), "w", encoding="utf-8") as f:
        json.dump(moved, f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()
