"""The wall: a live thumbnail of every listed PC's screen over the console's free area, made
small on the PC behind its door; a change on a PC's screen reaches its thumbnail; the wall's
context menu opens the board."""

import os
import socket
import subprocess
import tempfile
import unittest

from harness import (BOARD_TITLE, CONSOLE_CLASS, NODE_LIST, SCREEN, E2ETestCase, screenshot,
                     wait_until, xdotool)

# Each PC's screen: one colour, served on loopback behind the PC's agent, which lets only the
# room's console through.
PCS = {7: ("PC-07", (220, 40, 40)), 8: ("PC-08", (40, 200, 60)), 9: ("PC-09", (50, 80, 230))}
CHANGED = (240, 220, 40)
WALL = (170, 80, SCREEN[0], SCREEN[1])  # right of the list, below the two buttons
MENU_CLASS = "#32768"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class SolidScreen:
    """A screen server of one colour on 127.0.0.1 (libvncserver, as the room's are);
    paint() changes the colour of the whole screen."""

    def __init__(self, native_build, colour, logs):
        self.port = free_port()
        self.log = open(os.path.join(logs, f"solid-screen-{self.port}.log"), "wb")
        self.process = subprocess.Popen(
            [os.path.join(native_build, "tests", "fakes", "cluma-solid-screen"), str(self.port),
             "%02x%02x%02x" % colour], stdin=subprocess.PIPE, stdout=self.log,
            stderr=subprocess.STDOUT)
        wait_until(lambda: self.serving() or self.process.poll() is not None, 20,
                   "the screen server to serve")
        if self.process.poll() is not None:
            raise AssertionError(f"the screen server ended: {self.read_log()!r}")

    def read_log(self):
        with open(self.log.name, "rb") as f:
            return f.read()

    def serving(self):
        return f"serving {self.port}".encode() in self.read_log()

    def viewers(self):
        return self.read_log().count(b"viewer ")

    def paint(self, colour):
        self.process.stdin.write(("%02x%02x%02x\n" % colour).encode())
        self.process.stdin.flush()

    def stop(self):
        self.process.stdin.close()  # the end of its input ends it
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def wall_colours(shot, colours, tolerance=24):
    """For each colour: how many pixels of the wall (one in four each way) show it, and
    where their middle is on the screen (None without any)."""
    left, top, right, bottom = WALL
    text = subprocess.run(["convert", shot, "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                           "+repage", "-sample", "25%", "-depth", "8", "txt:-"],
                          check=True, capture_output=True, text=True).stdout
    found = {colour: [] for colour in colours}
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        where, rest = line.split(":", 1)
        hex_colour = rest.split("#")[1][:6]
        seen = tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))
        x, y = (int(v) for v in where.split(","))
        for colour in colours:
            if all(abs(a - b) <= tolerance for a, b in zip(seen, colour)):
                found[colour].append((left + x * 4, top + y * 4))
    return {colour: (len(points), (sum(p[0] for p in points) // len(points),
                                   sum(p[1] for p in points) // len(points)) if points else None)
            for colour, points in found.items()}


def apart(a, b):
    return abs(a[0] - b[0]) > 100 or abs(a[1] - b[1]) > 100


class WallTest(E2ETestCase):
    def test_the_wall_shows_every_pcs_own_screen_follows_a_change_and_opens_the_board(self):
        folder = tempfile.mkdtemp(prefix="cluma-wall-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
        os.chmod(folder, 0o755)  # the agents run as nobody
        logs = os.path.join(self.folder, "logs")
        os.makedirs(logs, exist_ok=True)
        key_file = os.path.join(folder, "console-key")
        with open(key_file, "w") as f:
            f.write(self.make_console_key(self.console_key_path()))
        os.chmod(key_file, 0o644)
        # This run's PC keys are new: the console's pins of an earlier run's go.
        pins = os.path.join(os.path.dirname(self.console_key_path()), "pc-keys")
        if os.path.exists(pins):
            os.remove(pins)
        screens = {}
        for host, (name, colour) in PCS.items():
            screens[host] = SolidScreen(self.native_build, colour, logs)
            self.addCleanup(screens[host].stop)
            self.start_agent(host, name, arguments=["--relay-screen", str(screens[host].port),
                                                    "--console-key", key_file])

        app = self.make_app()
        app.start()
        console = wait_until(lambda: self.inspector.find_window(cls=CONSOLE_CLASS), 40,
                             "the console")
        node_list = self.inspector.child(console.hwnd, NODE_LIST)
        names = sorted(name for name, _ in PCS.values())
        wait_until(lambda: sorted(i.text for i in self.inspector.list_items(node_list.hwnd))
                   == names, 30, f"{names} in the node list")

        # Each PC's colour in a thumbnail of its own: three places on the wall.
        colours = [colour for _, colour in PCS.values()]
        shot = self.artifact("wall.png")

        def each_in_its_own_thumbnail():
            screenshot(shot)
            places = [where for count, where in wall_colours(shot, colours).values()
                      if count >= 100]
            return len(places) == 3 and all(apart(a, b) for i, a in enumerate(places)
                                            for b in places[:i])
        wait_until(each_in_its_own_thumbnail, 30, "each PC's colour in a thumbnail of its own",
                   interval=0.5)
        self.guide_image("wall.png")

        # A double click on a thumbnail does what the list's does: PC-07's viewer starts.
        pc07 = wall_colours(shot, [PCS[7][1]])[PCS[7][1]][1]
        xdotool("mousemove", *pc07)
        xdotool("click", "--repeat", 2, "--delay", 80, 1)
        wait_until(lambda: any(parameters.startswith("127.0.0.7 ")
                               for _, parameters in app.launches()), 20,
                   "the viewer of PC-07 from its thumbnail")
        # the stand-in viewer's window, in front now, goes before the wall is looked at again
        self.addCleanup(lambda: [self.inspector.ask(f"kill {pid}")
                                 for pid in self.inspector.processes("korvidVi.exe")])
        for pid in self.inspector.processes("korvidVi.exe"):
            self.inspector.ask(f"kill {pid}")

        # A change on one PC's screen reaches its thumbnail, in the same place.
        before = wall_colours(shot, colours)[PCS[8][1]][1]
        screens[8].paint(CHANGED)

        def changed():
            screenshot(shot)
            seen = wall_colours(shot, [CHANGED, PCS[8][1]])
            return seen[CHANGED][0] >= 100 and seen[PCS[8][1]][0] == 0 and \
                not apart(seen[CHANGED][1], before)
        wait_until(changed, 30, "the change on PC-08's screen in its thumbnail", interval=0.5)

        # The rescans rebuild the list (the one that starts with the console, then one 20 s
        # later): every PC stays listed, so the wall keeps its connections.
        wait_until(lambda: all(agent.probes() >= 3 for agent in self.agents), 40,
                   "a rescan after the console's first")
        self.assertEqual([screens[host].viewers() for host in PCS], [1, 1, 1])

        # The wall's context menu: its first item opens the board.
        xdotool("mousemove", SCREEN[0] - 20, SCREEN[1] - 20)  # on the wall, on no thumbnail
        xdotool("click", 1)
        xdotool("click", 3)
        wait_until(lambda: self.inspector.find_window(cls=MENU_CLASS), 10, "the wall's menu")
        xdotool("key", "Down", "Return")
        wait_until(lambda: self.inspector.find_window(title=BOARD_TITLE), 10,
                   "the board from the wall's menu")


if __name__ == "__main__":
    unittest.main()
