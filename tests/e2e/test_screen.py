"""The screen server of a student PC: the real cluma-screen.exe serves the Wine desktop, and a
viewer (a native libvncclient program) on the console's address gets a window's colours from it
and clicks that window's button through it; a viewer on any other address is refused, and the
refusal is logged; a Linux PC's agent lets only the room's console through to its served
screen, and the console's viewer refuses a screen too large to hold. The launcher service starts
the server in the user's session, where the user's programs may not end it, starts it again when
it ends, passes its lines into the log, refuses to run with a log that is a link, and answers the
console's Ctrl+Alt+Del."""

import contextlib
import os
import socket
import struct
import subprocess
import tempfile
import threading
import unittest

from harness import (PARAMETERS, SCREEN, VIEWER_CLASS, VIEWER_PASSWORD, WINE, E2ETestCase, pixel,
                     require_loopback, screenshot, wait_until, wine_env, xdotool)

PORT = 5931
SCREEN_PORT = 5900  # the launcher's server, which takes no --port without a ScreenPort setting
PC_ADDRESS = "127.0.0.9"
CONSOLE_ADDRESS = "127.0.0.1"
# The policy that lets services raise the secure attention sequence (reg.exe's words).
SAS_POLICY = ["HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "/v",
              "SoftwareSASGeneration"]
# Ctrl+Alt+Del as the viewer's menu sends it: keysyms from keysymdef.h.
CTRL_ALT_DEL = [("ffe3", "down"), ("ffe9", "down"), ("ffff", "down"), ("ffff", "up"),
                ("ffe9", "up"), ("ffe3", "up")]
STRANGER_ADDRESS = "127.0.0.7"
# A Linux PC of its own, so that the viewer's pin of the Windows PC's key stays apart.
LINUX_PC_ADDRESS = "127.0.0.10"
# The most a viewer may take while it refuses a screen too large to hold.
VIEWER_MEMORY_LIMIT = 100 * 1024 * 1024
QUARTERS = [(220, 20, 60), (30, 144, 255), (50, 205, 50), (255, 215, 0)]
LOCK_COLOUR = (16, 32, 64)  # the lock's background
MESSAGE_TITLE = "Message from the presenter"
LOCK_TITLE = "Screen locked by the presenter"


class Output:
    """A process's standard output, gathered line by line by a thread of its own; each wait
    takes the lines up to the one it waited for."""

    def __init__(self, process):
        self.process = process
        self.lines = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.process.stdout:
            self.lines.append(raw.decode("latin-1").rstrip("\r\n"))

    def _take_line(self, matches, timeout, what):
        """The first line that matches, taking the lines up to it."""
        def seen():
            for index, line in enumerate(list(self.lines)):
                if matches(line):
                    del self.lines[:index + 1]
                    return line
            if self.process.poll() is not None and not self.reader.is_alive():
                raise AssertionError(f"{what}: the program ended ({self.lines})")
            return None
        return wait_until(seen, timeout, what, interval=0.05)

    def wait_for_text(self, text, timeout, what):
        """The first line that holds text, taking the lines up to it."""
        return self._take_line(lambda line: text in line, timeout, what)

    def wait_for(self, prefix, timeout, what):
        return self._take_line(lambda line: line.startswith(prefix), timeout, what)


class ClaimingScreen:
    """A screen server on loopback that claims a screen of the given size, far larger than it
    could send, and counts the connections it gets: what a student's own program behind the
    screen port could claim."""

    def __init__(self, width, height):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.connections = 0
        self.size = struct.pack(">HH", width, height)
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections += 1
            with connection:
                try:
                    connection.sendall(b"RFB 003.008\n")
                    connection.recv(12)
                    connection.sendall(b"\x01\x01")  # one security type: none
                    connection.recv(1)
                    connection.sendall(b"\x00\x00\x00\x00")  # security passed
                    connection.recv(1)  # the client's init
                    pixel_format = struct.pack(">BBBBHHHBBB3x", 32, 24, 0, 1, 255, 255, 255,
                                               16, 8, 0)
                    name = b"claims too much"
                    connection.sendall(self.size + pixel_format + struct.pack(">I", len(name)) +
                                       name)
                    # Then, as a viewer that took the size would get it: 1000 whole rows in the
                    # raw encoding (120 MB), which it would write into its frame.
                    rows = 1000
                    width = struct.unpack(">H", self.size[:2])[0]
                    connection.sendall(struct.pack(">BxH", 0, 1) +
                                       struct.pack(">HHHHi", 0, 0, width, rows, 0))
                    row = bytes(width * 4)
                    for _ in range(rows):
                        connection.sendall(row)
                    while connection.recv(4096):
                        pass
                except OSError:
                    pass

    def close(self):
        self.listener.close()


