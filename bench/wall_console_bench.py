"""The console's CPU with a wall of 30 PCs, under Wine on loopback. 30 real agents and 30 of
the product's screen servers (wall_bench serve: natively, over noise desktops, each behind its
keyed door) on 127.0.0.10 to 127.0.0.39; the real console lists them and its wall shows them,
each screen made small by its server. The console process's CPU (utime + stime, % of one core)
over SECONDS, three times each:
  - the 30 PCs listed, no screen server answering (the wall says so and tries again): the
    console without pictures;
  - the wall showing 30 still screens;
  - the wall showing 30 screens of which 5 % changes once a second.

    wall_console_bench.py SECONDS
Runs inside scripts/bench's Wine session (DISPLAY, WINEPREFIX, CLUMA_WIN_BUILD,
CLUMA_NATIVE_BUILD), in its loopback-only network.
"""

import os
import pwd
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import CONSOLE_CLASS, NODE_LIST, Agent, App, Inspector, wait_until  # noqa: E402

PCS = range(10, 40)
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def cpu_percent(pid, seconds):
    before, start = cpu_ticks(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_ticks(pid) - before) / TICKS / (time.monotonic() - start) * 100


def console_key(native_build, folder):
    """The key the console proves itself with (this user's, in the prefix): its public half's
    file, which the room's screen servers trust."""
    user = pwd.getpwuid(os.getuid()).pw_name
    secret = os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", user, "AppData", "Local",
                          "ClumaDeck", "console-secret-key")
    public = subprocess.run([os.path.join(native_build, "tests", "screen", "cluma-screen-viewer"),
                             "--make-key", secret], capture_output=True, text=True,
                            check=True).stdout
    path = os.path.join(folder, "console-key")
    with open(path, "w") as f:
        f.write(public)
    # This run's PCs have new keys: the console's pins of an earlier run's go.
    pins = os.path.join(os.path.dirname(secret), "pc-keys")
    if os.path.exists(pins):
        os.remove(pins)
    return path


def main():
    seconds = float(sys.argv[1])
    win_build, native_build = os.environ["CLUMA_WIN_BUILD"], os.environ["CLUMA_NATIVE_BUILD"]
    folder = tempfile.mkdtemp(prefix="cluma-wall-bench-")
    key_file = console_key(native_build, folder)
    inspector, agents, app, room = Inspector(win_build), [], None, None
    try:
        agents = [Agent(native_build, host, f"PC-{host}", folder) for host in PCS]
        os.makedirs(os.path.join(folder, "app"))
        app = App(win_build, os.path.join(folder, "app"), "127.0.0.1 ")
        process = app.start()
        console = wait_until(lambda: inspector.find_window(cls=CONSOLE_CLASS), 60, "the console")
        node_list = inspector.child(console.hwnd, NODE_LIST)
        wait_until(lambda: len(inspector.list_items(node_list.hwnd)) == len(PCS), 60,
                   "the 30 PCs listed")
        time.sleep(10)  # every tile has tried its PC once
        without = [cpu_percent(process.pid, seconds) for _ in range(3)]

        room = subprocess.Popen([os.path.join(native_build, "bench", "wall_bench"), "serve",
                                 str(len(PCS)), str(PCS[0]), key_file], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        watched = []
        reader = threading.Thread(target=lambda: [watched.append(line) for line in room.stdout
                                                  if "is watching" in line], daemon=True)
        reader.start()
        wait_until(lambda: len(watched) >= len(PCS), 60, "the wall to watch every PC")
        time.sleep(5)  # every thumbnail's first whole picture is in
        still = [cpu_percent(process.pid, seconds) for _ in range(3)]

        changing_now = threading.Event()

        def change_every_second():
            while not changing_now.is_set():
                room.stdin.write("change\n")
                room.stdin.flush()
                time.sleep(1)
        changer = threading.Thread(target=change_every_second, daemon=True)
        changer.start()
        time.sleep(2)
        changing = [cpu_percent(process.pid, seconds) for _ in range(3)]
        changing_now.set()
        changer.join()
        if len(watched) != len(PCS):
            print(f"wall_console_bench: {len(watched)} connections for {len(PCS)} PCs: the wall "
                  "connected again", file=sys.stderr)

        def show(what, figures):
            print(f"{what}: console CPU {', '.join(f'{f:.1f}' for f in figures)} % of one core")
        show(f"30 PCs listed, no screen server ({seconds:.0f} s each)", without)
        show("the wall showing 30 still screens", still)
        show("the wall showing 30 screens changing 5 % once a second", changing)
    finally:
        if room is not None:
            room.stdin.close()
            room.wait(20)
        if app is not None:
            app.stop()
        for agent in agents:
            agent.stop()
        inspector.stop()


if __name__ == "__main__":
    main()
