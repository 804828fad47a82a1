#!/usr/bin/env python3
"""floors_check.py on small trees: each planted include out of order, or folder with no floor, fails
the check and is named; a tree whose includes all run down passes."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "floors_check.py")

FLOORS = """# lowest first
engine/low
engine/mid engine/side
engine/top
game/base
game/scene
"""

# A tree whose every include is in order: down a floor or more, the folder's own (by path and
# beside it), a library's, the game on the engine, and a commented-out line.
CLEAN = {
    "engine/low/Low.h": "#pragma once\n#include <vector>\n",
    "engine/low/Low.cpp": '#include "engine/low/Low.h"\n#include "Low.h"\n',
    "engine/mid/Mid.h": '#include "engine/low/Low.h"\n',
    "engine/side/Side.h": '#include "../low/Low.h"\n',
    "engine/top/Top.cpp": '#include "engine/mid/Mid.h"\n#include "engine/side/Side.h"\n#include <SDL.h>\n',
    "engine/top/deeper/Part.h": '#include "engine/top/Top.cpp"\n',
    "game/base/Base.h": '#include "engine/top/Top.cpp"\n// #include "game/scene/Scene.h"\n',
    "game/scene/Scene.h": '#include "game/base/Base.h"\n#include "engine/low/Low.h"\n',
}

# What is planted in the clean tree, and what the check must say of it.
PLANTED = [
    ("up a floor", "engine/low/Low.cpp", '#include "engine/mid/Mid.h"\n', "engine/low/Low.cpp:3: engine/mid/Mid.h: runs up, from engine/low to engine/mid, 1 floor above it"),
    ("up beside the file", "engine/low/Low.cpp", '#include "../top/Top.cpp"\n', "../top/Top.cpp: runs up, from engine/low to engine/top, 2 floors above it"),
    ("sideways", "engine/mid/Mid.h", '#include "engine/side/Side.h"\n', "runs sideways, engine/mid and engine/side share a floor"),
    ("the engine into the game", "engine/top/Top.cpp", '#include "game/base/Base.h"\n', "game/base/Base.h: runs up"),
    ("between the game's floors", "game/base/Base.h", '#include "game/scene/Scene.h"\n', "runs up, from game/base"),
    ("from a folder with no floor", "engine/extra/Extra.h", '#include "engine/low/Low.h"\n', "engine/extra: a folder with no floor"),
    ("into a folder with no floor", "engine/top/Top.cpp", '#include "game/online/Client.h"\n', "game/online/Client.h: game/online has no floor"),
]


# The README's Floors table for FLOORS, as the real README writes it: floors numbered, the
# engine's folders and the game's in two columns, notes in parentheses.
README = """# Tilora
### Floors
| floor | engine | game |
|---|---|---|
| 1 | `low` (the `bottom` pieces) | `base` |
| 2 | `mid`, `side` | `scene` |
| 3 | `top` | |
## Next
| 4 | `stray` | `row` |
"""


def run(files):
    with tempfile.TemporaryDirectory() as tree:
        for rel, text in files.items():
            os.makedirs(os.path.join(tree, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(tree, rel), "w", encoding="utf-8") as f:
                f.write(text)
        floors = os.path.join(tree, "floors.txt")
        with open(floors, "w", encoding="utf-8") as f:
            f.write(FLOORS)
        return subprocess.run([sys.executable, CHECK, tree, floors], capture_output=True, text=True)


class FloorsCheck(unittest.TestCase):
    def test_a_tree_whose_includes_run_down_passes(self):
        out = run(CLEAN)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertIn("every include runs down 5 floors", out.stdout)

    def test_each_planted_fault_fails_and_is_named(self):
        for name, rel, line, said in PLANTED:
            with self.subTest(name):
                files = dict(CLEAN)
                files[rel] = files.get(rel, "") + line
                out = run(files)
                self.assertEqual(out.returncode, 1, out.stdout + out.stderr)
                self.assertIn(said, out.stdout)
                self.assertEqual(out.stdout.count("\n"), 2, out.stdout)  # the one fault and the count

    def test_the_readme_table_must_show_the_floors_of_the_file(self):
        tables = [
            ("the same floors", README, 0),
            ("two folders swapped between floors", README.replace("`mid`, `side`", "`mid`").replace("| 3 | `top`", "| 3 | `side`, `top`"), 1),
            ("a game floor missing", README.replace("| `scene` |", "| |"), 1),
        ]
        for name, readme, code in tables:
            with self.subTest(name):
                out = run(dict(CLEAN, **{"README.md": readme}))
                self.assertEqual(out.returncode, code, out.stdout + out.stderr)
                if code:
                    self.assertIn("README.md: the Floors table shows", out.stdout)

    def test_a_folder_on_two_floors_is_refused(self):
        with tempfile.TemporaryDirectory() as tree:
            floors = os.path.join(tree, "floors.txt")
            with open(floors, "w", encoding="utf-8") as f:
                f.write("engine/a\nengine/b engine/a\n")
            out = subprocess.run([sys.executable, CHECK, tree, floors], capture_output=True, text=True)
        self.assertNotEqual(out.returncode, 0)
        self.assertIn("engine/a is on two floors", out.stderr)


if __name__ == "__main__":
    unittest.main()
