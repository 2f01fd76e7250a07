"""What a PC's Windows agent does for the console that proved itself: the power call, made
through the agent's record (under Wine the call itself does nothing) after the student's
notice; logging off and a web page, which the agent asks of the screen server's service over its
pipe: the page opens in the student's browser (a stand-in registered for web addresses) with
exactly the address, anything but a web address is refused, and the service answers only the
agent beside it."""

import os
import shutil
import subprocess

from harness import WINE, E2ETestCase, require_loopback, wait_until, wine_env

PC_ADDRESS = "127.0.0.9"
STRANGER_ADDRESS = "127.0.0.10"  # the agent's program from another folder
CONSOLE_ADDRESS = "127.0.0.1"
KEY_PORT = 12358
PAGE = "https://example.test/x?lesson=4&page=2"
NOT_RUNNING = "the screen server's service is not running"


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class PcCommandsTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        for address in (PC_ADDRESS, STRANGER_ADDRESS):
            require_loopback(address, "the PC's address")
        # The room's console key, given to the PC as an administrator does.
        self.trust_console_key()
        self.browsed = os.path.join(self.folder, "browser.txt")
        browser = os.path.join(self.folder, "record-browser.sh")
        with open(os.open(browser, os.O_WRONLY | os.O_CREAT, 0o700), "w") as f:
            f.write(f"#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '{self.browsed}'\n")
        self.set_browser(browser)
        self.record = os.path.join(self.folder, "power.txt")
        # The launcher and the agent side by side, as the package installs them (no screen
        # server: the launcher only says it cannot start one).
        self.programs = os.path.join(self.folder, "programs")
        os.mkdir(self.programs)
        for program in ("bin/cluma-screen-launcher.exe", "agent/cluma-agent.exe"):
            shutil.copy(os.path.join(self.win_build, program), self.programs)
        self.log = self.prefix_path("c:\\ProgramData\\ClumaDeck\\screen-log.txt")
        if os.path.exists(self.log):
            os.remove(self.log)
        self.serve(os.path.join(self.programs, "cluma-agent.exe"), PC_ADDRESS)

    def serve(self, agent, address):
        state = windows_path(os.path.join(self.folder, "state-" + address))
        process = subprocess.Popen(
            [WINE, agent, "serve", "--bind", address, "--port", "22357", "--state", state,
             "--power-record", windows_path(self.record)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=wine_env())
        self.addCleanup(lambda: (process.kill(), process.wait()))

    def wine(self, *command):
        done = subprocess.run([WINE, *command], env=wine_env(), capture_output=True, text=True,
                              errors="replace", timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def ask(self, *requests, pc=PC_ADDRESS):
        """The answers to the console's requests over one proven connection, once the agent
        took its hello."""
        console = os.path.join(self.native_build, "tests", "fakes", "cluma-agent-console")
        answers = []
        def proven():
            answers[:] = subprocess.run([console, CONSOLE_ADDRESS, pc, str(KEY_PORT),
                                         self.console_key_path(), *requests],
                                        capture_output=True, text=True, timeout=60
                                        ).stdout.splitlines()
            return answers[:1] != [] and answers[0].startswith("ok ")
        wait_until(proven, 30, "the agent to take the proven console's hello")
        return answers[1:]

    def recorded(self, path):
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return f.read().splitlines()

    def logged(self):
        with open(self.log, "rb") as f:
            return [line[len("cluma-screen-launcher: "):]
                    for line in f.read().decode("latin-1").split("\r\n")
                    if line.startswith("cluma-screen-launcher: ")]

    def test_power_open_and_refusal(self):
        self.assertEqual(self.ask(f"open {PAGE}", "power logoff 2"),
                         [f"open failed: {NOT_RUNNING}", f"power cannot: {NOT_RUNNING}"])

        launcher = os.path.join(self.programs, "cluma-screen-launcher.exe")
        self.wine(launcher, "service", "install")
        self.addCleanup(self.wine, launcher, "service", "uninstall")
        self.wine("net", "start", "ClumaDeckScreen")
        self.addCleanup(self.wine, "net", "stop", "ClumaDeckScreen")
        self.assertEqual(self.ask("mac", "power shutdown 0", "power logoff 2", f"open {PAGE}",
                                  "open file:///c:/windows"),
                         ["mac none", "power ok", "power ok", "open ok", "open refused"])
        # The launcher started the agent's helper as the student; ShellExecute handed the address
        # to winebrowser, which started the browser.
        wait_until(lambda: self.recorded(self.browsed), 20, "the stand-in browser")
        self.assertEqual(self.recorded(self.browsed), [PAGE])
        wait_until(lambda: len(self.recorded(self.record)) == 5, 15,
                   "the log-off after its 2 s count-down")
        # The count-down's log-off and the open may end in either order.
        failed_open, shutdown, notice, *asked = self.recorded(self.record)
        logoff, opened = sorted(asked)
        self.assertEqual(failed_open, f"pipe: open {PAGE} -> failed: {NOT_RUNNING}")
        # SHUTDOWN_POWEROFF | SHUTDOWN_FORCE_OTHERS, grace 0 after the notice; planned, other.
        self.assertEqual(shutdown, "InitiateShutdownW grace=0 flags=0x9 reason=0x80000000")
        self.assertRegex(notice, r"^WTSSendMessageW session=\d+ style=0x50030 timeout=2 wait=0 "
                                 r'title="ClumaDeck" message="You will be logged off in 2 '
                                 r'seconds. Please save your work now."$')
        self.assertEqual(opened, f"pipe: open {PAGE} -> ok")
        # The launcher made the call; Wine's WTSLogoffSession is not implemented.
        refused = "failed: Windows refused to log the session off: "
        self.assertTrue(logoff.startswith(f"pipe: logoff -> {refused}"), logoff)

        # The same program from another folder is not the agent beside the launcher.
        stranger = os.path.join(self.win_build, "agent", "cluma-agent.exe")
        self.serve(stranger, STRANGER_ADDRESS)
        self.assertEqual(self.ask(f"open {PAGE}", pc=STRANGER_ADDRESS),
                         ["open failed: the screen server's service did not take the agent's "
                          "request"])
        self.assertEqual(self.recorded(self.browsed), [PAGE])
        self.assertCountEqual([line for line in self.logged() if not line.startswith("cannot start ")],
                         [f"opened {PAGE} in the student's session",
                          "could not log the student off: " + logoff[len("pipe: logoff -> failed: "):],
                          f"refused a request from {windows_path(stranger)}: it is not the agent "
                          "beside this launcher"])
