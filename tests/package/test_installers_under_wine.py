"""The x86_64 Windows Installer packages installed, upgraded and removed by Wine's msiexec in
a Wine prefix of the test's own: the console's keeps the presenter's localIp.txt and makes it
only in a real folder of its own, the agent's runs its service, which answers a probe on
loopback with the name given at install time, and the screen server's launcher service, and
writes the room password."""

import glob
import json
import os
import shlex
import shutil
import socket
import struct
import subprocess
import tempfile
import time
import unittest

from package_support import env

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
# msiexec ends with 1603 for a failed install; a Unix exit status keeps its low byte.
INSTALL_FAILED = 1603 % 256
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
SERVICE_KEY = r"HKLM\SYSTEM\CurrentControlSet\Services\ClumaDeckAgent"
# The shortcut file's header keeps its keyboard shortcut at byte 0x40.
LINK_HOTKEY_OFFSET = 0x40
HOTKEY_CTRL_ALT_H = 0x0648
ROOM_NAME = "Room 4 PC 7"
ROOM_PASSWORD = "Room4-secret"
ROOM_KEY = r"HKLM\SOFTWARE\ClumaDeck"
SAS_POLICY = (r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System",
              "SoftwareSASGeneration")
SERVICES = ("ClumaDeckAgent", "ClumaDeckScreen")
# A second for the stop itself, the rest for a loaded machine.
STOP_WITHIN_S = 5
# A Unix user other than the one Wine runs as: Wine shows its folders with another owner.
OTHER_UID = 65534
# Wine's accounts API makes no groups (it reports a new one as made, then knows no such name),
# so the console's package is given a group Wine knows, as a school names its own teachers'.
PRESENTERS = "PRESENTERS=Users"
# The agent's three rules as its package makes them on a school's network.
RULES_ADDED = [("ClumaDeck agent", "12357,12358", "10.1.0.0/16,localsubnet", "domain,private"),
               ("ClumaDeck screen server", "5900", "10.1.0.0/16,localsubnet", "domain,private"),
               ("ClumaDeck shown screen", "12359", "10.1.0.0/16,localsubnet", "domain,private")]
# A console's public key (the first of RFC 8032's Ed25519 examples).
ROOM_CONSOLE_KEY = ("cluma-console-key "
                    "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a\n")


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def free_loopback_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def probe(port):
    """The name the agent on a loopback port answers with; None while nothing listens."""
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=5) as connection:
            answer = b""
            while chunk := connection.recv(64):
                answer += chunk
            return answer
    except ConnectionRefusedError:
        return None


class InstallersUnderWineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.console_msi = env("CLUMA_CONSOLE_MSI")
        cls.agent_msi = env("CLUMA_AGENT_MSI")
        cls.version = env("CLUMA_VERSION")
        with open(env("CLUMA_MSI_RECIPE")) as f:
            cls.recipe = json.load(f)
        cls.folder = tempfile.mkdtemp(prefix="cluma-installers-")
        cls.environment = {**os.environ, "WINEPREFIX": os.path.join(cls.folder, "prefix"),
                           "WINEDEBUG": "-all",
                           # A test's stand-in netsh.exe, where one is put, before Wine's own.
                           "WINEDLLOVERRIDES": "mscoree,mshtml=;netsh.exe=n,b",
                           "WINEARCH": "win64"}
        cls.drive_c = os.path.join(cls.environment["WINEPREFIX"], "drive_c")
        cls.keeper = None
        try:
            cls.start_session()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def start_session(cls):
        """The prefix's session, started inside this test's network namespace and kept up
        until the end: a service lives only as long as its session, and every socket of a
        session is made by its wineserver, in that server's namespace."""
        # Making the prefix runs the session's start twice, so that session has two service
        # managers, each answering some of the requests: one never knows the service the
        # other installed. It is left to end before the session the test uses starts.
        subprocess.run([WINE, "wineboot", "-i"], env=cls.environment, check=True,
                       capture_output=True)
        subprocess.run([WINESERVER, "-w"], env=cls.environment, check=True)
        ready = os.path.join(cls.folder, "session-ready")
        cls.keeper = subprocess.Popen([WINE, env("CLUMA_SESSION_KEEPER"), windows_path(ready)],
                                      env=cls.environment, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not os.path.exists(ready):
            if cls.keeper.poll() is not None or time.monotonic() > deadline:
                raise AssertionError("the Wine session of the test's prefix did not start")
            time.sleep(0.1)

    @classmethod
    def tearDownClass(cls):
        subprocess.run([WINESERVER, "-k"], env=cls.environment, capture_output=True)
        subprocess.run([WINESERVER, "-w"], env=cls.environment, capture_output=True)
        if cls.keeper is not None:
            cls.keeper.wait()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def wine(self, *arguments):
        return subprocess.run([WINE, *arguments], env=self.environment, capture_output=True,
                              text=True, errors="replace")

    def msiexec(self, *arguments):
        """msiexec's exit code; its verbose log is kept for a failure's message."""
        log = os.path.join(self.folder, "msiexec.log")
        result = self.wine("msiexec", *arguments, "/qn", "/l*v", windows_path(log))
        self.last_log = ""
        if os.path.exists(log):
            with open(log, "rb") as f:
                self.last_log = f.read().decode("utf-16" if f.peek(2)[:2] == b"\xff\xfe"
                                                else "latin-1", errors="replace")
        return result.returncode

    def assert_installs(self, *arguments):
        code = self.msiexec(*arguments)
        self.assertEqual(code, 0, self.last_log[-3000:])

    def registry_value(self, key, name):
        result = self.wine("reg", "query", key, "/v", name)
        if result.returncode != 0:
            return None
        for line in result.stdout.splitlines():
            parts = line.strip().split(None, 2)
            if parts and parts[0] == name:
                return parts[2] if len(parts) > 2 else ""
        return None

    def installed_products(self, name):
        """{product code: version} of the installed products called name."""
        result = self.wine("reg", "query", UNINSTALL_KEY)
        found = {}
        # Subkeys are listed by their full names, one a line.
        for key in (line.strip() for line in result.stdout.splitlines()):
            if key.endswith("}") and "\\{" in key:
                if self.registry_value(key, "DisplayName") == name:
                    found[key] = (self.registry_value(key, "DisplayVersion"),
                                  self.registry_value(key, "Publisher"))
        return found

    def service_state(self, name="ClumaDeckAgent"):
        """The service's state as the service manager reports it; None when not installed."""
        result = self.wine("sc", "query", name)
        for line in result.stdout.splitlines():
            if line.split(":")[0].strip() == "STATE":
                return line.split()[-1]
        return None

    def wait_for_service(self, state, what, name="ClumaDeckAgent"):
        deadline = time.monotonic() + STOP_WITHIN_S
        while self.service_state(name) != state:
            if time.monotonic() > deadline:
                self.fail(f"waited {STOP_WITHIN_S} s for {what}: {self.service_log()}")
            time.sleep(0.1)

    def service_log(self):
        log = os.path.join(self.drive_c, "ProgramData", "ClumaDeck", "agent-log.txt")
        if not os.path.exists(log):
            return "no service log"
        with open(log, errors="replace") as f:
            return f.read()

    def shortcuts(self, name):
        return glob.glob(os.path.join(self.drive_c, "**", name), recursive=True)

    def bumped_console_package(self, kind="console"):
        """The console's (or the agent's) package again, as the next version."""
        major, minor, patch = self.version.split(".")
        version = f"{major}.{minor}.{int(patch) + 1}"
        defines = [f"Version={version}" if d.startswith("Version=") else d
                   for d in self.recipe[kind]["defines"]]
        output = os.path.join(self.folder, f"ClumaDeck-{kind}-{version}.msi")
        command = ["python3", self.recipe["make_msi"], self.recipe[kind]["wxs"], output,
                   "--arch", self.recipe["arch"]]
        for define in defines:
            command += ["-D", define]
        subprocess.run(command, check=True)
        return output, version

    def test_console_installs_silently_keeps_the_presenters_address_and_uninstalls(self):
        folder = os.path.join(self.drive_c, "Program Files", "ClumaDeck")
        address_file = os.path.join(folder, "localIp.txt")
        package = windows_path(self.console_msi)

        # A LOCALIP that is no address stops the install before anything is changed.
        self.assertEqual(self.msiexec("/i", package, "LOCALIP=room4", PRESENTERS), INSTALL_FAILED)
        self.assertIn("LOCALIP must be the console's own address", self.last_log)
        self.assertFalse(os.path.exists(os.path.join(folder, "ClumaDeck.exe")))

        self.assert_installs("/i", package, "LOCALIP=127.0.0.1", PRESENTERS)
        self.assertEqual(sorted(os.listdir(folder)),
                         ["ClumaDeck.exe", "LICENSE.txt", "cluma-scan.exe", "help.png", "ipSet.PNG",
                          "korvidVi.exe", "localIp.txt"])
        with open(address_file, "rb") as f:
            self.assertEqual(f.read(), b"127.0.0.1 ")
        self.assertEqual(len(self.shortcuts("ClumaDeck.lnk")), 1)
        self.assertEqual(list(self.installed_products("ClumaDeck").values()),
                         [(self.version, "ClumaDeck")])

        # A repair, which any user may start, leaves the file to the room: gone, it stays gone.
        os.remove(address_file)
        self.assert_installs("/i", package, "REINSTALL=ALL", "REINSTALLMODE=omus")
        self.assertFalse(os.path.exists(address_file), "the setup actions ran on a repair")

        # The presenter sets another address; the next version keeps it, LOCALIP or not.
        with open(address_file, "wb") as f:
            f.write(b"127.0.0.2 ")
        newer, newer_version = self.bumped_console_package()
        self.assert_installs("/i", windows_path(newer), "LOCALIP=127.0.0.3", PRESENTERS)
        with open(address_file, "rb") as f:
            self.assertEqual(f.read(), b"127.0.0.2 ")
        self.assertEqual(list(self.installed_products("ClumaDeck").values()),
                         [(newer_version, "ClumaDeck")], "the older version was replaced")

        self.assert_installs("/x", windows_path(newer))
        self.assertEqual(os.listdir(folder), ["localIp.txt"], "only the presenter's data stays")
        self.assertEqual(self.shortcuts("ClumaDeck.lnk"), [])
        self.assertEqual(self.installed_products("ClumaDeck"), {})

    def test_console_makes_localip_txt_only_in_a_real_folder_of_its_own(self):
        package = windows_path(self.console_msi)
        foreign = os.path.join(self.folder, "foreign")
        os.makedirs(foreign)
        os.chown(foreign, OTHER_UID, OTHER_UID)
        real = os.path.join(self.folder, "real")
        os.makedirs(real)
        link = os.path.join(self.folder, "link")
        os.symlink(real, link)
        cases = [(foreign, "is owned by"), (link, "(a reparse point)")]
        for folder, reason in cases:
            with self.subTest(reason):
                code = self.msiexec("/i", package, "LOCALIP=127.0.0.1", PRESENTERS,
                                    "INSTALLDIR=" + windows_path(folder) + "\\")
                self.assertEqual(code, INSTALL_FAILED, self.last_log[-3000:])
                self.assertIn("localIp.txt is not made: the folder", self.last_log)
                self.assertIn(reason, self.last_log)
                for place in (folder, real):
                    self.assertFalse(os.path.exists(os.path.join(place, "ClumaDeck.exe")),
                                     "the install was rolled back")
                self.assertEqual(self.installed_products("ClumaDeck"), {})

    def key_file(self, name):
        return os.path.join(self.drive_c, "ProgramData", "ClumaDeck", name)

    def assert_others_may_read(self, path, may):
        """Wine keeps no file's access list: it maps what a program gave the file onto the Unix
        mode, where an entry for Everyone becomes the bits of others. Which groups read the file
        besides is shown on Windows only (the deployment guide's "verified where")."""
        self.assertEqual(os.stat(path).st_mode & 0o007, 0o004 if may else 0, path)

    def read_text(self, path):
        with open(path) as f:
            return f.read()

    def test_console_makes_the_rooms_key_that_only_its_presenters_read(self):
        package = windows_path(self.console_msi)
        secret_path, public_path = self.key_file("console-secret-key"), self.key_file("console-key")
        for path in (secret_path, public_path): # an earlier test's install left its key
            if os.path.exists(path):
                os.remove(path)
        # A group that can be neither found nor made stops the install, which says so.
        self.assertEqual(self.msiexec("/i", package, "LOCALIP=127.0.0.1", "PRESENTERS=No group"),
                         INSTALL_FAILED)
        self.assertIn('presenters\' group "No group" can be neither found nor made',
                      self.last_log)
        self.assertFalse(os.path.exists(secret_path))

        self.assert_installs("/i", package, "LOCALIP=127.0.0.1", PRESENTERS)
        secret = self.read_text(secret_path)
        self.assertRegex(secret, r"^cluma-console-secret-key [0-9a-f]{128}\n$")
        # An Ed25519 secret key ends with its public half.
        self.assertEqual(self.read_text(public_path), f"cluma-console-key {secret[-65:]}")
        self.assert_others_may_read(secret_path, False)
        self.assert_others_may_read(public_path, True)
        # Wine reads back no access list it was given (only one made from the Unix mode: the
        # owner, the system, and Everyone where others may read), so the group the file was
        # given is the one the install's log names: Users, by its well-known SID.
        self.assertIn('readable by the system, the administrators and "Users" (S-1-5-32-545) '
                      'alone', self.last_log)

        # The next version keeps it, and so does a removal: a new key would lock the console
        # out of every PC that trusts this one.
        newer, _ = self.bumped_console_package()
        self.assert_installs("/i", windows_path(newer), PRESENTERS)
        self.assertEqual(self.read_text(secret_path), secret)
        self.assert_installs("/x", windows_path(newer))
        self.assertEqual(self.read_text(secret_path), secret)

        # A second presenter's PC imports the pair; a public key is no pair to import.
        copies = os.path.join(self.folder, "key-copies")
        os.makedirs(copies, exist_ok=True)
        for path in (secret_path, public_path):
            shutil.copy(path, copies)
            os.remove(path)
        imported = "CONSOLEKEYFILE=" + windows_path(os.path.join(copies, "console-key"))
        self.assertEqual(self.msiexec("/i", package, "LOCALIP=127.0.0.1", PRESENTERS, imported),
                         INSTALL_FAILED)
        self.assertIn("CONSOLEKEYFILE must be a copy of another presenter's PC's", self.last_log)
        self.assertFalse(os.path.exists(secret_path))
        imported = "CONSOLEKEYFILE=" + windows_path(os.path.join(copies, "console-secret-key"))
        self.assert_installs("/i", package, "LOCALIP=127.0.0.1", PRESENTERS, imported)
        self.assertEqual(self.read_text(secret_path), secret)
        # The pair travels to the deferred action in its data, which Windows keeps out of the
        # log (MsiHiddenProperties, the action's hidden target: see the package's tables);
        # Wine's msiexec writes every property into its log whatever that list says.
        self.assert_installs("/x", package)

    def test_agent_refuses_a_malformed_setting_and_takes_the_rooms_console_key(self):
        package = windows_path(self.agent_msi)
        path = self.key_file("console-key")
        secret_file = os.path.join(self.folder, "console-secret-key")
        with open(secret_file, "w") as f:
            f.write("cluma-console-secret-key " + "00" * 64 + "\n")
        settings = (f"PORT={free_loopback_port()}", f"SCREENPORT={free_loopback_port()}")
        line = ROOM_CONSOLE_KEY.rstrip("\n")
        refused = [
            (("CONSOLEKEY=cluma-console-key d75a98",), "CONSOLEKEY must be the line"),
            ((f"CONSOLEKEY={line[1:]}",), "CONSOLEKEY must be the line"),
            ((f"CONSOLEKEY={line}", "CONSOLEKEYFILE=" + windows_path(secret_file)), "not both"),
            (("CONSOLEKEYFILE=" + windows_path(secret_file),), "CONSOLEKEYFILE must be a copy"),
            (("CONSOLEKEYFILE=" + windows_path(secret_file + "-none"),),
             "CONSOLEKEYFILE cannot be read"),
            (("CONSOLE=192.168.1",), 'CONSOLE must be the console\'s address as four numbers'),
            (("CONSOLE=192.168.1.10 ",), "CONSOLE must be the console's address"),
            (("PORT=0",), 'PORT must be a port number from 1 to 65535, not "0".'),
            (("SCREENPORT=59OO",), "SCREENPORT must be a port number"),
            (("AGENTNAME=" + "x" * 64,), "AGENTNAME must be at most 63 characters"),
            (("FIREWALL=no",), 'FIREWALL must be 1 (make the firewall rules) or 0 (make none), '
                               'not "no".'),
        ]
        for given, reason in refused:
            with self.subTest(given):
                self.assertEqual(self.msiexec("/i", package, *settings, *given), INSTALL_FAILED,
                                 self.last_log[-3000:])
                self.assertIn(reason, self.last_log)
                self.assertIsNone(self.service_state(), "nothing was installed")
                self.assertFalse(os.path.exists(path))

        # A school's own policy that lets services raise Ctrl+Alt+Del already stays as it is.
        self.wine("reg", "add", SAS_POLICY[0], "/v", SAS_POLICY[1], "/t", "REG_DWORD", "/d", "3",
                  "/f")
        self.assert_installs("/i", package, *settings, f"CONSOLEKEY={line}")
        self.assertEqual(self.registry_value(*SAS_POLICY), "0x3")
        self.assertEqual(self.read_text(path), ROOM_CONSOLE_KEY)
        self.assert_others_may_read(path, True)
        for service in SERVICES:
            self.wine("sc", "stop", service)
            self.wait_for_service("STOPPED", f"{service} to stop", service)
        self.assert_installs("/x", package)
        for service in SERVICES:
            self.wait_for_service(None, f"{service} to be removed", service)
        os.remove(path)
        self.assertEqual(self.registry_value(*SAS_POLICY), "0x3", "a removal keeps the policy")

    def test_agent_installs_as_a_running_service_that_answers_with_its_name(self):
        # A service left by an earlier run that was killed would hold the name.
        for service in SERVICES:
            if self.service_state(service) is not None:
                self.wine("sc", "stop", service)
                self.wine("sc", "delete", service)
        port = free_loopback_port()
        # The screen server's own port, not 5900, which another test may hold.
        settings = (f"AGENTNAME={ROOM_NAME}", f"PORT={port}", f"SCREENPORT={free_loopback_port()}",
                    f"ROOMPASSWORD={ROOM_PASSWORD}")
        package = windows_path(self.agent_msi)
        self.assert_installs("/i", package, *settings)
        self.assertEqual(self.registry_value(SERVICE_KEY + r"\Parameters", "Name"), ROOM_NAME)
        self.assertEqual(self.registry_value(SERVICE_KEY, "ObjectName"),
                         r"NT AUTHORITY\LocalService")
        self.assertEqual(self.registry_value(ROOM_KEY, "RoomPassword"), ROOM_PASSWORD)
        # Services may raise Ctrl+Alt+Del (1): the screen server's service does it for the viewer.
        self.assertEqual(self.registry_value(*SAS_POLICY), "0x1")
        self.wait_for_service("RUNNING", "the screen server's launcher", "ClumaDeckScreen")

        # msiexec waits for the service to report running, which it does once it listens.
        self.assertEqual(probe(port), ROOM_NAME.encode(), self.service_log())

        [link] = self.shortcuts("Ask the presenter.lnk")
        with open(link, "rb") as f:
            header = f.read(LINK_HOTKEY_OFFSET + 2)
        self.assertEqual(struct.unpack_from("<H", header, LINK_HOTKEY_OFFSET)[0],
                         HOTKEY_CTRL_ALT_H)

        # Uninstalling asks the running service to stop and removes its entry. Wine's msiexec
        # does not wait for the stop (Windows Installer does: the ServiceControl table's Wait),
        # so the program, still running for a moment, is left behind here.
        self.assert_installs("/x", package)
        for service in SERVICES:
            self.wait_for_service(None, f"{service} to stop and be removed", service)
        self.assertIsNone(probe(port), "the service was stopped")
        self.assertIsNone(self.registry_value(SERVICE_KEY, "ImagePath"))
        # Wine 8's msiexec runs RemoveRegistryValues but leaves the room password's value (the
        # log names the component); whether Windows removes it is not checked here.

        # Stopped first, as Windows Installer waits for them, the uninstall leaves nothing.
        self.assert_installs("/i", package, *settings)
        for service in SERVICES:
            self.assertEqual(self.wine("sc", "stop", service).returncode, 0)
            self.wait_for_service("STOPPED", f"{service} to stop", service)
        self.assert_installs("/x", package)
        for service in SERVICES:
            self.wait_for_service(None, f"{service} to be removed", service)
        folder = os.path.join(self.drive_c, "Program Files", "ClumaDeck agent")
        self.assertFalse(os.path.exists(folder), os.listdir(folder) if os.path.exists(folder)
                         else "")
        self.assertEqual(self.shortcuts("Ask the presenter.lnk"), [])

    def agent_settings(self):
        """What an upgrade or a repair must keep. Wine's sc prints nothing for qc: the
        services' settings are read from their keys."""
        services = [tuple(self.registry_value(SERVICE_KEY[:-len(SERVICES[0])] + service, name)
                          for name in ("Start", "ObjectName", "ImagePath"))
                    for service in SERVICES]
        return {"password": self.registry_value(ROOM_KEY, "RoomPassword"),
                "console": self.registry_value(SERVICE_KEY + r"\Parameters", "Console"),
                "key": self.read_text(self.key_file("console-key")),
                "policy": self.registry_value(*SAS_POLICY), "services": services}

    @staticmethod
    def rules_added(calls, lines=None):
        """Each rule the stand-in netsh was asked to add: its name, ports, addresses and
        networks."""
        if lines is None:
            with open(calls) as f:
                lines = [line for line in f if " add rule " in line]
        rules = []
        for line in lines:
            words = dict(word.split("=", 1) for word in
                         shlex.split(line.split(" add rule ", 1)[1]) if "=" in word)
            rules.append(tuple(words.get(k) for k in ("name", "localport", "remoteip", "profile")))
        return sorted(rules)

    def policy_line(self):
        """What the install's log says of the firewall's policy."""
        lines = [line for line in self.last_log.splitlines()
                 if "firewall applies the rules" in line or "Warning: " in line]
        self.assertTrue(lines, "the firewall's policy was not reported")
        return lines[-1]

    def stop_services(self):
        """Stops both services as Windows Installer does before it replaces their programs
        (the ServiceControl table's Wait): Wine's msiexec asks and goes on, so the service's
        old process, still stopping, fails the start that follows (seen: StartServices
        returning 1627, "service failed to start")."""
        for service in SERVICES:
            self.wine("sc", "stop", service)
            self.wait_for_service("STOPPED", f"{service} to stop", service)

    def test_agent_upgrade_and_repair_keep_every_setting(self):
        # Wine's msiexec reads one registry view whatever a search's 64-bit bit says, and its
        # removals leave registry values behind: the 64-bit search and the policy's permanence
        # are shown by the tables (test_installer_attributes), not here.
        for service in SERVICES:  # left by a test that failed
            self.wine("sc", "stop", service)
            self.wine("sc", "delete", service)
        # The school lets Ease of Access programs raise Ctrl+Alt+Del (2): services are added.
        self.wine("reg", "add", SAS_POLICY[0], "/v", SAS_POLICY[1], "/t", "REG_DWORD", "/d", "2",
                  "/f")
        newer, newer_version = self.bumped_console_package("agent")
        # Wine's netsh makes and shows no rule: a stand-in records each firewall command.
        system32 = os.path.join(self.drive_c, "windows", "system32")
        netsh = os.path.join(system32, "netsh.exe")
        shutil.copy(netsh, netsh + ".wine")
        self.addCleanup(shutil.move, netsh + ".wine", netsh)
        shutil.copy(env("CLUMA_RECORDING_NETSH"), netsh)
        calls = os.path.join(system32, "netsh-calls.txt")
        run = "C:\\Program Files\\ClumaDeck agent\\%s.exe service run"
        expected = {"password": ROOM_PASSWORD, "console": "127.0.0.5", "key": ROOM_CONSOLE_KEY,
                    "policy": "0x3", "services": [
                        ("0x2", r"NT AUTHORITY\LocalService", run % "cluma-agent"),
                        ("0x2", "LocalSystem", run % "cluma-screen-launcher")]}
        steps = [("install", (self.agent_msi, f"ROOMPASSWORD={ROOM_PASSWORD}", "CONSOLE=127.0.0.5",
                              "CONSOLEKEY=" + ROOM_CONSOLE_KEY.rstrip("\n"),
                              "FIREWALLREMOTEIP=10.1.0.0/16,localsubnet")),
                 ("upgrade", (newer,)), ("repair", (newer, "REINSTALL=ALL", "REINSTALLMODE=omus"))]
        for step, (package, *settings) in steps:
            with self.subTest(step):
                if step != "install":
                    self.stop_services()
                if os.path.exists(calls):
                    os.remove(calls)
                self.assert_installs("/i", windows_path(package), *settings)
                self.assertEqual(self.agent_settings(), expected)
                # Each rule made again with the settings kept (the profiles left out, so the
                # school's default), and the firewall asked whether it applies them.
                self.assertEqual(self.rules_added(calls), RULES_ADDED)
                self.assertIn("the firewall", self.policy_line())
        # Wine's msiexec runs no rollback action (seen: a stand-in netsh refusing the add, the
        # undo and the rules' restore were not run), so the restore is shown by the tables.
        self.assertEqual(list(self.installed_products("ClumaDeck agent").values()),
                         [(newer_version, "ClumaDeck")], "the older version was replaced")
        self.stop_services()
        self.assert_installs("/x", windows_path(newer))
        for service in SERVICES:
            self.wait_for_service(None, f"{service} to be removed", service)
        # The room's console key and the school's policy stay; the pin went with the service.
        settings = self.agent_settings()
        self.assertEqual((settings["key"], settings["policy"], settings["console"]),
                         (ROOM_CONSOLE_KEY, "0x3", None))
        os.remove(self.key_file("console-key"))

if __name__ == "__main__":
    unittest.main()
