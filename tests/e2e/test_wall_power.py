"""The wall's power commands: the wall's menu offers waking, shutting down, restarting, logging
off and opening an address, each with its shortcut; "Shut down" on the selection reaches the
selected PC's agent alone, and on all every PC's; after the console restarts with one PC's
agent stopped, that PC stays on the wall with its last name, "off", and can be woken."""

import os
import socket
import subprocess
import tempfile

from harness import (CONSOLE_CLASS, NODE_LIST, E2ETestCase, centre, require_loopback,
                     wait_until, xdotool)

MENU_CLASS = "#32768"
PCS = {7: ("PC-07", "02:00:00:00:00:07"), 8: ("PC-08", "02:00:00:00:00:08")}


def tile_centre(index):
    """The middle of the wall's tile at index, of two: one column of 400 x 250, 12 apart."""
    return (170 + 12 + 200, 80 + 12 + 125 + index * (250 + 20 + 12))


class KeyedAgent:
    """A PC's agent as far as the console's requests go (tests/fakes/keyed_agent.cpp), run
    natively on 127.0.0.HOST; asked() is every request it was sent."""

    def __init__(self, native_build, host, name, key_file, mac, logs):
        self.address = f"127.0.0.{host}"
        require_loopback(self.address, "a keyed agent on")
        self.log_path = os.path.join(logs, f"keyed-agent-{self.address}.log")
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            [os.path.join(native_build, "tests", "fakes", "cluma-keyed-agent"), self.address, name,
             key_file, mac], stdin=subprocess.PIPE, stdout=self.log, stderr=subprocess.STDOUT)
        wait_until(lambda: b"serving" in self.read_log() or self.process.poll() is not None, 10,
                   f"the keyed agent on {self.address}")
        if self.process.poll() is not None:
            raise AssertionError(f"the keyed agent ended: {self.read_log()!r}")

    def read_log(self):
        with open(self.log_path, "rb") as f:
            return f.read()

    def asked(self):
        return [line[len("asked "):] for line in self.read_log().decode().splitlines()
                if line.startswith("asked ")]

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            self.process.wait(10)
        self.log.close()


