"""The Linux screen's autostart script (packaging/linux/screen/cluma-screen-x11vnc): that it
serves on loopback alone (the agent's door takes the screen port), with which password and
name, and when it serves nothing, run with a stand-in x11vnc that records its command lines."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

from package_support import env

FAKE_X11VNC = """#!/bin/sh
printf '%s\\n' "$*" >>"$RECORD"
"""
NAMED = 'CLUMA_AGENT_OPTIONS="--console 192.168.1.10 --name Room12-PC3"\n'
X_SESSION = {"DISPLAY": ":4242", "XDG_SESSION_TYPE": "x11"}

# name, /etc/default/cluma-agent, the room password file, the session, then whether x11vnc is
# started, the password it is given, the desktop name.
CASES = [
    ("the agent's name, the fixed password", NAMED, None, X_SESSION, True, "fernway_417",
     "Room12-PC3"),
    ("the room password, the computer's name", None, "room-secret\r\nsecond line\n", X_SESSION,
     True, "room-secret", os.uname().nodename),
    ("Wayland session", NAMED, None, {"DISPLAY": ":0", "XDG_SESSION_TYPE": "wayland"}, False,
     None, None),
    ("no X display", NAMED, None, {"XDG_SESSION_TYPE": "tty"}, False, None, None),
]


class ScreenAutostartTest(unittest.TestCase):
    def setUp(self):
        self.script = os.path.join(env("CLUMA_SOURCE_DIR"), "packaging", "linux", "screen",
                                   "cluma-screen-x11vnc")
        self.folder = tempfile.mkdtemp(prefix="cluma-screen-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        bin_folder = os.path.join(self.folder, "bin")
        os.makedirs(bin_folder)
        with open(os.path.join(bin_folder, "x11vnc"), "w") as f:
            f.write(FAKE_X11VNC)
        os.chmod(os.path.join(bin_folder, "x11vnc"), 0o755)
        self.path = bin_folder + os.pathsep + os.environ["PATH"]

    def write(self, name, text):
        path = os.path.join(self.folder, "root", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if text is not None:
            with open(path, "w") as f:
                f.write(text)

    def test_the_script_serves_an_x_session_on_loopback_to_the_agents_door(self):
        for name, defaults, password, session, serves, secret, desktop in CASES:
            with self.subTest(name):
                shutil.rmtree(os.path.join(self.folder, "root"), ignore_errors=True)
                self.write("etc/default/cluma-agent", defaults)
                self.write("etc/cluma-agent/room-password", password)
                record = os.path.join(self.folder, "record-" + name.replace(" ", "-"))
                runtime = os.path.join(self.folder, "runtime-" + name.replace(" ", "-"))
                os.makedirs(runtime, mode=0o700)
                # The display's socket is missing: the script ends once x11vnc has ended.
                result = subprocess.run(
                    [self.script], capture_output=True, text=True, timeout=30,
                    env={"PATH": self.path, "RECORD": record, "XDG_RUNTIME_DIR": runtime,
                         "CLUMA_SCREEN_ROOT": os.path.join(self.folder, "root"), **session})
                self.assertEqual(result.returncode, 0, result.stderr)
                calls = []
                if os.path.exists(record):
                    with open(record) as f:
                        calls = f.read().splitlines()
                if not serves:
                    self.assertEqual(calls, [])
                    self.assertIn("cluma-screen-x11vnc: ", result.stderr)
                    continue
                # The password only in a file of this user's, never on a command line, which
                # every user of the machine may read.
                password_file = os.path.join(runtime, "cluma-screen", "passwd")
                self.assertEqual(calls, [
                    f"-display {session['DISPLAY']} -localhost -rfbport 5901 -desktop {desktop} "
                    f"-passwdfile {password_file} -forever -shared"])
                self.assertNotIn(secret, "\n".join(calls))
                with open(password_file) as f:
                    self.assertEqual(f.read(), secret + "\n")
                self.assertEqual(stat.S_IMODE(os.stat(password_file).st_mode), 0o600)


if __name__ == "__main__":
    unittest.main()