def peak_memory(pid):
    """The most memory the process has held (its high-water mark), in bytes."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no memory figure for process {pid}")


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, depth, pixels = data.split(maxsplit=4)
    assert magic == b"P6" and depth == b"255", "not the viewer's frame"
    return int(width), pixels


class ScreenServerTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        for address in (PC_ADDRESS, CONSOLE_ADDRESS, STRANGER_ADDRESS):
            require_loopback(address, "the screen test's address")
        # The room's console key, as an administrator gives it to the PC: the one the console
        # and its viewer under Wine prove themselves with, which the test's native viewer uses
        # as well.
        self.trust_console_key()
        self.processes = []
        self.addCleanup(self.stop_processes)

    def start(self, command, windows=True):
        process = subprocess.Popen([WINE, *command] if windows else command,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, env=wine_env())
        self.processes.append(process)
        return Output(process)

    def stop_processes(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
            process.wait()
            for pipe in (process.stdin, process.stdout):
                pipe.close()

    def viewer(self, source, key=None, port=PORT):
        """The test's viewer from source, proving itself with the console's key (or another
        one's key file, or "-" for none)."""
        program = os.path.join(self.native_build, "tests", "screen", "cluma-screen-viewer")
        return self.start([program, source, PC_ADDRESS, str(port), VIEWER_PASSWORD,
                           key or self.console_key_path()], windows=False)

    def ask(self, viewer, command):
        viewer.process.stdin.write((command + "\n").encode())
        viewer.process.stdin.flush()
        return viewer.wait_for("", 10, f"the viewer's answer to {command!r}")

    def test_the_console_watches_and_clicks_and_a_stranger_is_refused(self):
        window = self.start([os.path.join(self.win_build, "tests", "fakes", "pattern-window.exe")])
        left, top, right, bottom = map(int, window.wait_for("ready", 30, "the pattern").split()[1:])
        button = [int(v) for v in window.wait_for("button", 5, "the button").split()[1:]]
        server = self.start([os.path.join(self.win_build, "bin", "cluma-screen.exe"),
                             "--port", str(PORT)])
        serving = server.wait_for("cluma-screen: serving the screen as ", 30, "the server")
        name = serving.split('"')[1]

        console = self.viewer(CONSOLE_ADDRESS)
        connected = console.wait_for("connected", 30, "the console's viewer").split()
        self.assertEqual(" ".join(connected[1:-2]), name)
        server.wait_for(f"cluma-screen: the console {CONSOLE_ADDRESS} is watching this screen", 10,
                        "the server's line for the console")
        frame = os.path.join(self.folder, "frame.ppm")
        half = (right - left) // 4
        centres = [(left + half, top + half), (right - half, top + half),
                   (left + half, bottom - half), (right - half, bottom - half)]

        def pattern_arrived():
            self.assertEqual(self.ask(console, f"frame {frame}"), "ok")
            width, pixels = read_ppm(frame)
            seen = [tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x, y in centres]
            return seen == QUARTERS
        wait_until(pattern_arrived, 20, "the pattern in the console's viewer", interval=0.2)

        self.assertEqual(self.ask(console, f"click {(button[0] + button[2]) // 2} "
                                           f"{(button[1] + button[3]) // 2}"), "ok")
        window.wait_for("pressed", 15, "the click through the viewer to press the button")

        # From the console's own address: a viewer with a key of its own, and one without any.
        stranger_key = os.path.join(self.folder, "stranger-key")
        stranger = self.viewer(CONSOLE_ADDRESS, stranger_key)
        self.assertEqual(stranger.wait_for("", 30, "the stranger's viewer"), "refused")
        server.wait_for(f"cluma-screen: refused a connection from {CONSOLE_ADDRESS}: its key ",
                        10, "the refusal's line")
        keyless = self.viewer(STRANGER_ADDRESS, "-")
        self.assertEqual(keyless.wait_for("", 30, "the keyless viewer"), "refused")
        server.wait_for(f"cluma-screen: refused a connection from {STRANGER_ADDRESS}: it did not "
                        f"prove itself with the room's console key", 10, "the refusal's line")

        # What a viewer that comes later sees: the console's viewer leaves; a white window comes
        # over the whole screen and a viewer sees it, then leaves too; while nobody watches,
        # dashes one pixel high appear on the window, each on another row of its band of rows:
        # whichever rows a look that only samples the screen reads, most of the dashes lie on
        # others. The next viewer gets them all in its first picture, as a new viewer is given a
        # whole look at the screen.
        def leave(viewer):
            viewer.process.stdin.write(b"quit\n")
            viewer.process.stdin.flush()
            server.wait_for(f"cluma-screen: the console {CONSOLE_ADDRESS} stopped watching this "
                            f"screen", 10, "the server's line for the viewer's leaving")
        leave(console)
        xdotool("mousemove", SCREEN[0] - 1, SCREEN[1] - 1)  # the pointer away from the dashes
        drawing = self.start([os.path.join(self.win_build, "tests", "fakes", "pattern-window.exe"),
                              "dashes"])
        dashes = []  # (x, y, width) each, then the window says it is ready
        while (line := drawing.wait_for("", 30, "the white window")).startswith("dash "):
            dashes.append(tuple(map(int, line.split()[1:])))
        self.assertTrue(line.startswith("ready"), line)
        self.assertGreater(len(dashes), 1)

        def dash_colours(path):
            """The colours of the dashes' pixels in a picture of the screen, each dash's own."""
            width, pixels = read_ppm(path)
            return [{pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]
                     for x in range(left, left + length)} for left, y, length in dashes]
        white, black = [{b"\xff\xff\xff"}] * len(dashes), [{b"\0\0\0"}] * len(dashes)
        shot = os.path.join(self.folder, "screen.png")

        def on_screen(colours):
            screenshot(shot)
            subprocess.run(["convert", shot, "-depth", "8", shot + ".ppm"], check=True)
            return dash_colours(shot + ".ppm") == colours

        def first_picture():
            viewer = self.viewer(CONSOLE_ADDRESS)
            viewer.wait_for("connected", 30, "a viewer")
            first = os.path.join(self.folder, "first.ppm")
            wait_until(lambda: self.ask(viewer, f"first {first}") == "ok", 20,
                       "the viewer's first picture", interval=0.2)
            return viewer, dash_colours(first)

        wait_until(lambda: on_screen(white), 20, "the white window on the screen", interval=0.2)
        watcher, seen = first_picture()
        self.assertEqual(seen, white, "the white window in a viewer's first picture")
        leave(watcher)
        drawing.process.stdin.write(b"draw\n")
        drawing.process.stdin.flush()
        drawing.wait_for("drawn", 10, "the dashes")
        wait_until(lambda: on_screen(black), 20, "the dashes on the screen", interval=0.2)
        _, seen = first_picture()
        missing = sum(colours != black[0] for colours in seen)
        self.assertEqual(missing, 0, f"of the {len(dashes)} dashes, missing from the next "
                                     f"viewer's first picture")

    def test_the_console_locks_the_screen_sends_a_message_and_unlocks(self):
        """The lock covers the served screen with its picture, which the console's viewer sees
        too, and a click there no longer reaches the desktop's window. Wine's BlockInput is a
        stub, so what refuses the click here is the lock's window over the desktop and its
        input hooks; the server itself drops the console's input while the screen is locked."""
        window = self.start([os.path.join(self.win_build, "tests", "fakes", "pattern-window.exe")])
        left, top, right, bottom = map(int, window.wait_for("ready", 30, "the pattern").split()[1:])
        button = [int(v) for v in window.wait_for("button", 5, "the button").split()[1:]]
        middle = ((button[0] + button[2]) // 2, (button[1] + button[3]) // 2)
        server = self.start([os.path.join(self.win_build, "bin", "cluma-screen.exe"),
                             "--port", str(PORT)])
        server.wait_for("cluma-screen: serving the screen as ", 30, "the server")
        console = self.viewer(CONSOLE_ADDRESS)
        console.wait_for("connected", 30, "the console's viewer")
        # A corner of the desktop's window: the lock's padlock and line are nearer the middle.
        centre = (left + 8, top + 8)
        shot = self.artifact("screen-locked.png")
        frame = os.path.join(self.folder, "frame.ppm")

        def locked_on_screen():
            screenshot(shot)
            return pixel(shot, *centre) == LOCK_COLOUR

        def locked_in_viewer():
            self.assertEqual(self.ask(console, f"frame {frame}"), "ok")
            width, pixels = read_ppm(frame)
            at = (centre[1] * width + centre[0]) * 3
            return tuple(pixels[at:at + 3]) == LOCK_COLOUR

        self.assertEqual(self.ask(console, "lock Eyes to the front"), "ok")
        server.wait_for(f"cluma-screen: the console {CONSOLE_ADDRESS} locked this screen", 10,
                        "the server's line for the lock")
        # Without the launcher service the lock's record is in the server's output.
        self.assertEqual(server.wait_for("cluma-screen-lock: ", 10, "the lock's record"),
                         "cluma-screen-lock: on " + b"Eyes to the front".hex())
        wait_until(locked_on_screen, 15, "the lock's picture over the screen", interval=0.3)
        wait_until(locked_in_viewer, 15, "the lock's picture in the console's viewer",
                   interval=0.3)
        self.guide_image("screen-locked.png")

        # The lock's window ignores a request to close, and comes back over the whole screen
        # when something moves it away (it looks every quarter of a second).
        lock = self.inspector.find_window(title=LOCK_TITLE)
        self.inspector.post(lock.hwnd, 0x0010)  # WM_CLOSE
        self.inspector.post(lock.hwnd, 0x0112, 0xF060)  # WM_SYSCOMMAND, SC_CLOSE
        self.inspector.move(lock.hwnd, SCREEN[0] - 10, SCREEN[1] - 10, 10, 10)
        wait_until(lambda: self.inspector.find_window(title=LOCK_TITLE).rect ==
                   (0, 0, SCREEN[0], SCREEN[1]), 5, "the lock back over the whole screen",
                   interval=0.1)
        wait_until(locked_on_screen, 5, "the lock's picture back", interval=0.3)

        # Clicks on the desktop's button, the student's and the console's, reach nothing.
        xdotool("mousemove", *middle)
        xdotool("click", 1)
        self.assertEqual(self.ask(console, f"click {middle[0]} {middle[1]}"), "ok")

        # The presenter's message, over the lock; the student closes it.
        self.assertEqual(self.ask(console, "message Hand in at ten"), "ok")
        message = wait_until(lambda: self.inspector.find_window(title=MESSAGE_TITLE), 10,
                             "the presenter's message")
        self.inspector.command(message.hwnd, 1)  # its OK
        wait_until(lambda: self.inspector.find_window(title=MESSAGE_TITLE) is None, 10,
                   "the message closed")

        self.assertEqual(self.ask(console, "unlock"), "ok")
        server.wait_for(f"cluma-screen: the console {CONSOLE_ADDRESS} unlocked this screen", 10,
                        "the server's line for the unlock")
        self.assertEqual(server.wait_for("cluma-screen-lock: ", 10, "the unlock's record"),
                         "cluma-screen-lock: off")
        wait_until(lambda: not locked_on_screen(), 15, "the desktop back", interval=0.3)
        self.assertNotIn("pressed", window.lines, "a click while locked reached the button")
        xdotool("click", 1)
        window.wait_for("pressed", 15, "the button pressed once the lock is gone")

    def test_a_viewer_of_another_make_gets_nothing_from_the_console_address(self):
        # Debian's TigerVNC viewer, from the console's own address (127.0.0.1, as this machine
        # connects by default): it waits for the server's greeting, as every screen viewer
        # does, and the door sends it none; it never gets as far as a password.
        server = self.start([os.path.join(self.win_build, "bin", "cluma-screen.exe"),
                             "--port", str(PORT)])
        server.wait_for("cluma-screen: serving the screen as ", 30, "the server")
        viewer = subprocess.run(
            ["xtigervncviewer", "-AlertOnFatalError=0", "-ReconnectOnError=0",
             "-Log=*:stderr:100", f"{PC_ADDRESS}::{PORT}"], capture_output=True, text=True,
            timeout=60, env=os.environ)
        server.wait_for(f"cluma-screen: refused a connection from {CONSOLE_ADDRESS}: it did not "
                        f"prove itself with the room's console key", 10, "the refusal's line")
        # It says the server dropped the connection before the session, and never saw the
        # server's protocol version, the first thing a screen server sends.
        self.assertIn("End of stream", viewer.stderr)
        self.assertNotIn("Server supports RFB protocol version", viewer.stderr)
        self.assertNotIn("is watching", "\n".join(server.lines))

    def test_a_linux_pcs_door_serves_only_the_room_console_and_the_viewer_survives_any_size(self):
        # A Linux PC: its agent keeps the screen port and relays only the room's console to the
        # served screen on loopback, here one that claims 30000 x 30000 pixels (3.6 GB).
        screen = ClaimingScreen(30000, 30000)
        self.addCleanup(screen.close)
        key_folder = tempfile.mkdtemp(prefix="cluma-room-key-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", key_folder]))
        os.chmod(key_folder, 0o755)  # the agent runs as nobody
        key_file = os.path.join(key_folder, "console-key")
        with open(key_file, "w") as f:
            f.write(self.make_console_key(self.console_key_path()))
        os.chmod(key_file, 0o644)
        self.start_agent(LINUX_PC_ADDRESS, "Linux PC",
                         arguments=["--relay-screen", str(screen.port), "--console-key", key_file])
        # This run's PC key is new: the viewer's pin of an earlier run's goes.
        pins = os.path.join(os.path.dirname(self.console_key_path()), "pc-keys")
        if os.path.exists(pins):
            os.remove(pins)

        # A viewer of another make, from the console's own address, never reaches the screen.
        viewer = subprocess.run(
            ["xtigervncviewer", "-AlertOnFatalError=0", "-ReconnectOnError=0",
             "-Log=*:stderr:100", f"{LINUX_PC_ADDRESS}::{SCREEN_PORT}"], capture_output=True,
            text=True, timeout=60, env=os.environ)
        self.assertIn("End of stream", viewer.stderr)
        self.assertEqual(screen.connections, 0)

        # The console's viewer proves itself, is let through, and refuses the size before it
        # holds a frame: it says why in its window and stays small.
        viewer = self.start([os.path.join(self.win_build, "bin", "korvidVi.exe"),
                             LINUX_PC_ADDRESS, *PARAMETERS.split()])
        viewer.wait_for(f"korvidVi: refused the screen of {LINUX_PC_ADDRESS}:{SCREEN_PORT}: too "
                        f"large", 30, "the refusal")
        self.assertEqual(screen.connections, 1)
        window = self.inspector.find_window(cls=VIEWER_CLASS)
        texts = [child.text for child in self.inspector.children(window.hwnd)]
        self.assertTrue(any("sent a screen larger than the viewer shows" in text
                            for text in texts), texts)
        self.assertLess(peak_memory(viewer.process.pid), VIEWER_MEMORY_LIMIT)

    def test_the_room_password_is_asked_and_a_presenter_with_another_is_told_so(self):
        server = self.start([os.path.join(self.win_build, "bin", "cluma-screen.exe")])
        server.wait_for("cluma-screen: serving the screen as ", 30, "the server")
        # Read by the server at its start: this PC serves with the fixed password, while the
        # presenter's PC (the same prefix here) was installed with a room password.
        room_key = ["HKLM\\SOFTWARE\\ClumaDeck", "/v", "RoomPassword"]
        subprocess.run([WINE, "reg", "add", *room_key, "/d", "Room4-secret", "/f"],
                       env=wine_env(), check=True, capture_output=True)
        self.addCleanup(subprocess.run, [WINE, "reg", "delete", *room_key, "/f"],
                        env=wine_env(), capture_output=True)
        viewer = self.start([os.path.join(self.win_build, "bin", "korvidVi.exe"), PC_ADDRESS,
                             *PARAMETERS.split()])
        viewer.wait_for(f"korvidVi: wrong password for {PC_ADDRESS}:5900", 30, "the refusal")
        window = self.inspector.find_window(cls=VIEWER_CLASS)
        texts = [child.text for child in self.inspector.children(window.hwnd)]
        self.assertTrue(any(f"{PC_ADDRESS} did not accept the password" in text
                            for text in texts), texts)

        # A server started once the room password is set asks for it: the fixed password no
        # longer opens the screen, the room's does.
        room_server = self.start([os.path.join(self.win_build, "bin", "cluma-screen.exe"),
                                  "--port", str(PORT)])
        room_server.wait_for("cluma-screen: serving the screen as ", 30, "the second server")
        for password, answer in ((VIEWER_PASSWORD, "refused"), ("Room4-secret", "connected")):
            with self.subTest(password):
                program = os.path.join(self.native_build, "tests", "screen", "cluma-screen-viewer")
                viewer = self.start([program, CONSOLE_ADDRESS, PC_ADDRESS, str(PORT), password,
                                     self.console_key_path()], windows=False)
                self.assertEqual(viewer.wait_for("", 30, "the viewer").split()[0], answer)

    def launcher(self, *command):
        """Runs cluma-screen-launcher.exe, or Windows' own net or sc, to its end."""
        if command[0] not in ("net", "sc"):
            command = (os.path.join(self.win_build, "bin", "cluma-screen-launcher.exe"),
                       *command)
        return subprocess.run([WINE, *command], env=wine_env(), capture_output=True, text=True,
                              errors="replace", timeout=60)

    def run_ok(self, *command):
        done = self.launcher(*command)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def install_launcher(self):
        self.run_ok("service", "install")
        self.addCleanup(self.launcher, "service", "uninstall")
        self.addCleanup(self.launcher, "net", "stop", "ClumaDeckScreen")

    def service_status(self):
        """What sc reports: {"STATE": "4  RUNNING", "SERVICE_EXIT_CODE": "0  (0x0)", ...}."""
        fields = {}
        for line in self.launcher("sc", "query", "ClumaDeckScreen").stdout.splitlines():
            name, _, value = line.partition(":")
            fields[name.strip()] = value.strip()
        return fields

    def screen_log(self):
        return self.prefix_path("c:\\ProgramData\\ClumaDeck\\screen-log.txt")

    def log_lines(self):
        with open(self.screen_log(), "rb") as f:
            return f.read().decode("latin-1").split("\r\n")

    def logged(self, line_start):
        """How many lines of the log start so."""
        if not os.path.exists(self.screen_log()):
            return 0
        return sum(line.startswith(line_start) for line in self.log_lines())

    @contextlib.contextmanager
    def launcher_started_with_the_port_taken(self):
        """A fresh log, the launcher installed and started while another program holds the
        screen port, which it keeps until the block ends."""
        if os.path.exists(self.screen_log()):
            os.remove(self.screen_log())
        self.install_launcher()
        with socket.socket() as taken:
            # The tests before may leave connections to the port in TIME_WAIT: that must not
            # stop this bind, and the socket still keeps every other listener off the port.
            taken.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            taken.bind(("", SCREEN_PORT))
            taken.listen()
            self.run_ok("net", "start", "ClumaDeckScreen")
            yield

    def test_the_launcher_keeps_a_server_running_in_the_session(self):
        logged = self.logged
        # While another program holds the screen port, each server the launcher starts says so
        # and ends, and the launcher starts it again. The server's lines reach the log through
        # the launcher's pipe, all of them before the launcher's line about its end.
        with self.launcher_started_with_the_port_taken():
            wait_until(lambda: logged("cluma-screen-launcher: the screen server ended (code 2); "
                                      "starting it again"), 30, "a server to end for the port")
        self.assertIn(f"cluma-screen: cannot listen on port {SCREEN_PORT} (is another screen "
                      "server running?)", self.log_lines())
        self.assertTrue(logged("cluma-screen-launcher: started the screen server in session "))
        wait_until(lambda: logged("cluma-screen: serving the screen as ") == 1, 30,
                   "the launcher to start a server that serves once the port is free")

        # The user's own programs may not end the server: Wine, like Windows, checks an opening
        # of a process against its DACL, which lets them only wait for it and see it listed.
        # (That the OWNER RIGHTS entry also keeps the student from rewriting that DACL, Wine
        # does not show: tests/screen/session_process_win32_test.cpp reads the DACL back.)
        [server] = self.inspector.processes("cluma-screen.exe")
        [answer] = self.inspector.ask(f"kill {server}")
        self.assertTrue(answer.startswith("refused "), answer)
        self.assertEqual(self.inspector.processes("cluma-screen.exe"), [server])
        self.run_ok("net", "stop", "ClumaDeckScreen")
        wait_until(lambda: not self.inspector.processes("cluma-screen.exe"), 10,
                   "the server to end with the service")
        self.assertEqual(self.log_lines()[-2:], ["cluma-screen-launcher: stopped", ""])

    def test_a_locked_pcs_server_that_ends_at_once_is_started_again_ever_later(self):
        """While the lock's record says locked, a server that cannot serve (another program
        holds its port) is started again after 0.2 s, then twice as long each time; each pause
        is said once, and every start follows a said pause."""
        record = self.prefix_path("c:\\ProgramData\\ClumaDeck\\screen-lock.txt")
        os.makedirs(os.path.dirname(record), exist_ok=True)
        with open(record, "wb") as f:
            f.write(b"cluma-screen-lock: on " + b"Pens down".hex().encode() + b"\n")
        self.addCleanup(lambda: os.path.exists(record) and os.remove(record))
        ended = "cluma-screen-launcher: the screen server ended (code 2); starting it again in "
        with self.launcher_started_with_the_port_taken():
            wait_until(lambda: self.logged(ended + "3.2 s"), 60, "the fifth pause")
            self.run_ok("net", "stop", "ClumaDeckScreen")
        lines = self.log_lines()
        pauses = [line[len(ended):] for line in lines if line.startswith(ended)]
        self.assertEqual(pauses, ["0.2 s", "0.4 s", "0.8 s", "1.6 s", "3.2 s"])
        starts = self.logged("cluma-screen-launcher: started the screen server in session ")
        # The first start, one after each pause but perhaps the last, which the stop may end.
        self.assertIn(starts - len(pauses), (0, 1), lines)

    def test_a_lock_stays_across_the_servers_restart_through_the_launcher(self):
        """The launcher keeps the lock the server's output tells it in its folder, which the
        student may read but not change; a server started again (by a stop and start of the
        service here, as at the PC's restart) locks the screen at once. Wine shows a service's
        programs on no screen: the server's log says what it showed."""
        log = self.screen_log()
        if os.path.exists(log):
            os.remove(log)
        record = self.prefix_path("c:\\ProgramData\\ClumaDeck\\screen-lock.txt")
        if os.path.exists(record):
            os.remove(record)
        # A lock left behind would lock the next test's servers: it goes whatever happens.
        self.addCleanup(lambda: os.path.exists(record) and os.remove(record))
        self.install_launcher()
        self.run_ok("net", "start", "ClumaDeckScreen")
        wait_until(lambda: self.logged("cluma-screen: serving the screen as "), 30,
                   "the launcher's server")
        console = self.viewer(CONSOLE_ADDRESS, port=SCREEN_PORT)
        console.wait_for("connected", 30, "the console's viewer")
        self.assertEqual(self.ask(console, "lock Back in five"), "ok")

        def recorded():
            if not os.path.exists(record):
                return None
            with open(record, "rb") as f:
                return f.read()
        wait_until(lambda: recorded() == b"cluma-screen-lock: on " + b"Back in five".hex().encode()
                   + b"\n", 10, "the lock's record in the launcher's folder")
        self.assertEqual(self.logged(f"cluma-screen: the console {CONSOLE_ADDRESS} locked this "
                                     "screen"), 1)
        self.assertEqual(self.logged("cluma-screen-lock: "), 0, "records stay out of the log")

        self.run_ok("net", "stop", "ClumaDeckScreen")
        self.run_ok("net", "start", "ClumaDeckScreen")
        wait_until(lambda: self.logged("cluma-screen: this screen is locked again, as it was "
                                       "before the restart"), 30, "the lock on again")
        console = self.viewer(CONSOLE_ADDRESS, port=SCREEN_PORT)
        console.wait_for("connected", 30, "the console's viewer again")
        self.assertEqual(self.ask(console, "unlock"), "ok")
        wait_until(lambda: recorded() == b"cluma-screen-lock: off\n", 10, "the unlock recorded")

    def test_the_consoles_ctrl_alt_del_reaches_the_launcher_which_says_what_became_of_it(self):
        # Wine has no secure attention sequence. What shows here is the way there: the console's
        # keys reach the launcher's server, which asks the service, and the service's answer in
        # the log, without the policy that lets services raise it and then with it, where it
        # calls nothing (Wine's SendSAS is a stub that would abort the service).
        log = self.screen_log()
        if os.path.exists(log):
            os.remove(log)
        subprocess.run([WINE, "reg", "delete", *SAS_POLICY, "/f"], env=wine_env(),
                       capture_output=True)
        self.install_launcher()
        self.run_ok("net", "start", "ClumaDeckScreen")
        wait_until(lambda: self.logged("cluma-screen: serving the screen as "), 30,
                   "the launcher's server")
        [server] = self.inspector.processes("cluma-screen.exe")
        console = self.viewer(CONSOLE_ADDRESS, port=SCREEN_PORT)
        console.wait_for("connected", 30, "the console's viewer")

        def ctrl_alt_del():
            for keysym, direction in CTRL_ALT_DEL:
                self.assertEqual(self.ask(console, f"key {keysym} {direction}"), "ok")

        where = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System\\" \
                "SoftwareSASGeneration"
        ctrl_alt_del()
        wait_until(lambda: self.logged(f"cluma-screen-launcher: cannot raise Ctrl+Alt+Del: {where} "
                                       "is not set"), 30, "the launcher's answer without the policy")
        self.assertEqual(self.logged(f"cluma-screen: the console {CONSOLE_ADDRESS} asked for "
                                     "Ctrl+Alt+Del; the service is to raise it"), 1)

        subprocess.run([WINE, "reg", "add", *SAS_POLICY, "/t", "REG_DWORD", "/d", "1", "/f"],
                       env=wine_env(), check=True, capture_output=True)
        self.addCleanup(subprocess.run, [WINE, "reg", "delete", *SAS_POLICY, "/f"],
                        env=wine_env(), capture_output=True)
        ctrl_alt_del()
        wait_until(lambda: self.logged("cluma-screen-launcher: cannot raise Ctrl+Alt+Del in "
                                       "session "), 30, "the launcher's answer with the policy")
        [answer] = [line for line in self.log_lines()
                    if line.startswith("cluma-screen-launcher: cannot raise Ctrl+Alt+Del in ")]
        self.assertIn(": this is Wine, whose sas.dll has SendSAS only as a stub", answer)
        self.assertEqual(self.logged(f"cluma-screen: the console {CONSOLE_ADDRESS} asked for "
                                     "Ctrl+Alt+Del; the service is to raise it"), 2)
        # Neither the service nor its server ended on the way, and the console still watches.
        self.assertTrue(self.service_status().get("STATE", "").endswith("RUNNING"))
        self.assertEqual(self.inspector.processes("cluma-screen.exe"), [server])
        self.assertEqual(self.logged("cluma-screen-launcher: the screen server ended"), 0)
        self.assertEqual(self.ask(console, f"frame {os.path.join(self.folder, 'frame.ppm')}"),
                         "ok")

    def test_the_launcher_stops_when_its_log_is_a_link(self):
        # A student who could make the folder before the launcher claimed it leaves a hard link
        # to another file in the log's place: SYSTEM would write into that file.
        log = self.screen_log()
        if os.path.exists(log):
            os.remove(log)
        other = self.prefix_path("c:\\ProgramData\\cluma-screen-test-system-file.txt")
        self.addCleanup(os.remove, other)
        with open(other, "wb") as f:
            f.write(b"not the screen server's\r\n")
        os.link(other, log)
        self.addCleanup(os.remove, log)
        self.install_launcher()
        self.launcher("sc", "start", "ClumaDeckScreen")
        wait_until(lambda: self.service_status().get("STATE", "").endswith("STOPPED"), 30,
                   "the service to stop by itself")
        status = self.service_status()
        # ERROR_SERVICE_SPECIFIC_ERROR, and the launcher's own code for a log it refuses.
        self.assertEqual(status["WIN32_EXIT_CODE"].split()[0], "1066", status)
        self.assertEqual(status["SERVICE_EXIT_CODE"].split()[0], "3", status)
        with open(other, "rb") as f:
            self.assertEqual(f.read(), b"not the screen server's\r\n")
        self.assertFalse(self.inspector.processes("cluma-screen.exe"))


if __name__ == "__main__":
    unittest.main()
