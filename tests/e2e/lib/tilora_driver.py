# A headless Tilora driven through its pipes, one command at a time, for the end-to-end checks.
import json
import subprocess
import sys


class Tilora:
    def __init__(self, binary, data, *flags):
        self.p = subprocess.Popen([binary, "--headless", "--data-dir", data, *flags],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def send(self, cmd):
        self.p.stdin.write(cmd + "\n")
        self.p.stdin.flush()

    def ask(self, cmd):
        """A printing command's answer, as JSON; an error line ends the check."""
        self.send(cmd)
        line = self.p.stdout.readline()
        if not line:
            sys.exit("tilora ended while answering " + cmd)
        if line.startswith("error:"):
            sys.exit(cmd + " -> " + line.strip())
        return json.loads(line)

    def state(self):
        return self.ask("state")

    def reach(self, name, pad=False):
        """Walks the focus ring to `name` with the arrows (or the D-pad), toward it as a player would."""
        s = self.state()
        if s["focus"] is None:
            self.send("pad dpdown" if pad else "key Down")  # the first key only shows the ring
            s = self.state()
            check(s["focus"] is not None, "a key shows the focus ring", s)
        for _ in range(12):
            if s["focus"] == name:
                return
            here, there = self.ask("find " + s["focus"]), self.ask("find " + name)
            check(there["found"] and there["active"], name + " is on screen", there)
            dx, dy = there["x"] - here["x"], there["y"] - here["y"]
            if abs(dx) > abs(dy):
                arrow = "Right" if dx > 0 else "Left"
            else:
                arrow = "Down" if dy > 0 else "Up"
            self.send(("pad dp" + arrow.lower()) if pad else ("key " + arrow))
            before, s = s, self.state()
            check(s["focus"] != before["focus"],
                  "%s from %s moves the ring toward %s" % (arrow, before["focus"], name), s)
        check(False, "the ring reaches " + name, s)

    def press(self, name):
        """Reaches `name` with the arrows, presses Return, and lets what it does happen."""
        self.reach(name)
        self.send("key Return")
        self.send("frames 20")

    def quit(self):
        self.send("quit")
        return self.p.wait(timeout=30)


def check(ok, why, what=None):
    if not ok:
        print("FAIL:", why)
        if what is not None:
            print(json.dumps(what)[:1500])
        sys.exit(1)
