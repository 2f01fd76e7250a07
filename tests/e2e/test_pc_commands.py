"""What a PC's Windows agent does for the console that proved itself: the power call, made
through the agent's record (under Wine the call itself does nothing) after the student's
notice, and a web page opened in the student's browser (a stand-in registered for web
addresses) with exactly the address, while anything but a web address is refused."""

import os
import subprocess

from harness import WINE, E2ETestCase, require_loopback, wait_until, wine_env

PC_ADDRESS = "127.0.0.9"
CONSOLE_ADDRESS = "127.0.0.1"
KEY_PORT = 12358
PAGE = "https://example.test/x?lesson=4&page=2"


class PcCommandsTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        require_loopback(PC_ADDRESS, "the PC's address")
        # The room's console key, given to the PC as an administrator does.
        self.trust_console_key()
        self.browsed = os.path.join(self.folder, "browser.txt")
        browser = os.path.join(self.folder, "record-browser.sh")
        with open(os.open(browser, os.O_WRONLY | os.O_CREAT, 0o700), "w") as f:
            f.write(f"#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '{self.browsed}'\n")
        self.set_browser(browser)
        self.record = os.path.join(self.folder, "power.txt")
        agent = os.path.join(self.win_build, "agent", "cluma-agent.exe")
        state = "Z:" + os.path.join(self.folder, "state").replace("/", "\\")
        self.agent = subprocess.Popen(
            [WINE, agent, "serve", "--bind", PC_ADDRESS, "--port", "22357", "--state", state,
             "--power-record", "Z:" + self.record.replace("/", "\\")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=wine_env())
        self.addCleanup(lambda: (self.agent.kill(), self.agent.wait()))

    def ask(self, *requests):
        """The answers to the console's hello and its requests, over one proven connection."""
        console = os.path.join(self.native_build, "tests", "fakes", "cluma-agent-console")
        asked = subprocess.run([console, CONSOLE_ADDRESS, PC_ADDRESS, str(KEY_PORT),
                                self.console_key_path(), *requests],
                               capture_output=True, text=True, timeout=60)
        return asked.stdout.splitlines()

    def recorded(self, path):
        return open(path).read().splitlines() if os.path.exists(path) else []

    def test_power_open_and_refusal(self):
        hello = []
        def proven():
            hello[:] = self.ask()
            return hello[:1] != [] and hello[0].startswith("ok ")
        wait_until(proven, 30, "the agent to take the proven console's hello")
        self.assertEqual(self.ask("mac", "power shutdown 0", "power logoff 2",
                                  f"open {PAGE}", "open file:///c:/windows"),
                         [hello[0], "mac none", "power ok", "power ok", "open ok", "open refused"])
        # ShellExecute hands the address to winebrowser, which starts the browser.
        wait_until(lambda: self.recorded(self.browsed), 20, "the stand-in browser")
        self.assertEqual(self.recorded(self.browsed), [PAGE])
        wait_until(lambda: len(self.recorded(self.record)) == 3, 10,
                   "the log-off after its 2 s count-down")
        shutdown, notice, logoff = self.recorded(self.record)
        # SHUTDOWN_POWEROFF | SHUTDOWN_FORCE_OTHERS, grace 0 after the notice; planned, other.
        self.assertEqual(shutdown, "InitiateShutdownW grace=0 flags=0x9 reason=0x80000000")
        self.assertRegex(notice, r"^WTSSendMessageW session=\d+ style=0x50030 timeout=2 wait=0 "
                                 r'title="ClumaDeck" message="You will be logged off in 2 '
                                 r'seconds. Please save your work now."$')
        session = notice.split()[1]
        self.assertEqual(logoff, f"WTSLogoffSession {session} wait=0")
