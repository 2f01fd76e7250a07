"""Showing the presenter's screen to the room: the real console under Wine shows its screen (a
pattern window on it) to three PCs, each the real cluma-screen.exe on a loopback address of its
own, the picture travelling as multicast on the loopback route; one of them drops the group's
packets and gets the show over its wall connection instead. Each PC puts the pattern over the
whole screen and holds the clicks; Stop gives the desktop back. One PC's screen is shown to
the other two, not to itself; a console that ends without a word leaves no PC showing."""

import os
import subprocess
import tempfile
import threading
import unittest

from harness import (CONSOLE_CLASS, NODE_LIST, SCREEN, WINE, E2ETestCase, pixel, require_loopback,
                     screenshot, wait_until, wine_env, xdotool)

PCS = {7: "PC-07", 8: "PC-08", 9: "PC-09"}
OVER_CONNECTION = 7  # drops the group's packets, as a PC behind a router would
SHOW_TITLE = "The presenter's screen"
QUARTERS = [(220, 20, 60), (30, 144, 255), (50, 205, 50), (255, 215, 0)]
# The console's "Show my screen", "Show in a window" and "Stop showing".
SHOW_ALL, SHOW_IN_A_WINDOW, STOP_SHOW = 0x7F20, 0x7F22, 0x7F24
WM_COMMAND = 0x0111


class Output:
    """A process's standard output, gathered by a thread of its own."""

    def __init__(self, process):
        self.process = process
        self.lines = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for raw in self.process.stdout:
            self.lines.append(raw.decode("latin-1").rstrip("\r\n"))

    def wait_for(self, text, timeout, what):
        try:
            wait_until(lambda: self.said(text), timeout, what)
        except AssertionError as failure:
            raise AssertionError(f"{failure}; it said {self.lines}") from None

    def said(self, text):
        """Whether a line holds the text (or one of the texts)."""
        texts = (text,) if isinstance(text, str) else text
        return any(t in line for line in list(self.lines) for t in texts)

    def line(self, prefix):
        return next((line for line in list(self.lines) if line.startswith(prefix)), None)


def first_caption_width(shot):
    """How wide the caption beneath the wall's first picture is drawn (its light text on the
    console's dark backdrop), in pixels."""
    left, top, width, height = 172, 363, 420, 18  # beneath the first of two columns' pictures
    text = subprocess.run(["convert", shot, "-crop", f"{width}x{height}+{left}+{top}", "+repage",
                           "-depth", "8", "txt:-"], check=True, capture_output=True,
                          text=True).stdout
    light = [int(line.split(",")[0]) for line in text.splitlines()[1:]
             if min(int(line.split("#")[1][i:i + 2], 16) for i in (0, 2, 4)) >= 200]
    return max(light) - min(light) if light else 0


def close_to(seen, wanted, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(seen, wanted))


