"""The wall: a live thumbnail of every listed PC's screen over the console's free area, made
small on the PC behind its door; a change on a PC's screen reaches its thumbnail while a PC on a
hopeless link drips its picture, which never holds the console and is dropped and tried again;
the room's
PCs are locked, sent a message and unlocked from the console's keys, all of them or the
selected one, while a PC whose server cannot lock is left alone; the wall's context menu opens
the board, which draws; a PC's new key is accepted from its tile's menu."""

import hashlib
import os
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from harness import (BOARD_TITLE, CONSOLE_CLASS, NODE_LIST, SCREEN, E2ETestCase, centre, pixel,
                     screenshot, wait_until, xdotool)

# Each PC's screen: one colour. PC-07 and PC-09 run the room's own screen server (which can
# lock); PC-08's is served by another program behind its agent's door, as a Linux PC's is.
PCS = {7: ("PC-07", (220, 40, 40)), 8: ("PC-08", (40, 200, 60)), 9: ("PC-09", (50, 80, 230))}
ROOM_SCREENS = (7, 9)
CHANGED = (240, 220, 40)
LOCKED = (200, 0, 200)  # what the room screens show while locked
LOCK_LINE = "Eyes to the front, please."
BLUE = (0, 0, 255)  # the board's first pen
WALL = (170, 80, SCREEN[0], SCREEN[1])  # right of the list, below the two buttons
MENU_CLASS = "#32768"


def fingerprint(hex_key):
    """A key's fingerprint as the programs show it: the first 8 bytes of its BLAKE2b-128."""
    digest = hashlib.blake2b(bytes.fromhex(hex_key), digest_size=16).hexdigest()
    return " ".join(digest[i:i + 4] for i in range(0, 16, 4))