class WallPowerTest(E2ETestCase):
    def answer(self, question, button):
        """Waits for the console's box saying question and presses button."""
        def box():
            found = self.inspector.message_box("ClumaDeck")
            return found if found and found[1].startswith(question) else None
        _, _, buttons = wait_until(box, 10, f"the box {question!r}")
        self.click_on(buttons[button].hwnd, centre(buttons[button].rect), button,
                      foreground=False)
        wait_until(lambda: not box(), 10, f"the box {question!r} closed")

    def choose(self, index, ups):
        """Chooses the item ups from the end of the wall's menu on the tile at index (the
        board, pen, magnifier and exit items end it; a greyed item is passed over, never
        chosen). Wine keeps a menu's items to its own process, so no other program reads them."""
        xdotool("mousemove", *tile_centre(index))
        xdotool("click", 3)
        wait_until(lambda: self.inspector.find_window(cls=MENU_CLASS), 10, "the wall's menu")
        xdotool("key", *(["Up"] * ups), "Return")
        wait_until(lambda: not self.inspector.find_window(cls=MENU_CLASS), 10, "no menu")

    def type_address(self, title, address):
        dialog = wait_until(lambda: self.inspector.find_window(title=title), 10, title)
        xdotool("mousemove", *centre(dialog.rect))  # the keyboard goes where the pointer is
        xdotool("type", "--delay", 30, address)
        xdotool("key", "Return")

    def test_power_commands_reach_the_selection_and_a_stopped_pc_stays_off(self):
        logs = os.path.join(self.folder, "logs")
        os.makedirs(logs, exist_ok=True)
        folder = tempfile.mkdtemp(prefix="cluma-power-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder]))
        key_file = os.path.join(folder, "console-key")
        with open(key_file, "w") as f:
            f.write(self.make_console_key(self.console_key_path()))
        # The PCs this console knows start empty: an earlier test's pins and room go.
        kept = os.path.dirname(self.console_key_path())
        for name in ("pc-keys", "pc-room"):
            if os.path.exists(os.path.join(kept, name)):
                os.remove(os.path.join(kept, name))
        agents = {}
        for host, (name, mac) in PCS.items():
            agents[host] = KeyedAgent(self.native_build, host, name, key_file, mac, logs)
            self.addCleanup(agents[host].stop)

        app = self.make_app()
        app.start()
        console = wait_until(lambda: self.inspector.find_window(cls=CONSOLE_CLASS), 40,
                             "the console")
        node_list = self.inspector.child(console.hwnd, NODE_LIST)
        wait_until(lambda: sorted(i.text for i in self.inspector.list_items(node_list.hwnd))
                   == ["PC-07", "PC-08"], 30, "both PCs in the node list")
        # After the scan, each PC's agent took the console and told its hardware address.
        wait_until(lambda: all("mac" in agent.asked() for agent in agents.values()), 20,
                   "each agent asked its hardware address")
        order = [i.text for i in sorted(self.inspector.list_items(node_list.hwnd),
                                        key=lambda i: i.index)]
        at07 = order.index("PC-07")

        # From the end of the menu on PC-07 (which selects it alone): Exit, Magnifier, Pen
        # colour, Annotation board, then Open address..., Log off all..., Restart all...,
        # Shut down all..., Wake all, Open address on PC-07..., Log off PC-07..., Restart
        # PC-07..., Shut down PC-07...: at once, PC-07's agent alone is told.
        self.choose(at07, 13)
        self.answer("Shut down PC-07?", "Yes")
        self.answer("Give the students 60 seconds to save their work first?", "No")
        wait_until(lambda: "power shutdown 0" in agents[7].asked(), 10,
                   "PC-07's agent told to shut down at once")
        # Then all, with the count-down: PC-08's first power request is this one.
        xdotool("key", "ctrl+d")
        self.answer("Shut down 2 PCs?", "Yes")
        self.answer("Give the students 60 seconds to save their work first?", "Yes")
        wait_until(lambda: all("power shutdown 60" in agent.asked() for agent in agents.values()),
                   10, "every agent told to shut down in 60 s")
        self.assertEqual([r for r in agents[8].asked() if r != "mac"], ["power shutdown 60"])

        # An address for all: a file: address is refused on the console and sent nowhere; a
        # web address reaches every agent as typed.
        xdotool("key", "ctrl+o")
        self.type_address("Open address on 2 PCs", "file:///c:/windows/system32/calc.exe")
        self.answer("Not sent: only a web address starting with http:// or https:// and a "
                    "host can be opened on the PCs (for example https://example.org/lesson).",
                    "OK")
        xdotool("key", "ctrl+o")
        self.type_address("Open address on 2 PCs", "https://example.org/lesson?day=2")
        wait_until(lambda: all("open https://example.org/lesson?day=2" in agent.asked()
                               for agent in agents.values()), 10, "every agent told the address")
        self.assertFalse(any(r.startswith("open file:") for a in agents.values()
                             for r in a.asked()))

        # The console starts again with PC-08's agent stopped: PC-08 stays, off, after PC-07.
        app.stop()
        agents[8].stop()
        app.start()
        console = wait_until(lambda: self.inspector.find_window(cls=CONSOLE_CLASS), 40,
                             "the console again")
        node_list = self.inspector.child(console.hwnd, NODE_LIST)
        wait_until(lambda: [i.text for i in self.inspector.list_items(node_list.hwnd)]
                   == ["PC-07"], 30, "PC-07 alone in the node list")
        # PC-08's tile, after PC-07's: Wake PC-08 (14 items from the end) sends its packet
        # to the console's /24's broadcast, with the hardware address its agent told.
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as pc08:
            pc08.bind(("127.0.0.255", 9))
            pc08.settimeout(10)
            self.choose(1, 14)
            packet, _ = pc08.recvfrom(512)
        self.assertEqual(packet, b"\xff" * 6 + bytes.fromhex(PCS[8][1].replace(":", "")) * 16)