class ShowTest(E2ETestCase):
    def start(self, command):
        process = subprocess.Popen([WINE, *command], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   env=wine_env())
        self.addCleanup(self.stop_process, process)
        return Output(process)

    @staticmethod
    def stop_process(process):
        if process.poll() is None:
            process.kill()
        process.wait()
        process.stdin.close()
        process.stdout.close()

    def room(self):
        """Three PCs of the room on the console's wall, and the pattern over the console:
        (the servers by host, the console's window, the pattern's output, the pattern's four
        quarters' centres, its button's centre)."""
        for host in PCS:
            require_loopback(f"127.0.0.{host}", "a PC's address")
        self.trust_console_key()
        folder = tempfile.mkdtemp(prefix="cluma-show-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
        os.chmod(folder, 0o755)  # the agents run as nobody
        key_file = os.path.join(folder, "console-key")
        with open(key_file, "w") as f:
            f.write(self.make_console_key(self.console_key_path()))
        os.chmod(key_file, 0o644)
        # The three servers share this prefix's PC key: pins of an earlier run's keys go.
        pins = os.path.join(os.path.dirname(self.console_key_path()), "pc-keys")
        if os.path.exists(pins):
            os.remove(pins)
        servers = {}
        for host, name in PCS.items():
            command = [os.path.join(self.win_build, "bin", "cluma-screen.exe"), "--address",
                       f"127.0.0.{host}"]
            if host == OVER_CONNECTION:
                command.append("--show-no-multicast")
            servers[host] = self.start(command)
            servers[host].wait_for("cluma-screen: serving the screen as ", 30,
                                   f"{name}'s screen server")
            self.start_agent(host, name, arguments=["--console-key", key_file])

        self.app = self.make_app()
        self.app.start()
        # The console ends before the PCs' servers: the side that closes a connection first
        # keeps its address in TIME_WAIT, and a server's port taken exclusively (as Wine takes
        # it) could not be bound again by the next test's server for a minute.
        self.addCleanup(self.app.stop)
        console = wait_until(lambda: self.inspector.find_window(cls=CONSOLE_CLASS), 40,
                             "the console")
        node_list = self.inspector.child(console.hwnd, NODE_LIST)
        wait_until(lambda: sorted(i.text for i in self.inspector.list_items(node_list.hwnd))
                   == sorted(PCS.values()), 30, "the three PCs in the node list")
        for host, server in servers.items():
            wait_until(lambda: server.said("is watching this screen"), 30,
                       f"the wall watching PC-{host:02d}")

        # The presenter's screen: the pattern over the console.
        pattern = self.start([os.path.join(self.win_build, "tests", "fakes",
                                           "pattern-window.exe")])
        wait_until(lambda: pattern.line("button "), 30, "the pattern")
        left, top, right, bottom = map(int, pattern.line("ready ").split()[1:])
        button = [int(v) for v in pattern.line("button ").split()[1:]]
        half = (right - left) // 4
        centres = [(left + half, top + half), (right - half, top + half),
                   (left + half, bottom - half), (right - half, bottom - half)]
        return (servers, console, pattern, centres,
                ((button[0] + button[2]) // 2, (button[1] + button[3]) // 2))

    def shows(self):
        return [w for w in self.inspector.windows() if w.title == SHOW_TITLE and w.visible]

    def shows_of(self, count):
        """The show windows, once there are as many programs' as count."""
        shows = self.shows()
        return shows if len({w.pid for w in shows}) == count else None

    def stop_and_see_each_desktop_back(self, console, servers):
        """Stop, as the console's "Stop showing" gives it (the PCs' hooks, on this one display,
        hold the console's keys too, as they would not in a room)."""
        self.inspector.post(console.hwnd, WM_COMMAND, STOP_SHOW)
        # The stop comes on each PC's connection and as the show's end packets to the group:
        # whichever a PC takes first ends it.
        for host, server in servers.items():
            server.wait_for(("cluma-screen: the console 127.0.0.1 stopped showing its screen",
                             "cluma-screen: the show ended: the console ended it"), 15,
                            f"the show's end on PC-{host:02d}")
        wait_until(lambda: not self.shows(), 15, "every show window gone")

    def test_the_console_shows_its_screen_to_three_pcs_and_stop_gives_each_desktop_back(self):
        servers, console, pattern, centres, button_centre = self.room()
        # "Show my screen" (Ctrl+S): posted, since the pattern in front holds the keyboard.
        self.inspector.post(console.hwnd, WM_COMMAND, SHOW_ALL)
        for host, server in servers.items():
            server.wait_for("cluma-screen: the show's whole picture is on the screen", 30,
                            f"the show on PC-{host:02d}")
            self.assertTrue(server.said("cluma-screen: the console 127.0.0.1 shows its screen "
                                        "here"), f"PC-{host:02d} told of the show")
        self.assertTrue(servers[OVER_CONNECTION].said("it comes over the console's connection"))
        self.assertFalse(any(servers[h].said("it comes over") for h in PCS
                             if h != OVER_CONNECTION), "a PC the group reached fell back")

        # Each PC's show window covers the whole screen, and what is on top shows the pattern.
        # (The windows' thread makes its window once the picture is handed to it.)
        shows = wait_until(lambda: self.shows_of(3), 10, "a show window of each PC")
        self.assertTrue(all(w.rect == (0, 0, SCREEN[0], SCREEN[1]) for w in shows), shows)
        shot = self.artifact("show.png")

        def pattern_shown():
            _, top_window = self.inspector.window_at(*centres[0])
            screenshot(shot)
            return top_window in [w.hwnd for w in shows] and all(
                close_to(pixel(shot, x, y), colour) for (x, y), colour in zip(centres, QUARTERS))
        wait_until(pattern_shown, 15, "the pattern on a show window over the screen",
                   interval=0.5)
        self.guide_image("show-full-screen.png")

        # A click on the pattern's button reaches no program while the show is on.
        xdotool("mousemove", *button_centre)
        xdotool("click", 1)

        self.stop_and_see_each_desktop_back(console, servers)
        self.assertFalse(pattern.said("pressed"), "a click during the show reached the button")
        xdotool("click", 1)
        wait_until(lambda: pattern.said("pressed"), 15, "the button pressed once the show ended")

    def test_shown_in_a_window_each_pc_shows_the_pattern_beside_the_students_work(self):
        servers, console, pattern, centres, button_centre = self.room()
        self.inspector.post(console.hwnd, WM_COMMAND, SHOW_IN_A_WINDOW)
        self.inspector.post(console.hwnd, WM_COMMAND, SHOW_ALL)
        shows = wait_until(lambda: self.shows_of(3), 30, "a show window of each PC")
        self.assertTrue(all(server.said("shows its screen here, in a window")
                            for server in servers.values()))
        # The student moves each window aside (three corners, clear of the pattern): each
        # shows the pattern made small, where it is on the presenter's screen.
        corners = [(SCREEN[0] // 2, 0), (0, SCREEN[1] // 2), (SCREEN[0] // 2, SCREEN[1] // 2)]
        for window, (x, y) in zip(shows, corners):
            self.inspector.move(window.hwnd, x, y, SCREEN[0] // 2, SCREEN[1] // 2)
        shot = self.artifact("show-in-a-window.png")

        def each_shows_the_pattern():
            screenshot(shot)
            for window in shows:
                left, top, right, bottom = self.inspector.client_rect(window.hwnd)
                width, height = right - left, bottom - top
                fit_w, fit_h = width, SCREEN[1] * width // SCREEN[0]
                if fit_h > height:
                    fit_w, fit_h = SCREEN[0] * height // SCREEN[1], height
                x0, y0 = left + (width - fit_w) // 2, top + (height - fit_h) // 2
                if not all(close_to(pixel(shot, x0 + x * fit_w // SCREEN[0],
                                          y0 + y * fit_h // SCREEN[1]), colour, 40)
                           for (x, y), colour in zip(centres, QUARTERS)):
                    return False
            return True
        wait_until(each_shows_the_pattern, 15, "the pattern in each PC's window", interval=0.5)
        # PC-07, the first picture, gets the show over its connection, and its caption says so:
        # "PC-07 (showing over its connection)" is more than twice as wide as "PC-07 (showing)".
        def caption_says_so():
            screenshot(shot)
            return first_caption_width(shot) > 150
        wait_until(caption_says_so, 10, "PC-07's caption to say it shows over its connection",
                   interval=0.5)
        # The student's clicks reach the student's programs meanwhile.
        xdotool("mousemove", *button_centre)
        xdotool("click", 1)
        wait_until(lambda: pattern.said("pressed"), 15, "the button pressed during the show")
        self.stop_and_see_each_desktop_back(console, servers)

    def test_one_pcs_screen_is_shown_to_the_others_and_a_console_gone_ends_the_show(self):
        servers, console, _, _, _ = self.room()
        source = 8
        # "Show this PC to the room" on PC-08's picture: Watch, then the selection's lock,
        # unlock, message and show, then this one.
        order = sorted(self.inspector.list_items(
            self.inspector.child(console.hwnd, NODE_LIST).hwnd), key=lambda i: i.index)
        index = [i.text for i in order].index(PCS[source])
        xdotool("mousemove", 170 + 212 + index % 2 * 412, 80 + 137 + index // 2 * 282)
        xdotool("click", 3)
        wait_until(lambda: self.inspector.find_window(cls="#32768"), 10, "the picture's menu")
        xdotool("key", *(["Down"] * 6), "Return")
        others = {h: s for h, s in servers.items() if h != source}
        for host, server in others.items():
            server.wait_for("cluma-screen: the show's whole picture is on the screen", 30,
                            f"PC-{source:02d}'s screen on PC-{host:02d}")
        # The console watches PC-08 at full size beside its thumbnail; PC-08 shows nothing.
        self.assertEqual(servers[source].lines.count(
            "cluma-screen: the console 127.0.0.1 is watching this screen"), 2)
        self.assertFalse(servers[source].said("shows its screen here"))
        wait_until(lambda: self.shows_of(2), 10, "a show window of each other PC")
        # The console ends without a word (a crash, a cable): each PC ends the show by itself
        # within its 10 s and gives the desktop back.
        self.app.stop()
        for host, server in others.items():
            server.wait_for("cluma-screen: the show ended: ", 20,
                            f"the show's end by itself on PC-{host:02d}")
        wait_until(lambda: not self.shows(), 5, "every show window gone")


if __name__ == "__main__":
    unittest.main()