def tile_centre(index):
    """The middle of the wall's picture at index, of four: two columns of 400 x 250, 12 apart."""
    return (WALL[0] + 212 + index % 2 * 412, WALL[1] + 137 + index // 2 * 282)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class FakeScreen:
    """A fake screen server run natively, its output in a log of its own; it serves once the
    log says ready, and the end of its input ends it."""

    def __init__(self, command, log_path, ready):
        self.log = open(log_path, "wb")
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        wait_until(lambda: ready in self.read_log() or self.process.poll() is not None, 20,
                   "the screen server to serve")
        if self.process.poll() is not None:
            raise AssertionError(f"the screen server ended: {self.read_log()!r}")

    def read_log(self):
        with open(self.log.name, "rb") as f:
            return f.read()

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


class SolidScreen(FakeScreen):
    """A screen server of one colour on 127.0.0.1 (libvncserver, as the room's are);
    paint() changes the colour of the whole screen."""

    def __init__(self, native_build, colour, logs):
        self.port = free_port()
        super().__init__([os.path.join(native_build, "tests", "fakes", "cluma-solid-screen"),
                          str(self.port), "%02x%02x%02x" % colour],
                         os.path.join(logs, f"solid-screen-{self.port}.log"),
                         f"serving {self.port}".encode())

    def viewers(self):
        return self.read_log().count(b"viewer ")

    def paint(self, colour):
        self.process.stdin.write(("%02x%02x%02x\n" % colour).encode())
        self.process.stdin.flush()


class RoomScreen(FakeScreen):
    """A PC with the room's own screen server on ADDRESS:5900 (natively), whose student's
    screen says what the console told it and shows the lock's colour while locked."""

    def __init__(self, native_build, address, colour, key_file, logs):
        super().__init__([os.path.join(native_build, "tests", "fakes", "cluma-room-screen"),
                          address, "%02x%02x%02x" % colour, key_file],
                         os.path.join(logs, f"room-screen-{address}.log"), b"serving ")

    def said(self, line):
        return self.read_log().decode("utf-8", "replace").splitlines().count(line)

    def viewers(self):
        return self.read_log().count(b" is watching this screen")


class DrippingScreen:
    """A screen server on a hopeless link, behind its agent's door: it meets each viewer as
    RFB 3.8 without a password, claims a screen of 64 x 48, then sends its picture one byte a
    second. connections() counts the viewers that came."""

    INIT = (b"\x00\x40\x00\x30" b"\x20\x18\x00\x01\x00\xff\x00\xff\x00\xff"
            b"\x10\x08\x00\x00\x00\x00" b"\x00\x00\x00\x04" b"drip")
    UPDATE = b"\x00\x00\x00\x01" b"\x00\x00\x00\x00\x00\x40\x00\x30" b"\x00\x00\x00\x00"

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.listener.settimeout(0.2)
        self.port = self.listener.getsockname()[1]
        self.stopped = threading.Event()
        self.count = 0
        self.threads = [threading.Thread(target=self.accept)]
        self.threads[0].start()

    def connections(self):
        return self.count

    def accept(self):
        while not self.stopped.is_set():
            try:
                viewer, _ = self.listener.accept()
            except socket.timeout:
                continue
            self.count += 1
            thread = threading.Thread(target=self.drip, args=(viewer,))
            self.threads.append(thread)
            thread.start()

    def drip(self, viewer):
        try:
            viewer.settimeout(5)
            viewer.sendall(b"RFB 003.008\n")
            viewer.recv(12)
            viewer.sendall(b"\x01\x01")
            viewer.recv(1)
            viewer.sendall(b"\x00" * 4)
            viewer.recv(1)
            viewer.sendall(self.INIT + self.UPDATE)
            while not self.stopped.wait(1):
                viewer.sendall(b"\x7f")
        except OSError:
            pass  # the viewer gave up on it
        finally:
            viewer.close()

    def stop(self):
        self.stopped.set()
        for thread in self.threads:
            thread.join()
        self.listener.close()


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
        # This run's PC keys are new, and the console knew PC-09 by another (it was installed
        # again since): the console's pins of an earlier run's go.
        pins = os.path.join(os.path.dirname(self.console_key_path()), "pc-keys")
        old_key = self.make_console_key(os.path.join(folder, "old-pc-09-key")).split()[1]
        os.makedirs(os.path.dirname(pins), exist_ok=True)
        with open(pins, "w") as f:
            f.write(f"127.0.0.9 cluma-pc-key {old_key}\n")
        screens = {}
        for host, (name, colour) in PCS.items():
            if host in ROOM_SCREENS:
                screens[host] = RoomScreen(self.native_build, f"127.0.0.{host}", colour, key_file,
                                           logs)
                self.start_agent(host, name, arguments=["--console-key", key_file])
            else:
                screens[host] = SolidScreen(self.native_build, colour, logs)
                self.start_agent(host, name, arguments=["--relay-screen", str(screens[host].port),
                                                        "--console-key", key_file])
            self.addCleanup(screens[host].stop)
        dripping = DrippingScreen()
        self.addCleanup(dripping.stop)
        self.start_agent(10, "PC-10", arguments=["--relay-screen", str(dripping.port),
                                                 "--console-key", key_file])

        app = self.make_app()
        app.start()
        console = wait_until(lambda: self.inspector.find_window(cls=CONSOLE_CLASS), 40,
                             "the console")
        node_list = self.inspector.child(console.hwnd, NODE_LIST)
        names = sorted([name for name, _ in PCS.values()] + ["PC-10"])
        wait_until(lambda: sorted(i.text for i in self.inspector.list_items(node_list.hwnd))
                   == names, 30, f"{names} in the node list")

        # PC-09's tile says its key changed: once its first connection has ended, its menu's
        # second item accepts the new key, after a question with both fingerprints.
        order = sorted(self.inspector.list_items(node_list.hwnd), key=lambda i: i.index)
        xdotool("mousemove", *tile_centre([i.text for i in order].index("PC-09")))

        def asked():
            xdotool("click", 3)
            wait_until(lambda: self.inspector.find_window(cls=MENU_CLASS), 10, "the tile's menu")
            xdotool("key", "Down", "Down", "Return")  # before then: a greyed item, no command
            wait_until(lambda: not self.inspector.find_window(cls=MENU_CLASS), 10, "no menu")
            end = time.monotonic() + 3  # the question comes at once when it comes
            while time.monotonic() < end and not self.inspector.message_box("ClumaDeck"):
                time.sleep(0.2)
            return self.inspector.message_box("ClumaDeck")
        _, text, buttons = wait_until(asked, 30, "the question on PC-09's new key", interval=1)
        self.click_on(buttons["Yes"].hwnd, centre(buttons["Yes"].rect), "Yes", foreground=False)

        def pinned():
            with open(pins) as f:
                return [line.split()[2] for line in f if line.startswith("127.0.0.9 ")]
        wait_until(lambda: pinned() not in ([old_key], []), 10, "PC-09's new key kept")
        self.assertIn(f"PC-09 (127.0.0.9) shows another key than the one this console knows it "
                      f"by.\n\nKnown key: {fingerprint(old_key)}\nShown now: "
                      f"{fingerprint(pinned()[0])}\n\n", text)

        # Each PC's colour in a thumbnail of its own: three places on the wall (PC-09's again).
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

        # PC-10 drips its picture: the console answers at once all the while, and the PC is
        # dropped as too slow and tried again (its second connection).
        wait_until(lambda: dripping.connections() >= 1, 20, "PC-10's first connection")
        give_up = time.monotonic() + 60  # its 10 s deadline, then 5 s before the next try
        while dripping.connections() < 2:
            self.assertTrue(self.inspector.answers(console.hwnd, 2000),
                            "the console held by PC-10's drip")
            self.assertLess(time.monotonic(), give_up, "PC-10 never dropped and tried again")
            time.sleep(0.5)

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

        # Lock all: the room's PCs show the lock (their thumbnails too); PC-08, which can only
        # be watched, is left as it is.
        xdotool("mousemove", SCREEN[0] - 20, SCREEN[1] - 20)  # on the wall, on no thumbnail
        xdotool("click", 1)
        xdotool("key", "ctrl+k")
        for host in ROOM_SCREENS:
            wait_until(lambda: screens[host].said(f"student: lock {LOCK_LINE}") == 1, 10,
                       f"PC-{host:02d} locked")

        shown = {7: PCS[7][1], 8: CHANGED, 9: PCS[9][1]}  # each PC's screen now

        def thumbnails(locked, unlocked):
            """Some thumbnails show the lock (or none does), and each unlocked PC its own
            screen."""
            def seen():
                screenshot(shot)
                found = wall_colours(shot, [LOCKED] + [shown[h] for h in unlocked])
                return (found[LOCKED][0] >= 100) == (locked > 0) and \
                    all(found[shown[h]][0] >= 100 for h in unlocked)
            return seen
        wait_until(thumbnails(2, [8]), 10, "two locked thumbnails and PC-08's", interval=0.5)
        self.guide_image("wall-locked.png")

        # A message to all: typed in the console's dialog, shown by the room's PCs.
        xdotool("key", "ctrl+t")
        wait_until(lambda: self.inspector.find_window(title="Message to all PCs"), 10,
                   "the message dialog")
        xdotool("type", "--delay", 40, "Hand in at ten")
        xdotool("key", "Return")
        for host in ROOM_SCREENS:
            wait_until(lambda: screens[host].said("student: message Hand in at ten") == 1, 10,
                       f"the message on PC-{host:02d}")

        # Unlock all; then a click selects PC-09 alone, and Ctrl+Shift+K locks only it.
        xdotool("key", "ctrl+u")
        wait_until(thumbnails(0, [7, 8, 9]), 10, "every thumbnail unlocked", interval=0.5)
        self.assertEqual([screens[h].said("student: unlock") for h in ROOM_SCREENS], [1, 1])
        pc09 = wall_colours(shot, [PCS[9][1]])[PCS[9][1]][1]
        xdotool("mousemove", *pc09)
        xdotool("click", 1)
        xdotool("key", "ctrl+shift+k")
        wait_until(lambda: screens[9].said(f"student: lock {LOCK_LINE}") == 2, 10,
                   "PC-09 locked alone")
        wait_until(thumbnails(1, [7, 8]), 10, "PC-09's thumbnail locked alone", interval=0.5)
        self.assertEqual(screens[7].said(f"student: lock {LOCK_LINE}"), 1)
        xdotool("key", "ctrl+u")
        wait_until(lambda: screens[9].said("student: unlock") == 2, 10, "PC-09 unlocked")

        # The wall's context menu, beside the thumbnails: the board, which draws.
        xdotool("mousemove", SCREEN[0] - 20, SCREEN[1] - 20)
        xdotool("click", 3)
        wait_until(lambda: self.inspector.find_window(cls=MENU_CLASS), 10, "the wall's menu")
        # Lock all, Unlock all, Message to all, Lock line, Select all, then the board.
        xdotool("key", *(["Down"] * 6), "Return")
        board = wait_until(lambda: self.inspector.find_window(title=BOARD_TITLE), 10,
                           "the board from the wall's menu")
        wait_until(lambda: self.inspector.takes_click(board.hwnd, 300, 300, foreground=False),
                   10, "the board to be ready for the pen")
        xdotool("mousemove", 300, 300)
        xdotool("mousedown", 1)
        xdotool("mousemove", 400, 300)
        xdotool("mouseup", 1)

        def drawn():
            screenshot(shot)
            return pixel(shot, 350, 300) == BLUE
        wait_until(drawn, 10, "the board's stroke", interval=0.3)


if __name__ == "__main__":
    unittest.main()
