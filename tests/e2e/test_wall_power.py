"""The wall's power commands: "Shut down" on the selection reaches its PC's agent alone, Ctrl+D
every PC's; a file: address is refused, a web address reaches every agent; after the console
restarts with one PC's agent stopped, that PC's tile stays and its Wake sends its packet."""

import os
import socket
import subprocess

from harness import CONSOLE_CLASS, NODE_LIST, E2ETestCase, centre, wait_until, xdotool

PCS = {7: ("PC-07", "02:00:00:00:00:07"), 8: ("PC-08", "02:00:00:00:00:08")}
SIXTY = "Give the students 60 seconds to save their work first?"


class KeyedAgent:
    """tests/fakes/keyed_agent.cpp on 127.0.0.HOST; said(b"asked ") is what it was asked."""

    def __init__(self, native_build, host, key_file, logs):
        self.log = open(os.path.join(logs, f"keyed-agent-{host}.log"), "w+b")
        self.process = subprocess.Popen(
            [os.path.join(native_build, "tests", "fakes", "cluma-keyed-agent"), f"127.0.0.{host}",
             *PCS[host][:1], key_file, PCS[host][1]], stdout=self.log)
        wait_until(lambda: self.said(b"serving"), 10, f"the keyed agent on 127.0.0.{host}")

    def said(self, start):
        self.log.seek(0)
        return [line[len(start):].decode() for line in self.log.read().splitlines()
                if line.startswith(start)]

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


class WallPowerTest(E2ETestCase):
    def answer(self, question, button):
        def box():
            found = self.inspector.message_box("ClumaDeck")
            return found if found and found[1].startswith(question) else None
        buttons = wait_until(box, 10, f"the box {question!r}")[2]
        self.click_on(buttons[button].hwnd, centre(buttons[button].rect), button,
                      foreground=False)
        wait_until(lambda: not box(), 10, f"the box {question!r} closed")

    def choose(self, index, ups):  # Wine keeps a menu's items to its process: none reads them
        """The item ups from the end of the menu on the tile at index, of two in one column."""
        xdotool("mousemove", 382, 217 + index * 282)
        xdotool("click", 3)
        wait_until(lambda: self.inspector.find_window(cls="#32768"), 10, "the wall's menu")
        xdotool("key", *(["Up"] * ups), "Return")

    def type_address(self, address):
        xdotool("key", "ctrl+o")
        dialog = wait_until(lambda: self.inspector.find_window(title="Open address on 2 PCs"),
                            10, "the address dialog")
        xdotool("mousemove", *centre(dialog.rect))  # the keyboard goes where the pointer is
        xdotool("type", "--delay", 30, address)
        xdotool("key", "Return")

    def listed(self, names):  # the node list's order once it holds names
        console = wait_until(lambda: self.inspector.find_window(cls=CONSOLE_CLASS), 40,
                             "the console")
        node_list = self.inspector.child(console.hwnd, NODE_LIST)
        items = lambda: sorted(self.inspector.list_items(node_list.hwnd), key=lambda i: i.index)
        wait_until(lambda: sorted(i.text for i in items()) == names, 30, names)
        return [i.text for i in items()]

    def test_power_commands_reach_the_selection_and_a_stopped_pc_stays_off(self):
        logs = os.path.join(self.folder, "logs")
        os.makedirs(logs)
        key_file = os.path.join(self.folder, "console-key")
        with open(key_file, "w") as f:
            f.write(self.make_console_key(self.console_key_path()))
        for name in ("pc-keys", "pc-room"):  # what an earlier test's console knew goes
            kept = os.path.join(os.path.dirname(self.console_key_path()), name)
            if os.path.exists(kept):
                os.remove(kept)
        agents = {host: KeyedAgent(self.native_build, host, key_file, logs) for host in PCS}
        for agent in agents.values():
            self.addCleanup(agent.stop)
        app = self.make_app()
        app.start()
        at07 = self.listed(["PC-07", "PC-08"]).index("PC-07")
        wait_until(lambda: all("mac" in agent.said(b"asked ") for agent in agents.values()), 20,
                   "each agent asked its hardware address after the scan")
        def asked(host):  # what the agent was asked besides each scan's "mac"
            return [r for r in agents[host].said(b"asked ") if r != "mac"]

        # From the menu's end: Exit, Open address..., Log off all..., Restart all..., Shut down
        # all..., Wake all, Open address on PC-07..., Log off PC-07..., Restart PC-07..., Shut
        # down PC-07...: at once, PC-07 alone.
        self.choose(at07, 10)
        self.answer("Shut down PC-07?", "Yes")
        self.answer(SIXTY, "No")
        wait_until(lambda: asked(7) == ["power shutdown 0"], 10, "PC-07 shut down now")
        xdotool("key", "ctrl+d")
        self.answer("Shut down 2 PCs?", "Yes")
        self.answer(SIXTY, "Yes")
        wait_until(lambda: asked(8) == ["power shutdown 60"], 10, "PC-08 shut down in 60 s")

        self.type_address("file:///c:/windows/system32/calc.exe")
        self.answer("Not sent: only a web address starting with http:// or https:// and a "
                    "host can be opened on the PCs (for example https://example.org/lesson).",
                    "OK")
        self.type_address("https://example.org/lesson?day=2")
        page = ["open https://example.org/lesson?day=2"]
        wait_until(lambda: asked(7)[2:] == asked(8)[1:] == page, 10, "each agent told the page")

        # The console again, with PC-08's agent stopped: PC-08's tile stays, after PC-07's.
        app.stop()
        agents[8].stop()
        app.start()
        self.listed(["PC-07"])
        self.guide_image("wall-off.png", (170, 80, 600, 672))
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as pc08:
            pc08.bind(("127.0.0.255", 9))
            pc08.settimeout(10)
            self.choose(1, 11)  # Wake PC-08, above Shut down PC-08...
            packet = pc08.recv(512)
        self.assertEqual(packet, b"\xff" * 6 + bytes.fromhex(PCS[8][1].replace(":", "")) * 16)
