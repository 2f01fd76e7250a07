"""The two Windows Installer packages of this build folder, read table by table: what each
installs, where, as which service, with which properties, and how an upgrade finds it."""

import os
import unittest

from msi_tables import properties, summary, table
from package_support import env

ATTRIBUTE_64BIT = 256
# Ctrl+Alt+H: the key H with Ctrl (2) and Alt (4) in the high byte.
HOTKEY_CTRL_ALT_H = 0x0648
UPGRADE_CODES = {
    ("console", "x86_64"): "{7D672522-F561-4959-B2D8-9B4C3A69EC6D}",
    ("console", "i686"): "{BF8C5064-7FB9-4966-97EA-79BEBFCA8F8C}",
    ("agent", "x86_64"): "{72B7603B-5104-4B21-9439-30AF4949D50C}",
    ("agent", "i686"): "{21B27EEE-F995-46D5-BA78-22FF3E56AA4D}",
}
PARAMETERS = r"SYSTEM\CurrentControlSet\Services\ClumaDeckAgent\Parameters"
# What a user's command line may pass to the installing service: only what an upgrade needs.
SECURE = {"WIX_DOWNGRADE_DETECTED", "WIX_UPGRADE_DETECTED"}
RESTART = "1"  # SC_ACTION_RESTART
# Each service: display name, type, start, account and arguments.
SERVICES = [("ClumaDeckAgent", ("ClumaDeck agent", "16", "2", r"NT AUTHORITY\LocalService",
                                "service run")),
            ("ClumaDeckScreen", ("ClumaDeck screen server", "16", "2", "LocalSystem",
                                 "service run"))]


class InstallerTablesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.arch = env("CLUMA_PACKAGE_ARCH")
        cls.version = env("CLUMA_VERSION")
        cls.console = env("CLUMA_CONSOLE_MSI")
        cls.agent = env("CLUMA_AGENT_MSI")

    def test_each_package_is_named_versioned_and_keyed_for_major_upgrades(self):
        cases = [("console", self.console, "ClumaDeck", f"ClumaDeck-{self.version}"),
                 ("agent", self.agent, "ClumaDeck agent", f"ClumaDeck-agent-{self.version}")]
        platform = {"x86_64": "x64", "i686": "Intel"}[self.arch]
        for kind, path, product, stem in cases:
            with self.subTest(kind):
                self.assertEqual(os.path.basename(path), f"{stem}-windows-{self.arch}.msi")
                found = properties(path)
                self.assertEqual(found["ProductName"], product)
                self.assertEqual(found["ProductVersion"], self.version)
                self.assertEqual(found["Manufacturer"], "ClumaDeck")
                self.assertIn("GNU General Public License, version 2 or later",
                              found["ARPCOMMENTS"])
                self.assertEqual(found["UpgradeCode"], UPGRADE_CODES[(kind, self.arch)])
                self.assertEqual(summary(path)["Template"], f"{platform};1033")
                # An older version is found and removed; a newer one stops the install.
                upgrades = {(row["VersionMin"], row["VersionMax"], row["ActionProperty"])
                            for row in table(path, "Upgrade")}
                self.assertEqual(upgrades, {("", self.version, "WIX_UPGRADE_DETECTED"),
                                            (self.version, "", "WIX_DOWNGRADE_DETECTED")})
                icon = found["ARPPRODUCTICON"]
                self.assertIn(icon, {row["Name"] for row in table(path, "Icon")})
                for row in table(path, "Component"):
                    bits = int(row["Attributes"]) & ATTRIBUTE_64BIT
                    self.assertEqual(bool(bits), self.arch == "x86_64", row["Component"])

    def test_the_console_package_installs_the_console_its_pictures_and_a_shortcut(self):
        files = {row["FileName"] for row in table(self.console, "File")}
        self.assertEqual(files, {"ClumaDeck.exe", "korvidVi.exe", "ipSet.PNG", "help.png",
                                 "cluma-scan.exe", "LICENSE.txt"})
        shortcuts = [(row["Directory_"], row["Target"]) for row in table(self.console, "Shortcut")]
        self.assertEqual(shortcuts, [("ProgramMenuFolder", "[INSTALLDIR]ClumaDeck.exe")])

    def test_no_user_can_pass_a_setting_to_a_repair(self):
        for path in (self.console, self.agent):
            with self.subTest(os.path.basename(path)):
                secure = properties(path)["SecureCustomProperties"].split(";")
                self.assertEqual(set(secure), SECURE)

    def test_localip_txt_is_made_by_the_setup_actions_after_the_files_on_first_install_only(self):
        actions = {row["Action"]: row for row in table(self.console, "CustomAction")}
        self.assertEqual(actions["CheckLocalAddress"]["Target"], "CheckLocalAddress")
        # Deferred (1024), as the system (2048), from a DLL in the Binary table (1).
        self.assertEqual(int(actions["WriteLocalAddressFile"]["Type"]), 1 + 1024 + 2048)
        sequence = {row["Action"]: row for row in table(self.console, "InstallExecuteSequence")}

        def at(action):
            return int(sequence[action]["Sequence"])

        self.assertLess(at("CostFinalize"), at("CheckLocalAddress"))
        self.assertLess(at("CheckLocalAddress"), at("RemoveExistingProducts"))
        self.assertLess(at("InstallFiles"), at("WriteLocalAddressFile"))
        self.assertLess(at("WriteLocalAddressFile"), at("InstallFinalize"))
        for action in ("CheckLocalAddress", "WriteLocalAddressFile"):
            self.assertEqual(sequence[action]["Condition"], "NOT Installed")
        self.assertNotIn("localIp.txt", {row["FileName"] for row in table(self.console, "File")})

    def test_the_agent_package_installs_and_starts_both_services(self):
        files = {row["FileName"] for row in table(self.agent, "File")}
        self.assertEqual(files, {"cluma-agent.exe", "ClumaAsk.exe", "cluma-screen.exe",
                                 "cluma-screen-launcher.exe", "LICENSE.txt"})
        keys = ("DisplayName", "ServiceType", "StartType", "StartName", "Arguments")
        services = {row["Name"]: {key: row[key] for key in keys}
                    for row in table(self.agent, "ServiceInstall")}
        # Own process (16), automatic start (2); the launcher needs the system's rights to
        # start the screen server in the student's session.
        self.assertEqual(services, {name: dict(zip(keys, values)) for name, values in SERVICES})
        # Start on install (1), stop on install and uninstall (2 + 32), delete on uninstall (128).
        controls = {(row["Name"], int(row["Event"]), row["Wait"])
                    for row in table(self.agent, "ServiceControl")}
        self.assertEqual(controls, {(name, 1 + 2 + 32 + 128, "1") for name, _ in SERVICES})

    def test_the_services_are_restarted_after_any_failure_by_sc(self):
        actions = {row["Action"]: row for row in table(self.agent, "CustomAction")}
        sequence = {row["Action"]: row for row in table(self.agent, "InstallExecuteSequence")}
        system = {"x86_64": "System64Folder", "i686": "SystemFolder"}[self.arch]
        commands = sorted(row["Target"].split(" ", 1)[1] for row in actions.values()
                          if row["Target"].startswith(f'"[{system}]sc.exe" '))
        # sc's own syntax: restarted after 5 s, 10 s, then every minute; the count starts again
        # after a day; a stop with an error code counts as a failure.
        self.assertEqual(commands, sorted(
            [f"failure {name} reset= 86400 actions= restart/5000/restart/10000/restart/60000"
             for name, _ in SERVICES] + [f"failureflag {name} 1" for name, _ in SERVICES]))
        for name, row in actions.items():
            if "sc.exe" in row["Target"]:
                # Deferred as the system, after the services are installed, before they start.
                self.assertEqual(int(row["Type"]) & (1024 | 2048), 1024 | 2048)
                at = int(sequence[name]["Sequence"])
                self.assertLess(int(sequence["InstallServices"]["Sequence"]), at)
                self.assertLess(at, int(sequence["StartServices"]["Sequence"]))

    def test_the_properties_write_the_services_parameters(self):
        values = {row["Name"]: (row["Value"], row["Component_"])
                  for row in table(self.agent, "Registry") if row["Key"] == PARAMETERS}
        self.assertEqual(values["Name"][0], "[AGENTNAME]")
        self.assertEqual(values["Console"][0], "[CONSOLE]")
        components = {row["Component"]: row for row in table(self.agent, "Component")}
        for name, value, condition in (("Port", "#[PORT]", "PORT"),
                                       ("ScreenPort", "#[SCREENPORT]", "SCREENPORT")):
            self.assertEqual(values[name][0], value)
            self.assertEqual(components[values[name][1]]["Condition"], condition,
                             f"{name} is written only when given")

    def test_both_packages_write_the_room_password_only_when_given_and_never_log_it_or_a_key(self):
        found = []
        for path in (self.console, self.agent):
            with self.subTest(os.path.basename(path)):
                [row] = [r for r in table(path, "Registry") if r["Name"] == "RoomPassword"]
                # HKLM (2), where every user reads it; the programs that read it run as users.
                self.assertEqual((row["Root"], row["Key"], row["Value"]),
                                 ("2", r"SOFTWARE\ClumaDeck", "[ROOMPASSWORD]"))
                component = {r["Component"]: r for r in table(path, "Component")}[row["Component_"]]
                self.assertEqual(component["Condition"], "ROOMPASSWORD")
                found.append(component["ComponentId"])
                hidden = properties(path)["MsiHiddenProperties"].split(";")
                self.assertIn("ROOMPASSWORD", hidden)
                if path == self.console:
                    # The imported key pair travels in the deferred action's data: hidden as a
                    # property and as the action's target (8192).
                    self.assertIn("MakeConsoleKey", hidden)
                    [make] = [r for r in table(path, "CustomAction")
                              if r["Action"] == "MakeConsoleKey"]
                    self.assertTrue(int(make["Type"]) & 8192, make)
                keep = {r["Action"]: r["Condition"] for r in table(path, "InstallExecuteSequence")}
                self.assertEqual(keep["KeepRoomPassword"],
                                 "NOT ROOMPASSWORD AND INSTALLED_ROOMPASSWORD")
        self.assertEqual(found[0], found[1], "one shared component: removing one package keeps it")

    def test_the_firewall_rules_open_every_port_of_the_room_to_the_local_subnet_at_school(self):
        system = {"x86_64": "System64Folder", "i686": "SystemFolder"}[self.arch]
        netsh = f'"[{system}]netsh.exe" advfirewall firewall '
        # The package, the rule, then what its add command must say.
        rules = [
            (self.console, "ClumaDeck console",
             ("localport=12341", 'program="[INSTALLDIR]ClumaDeck.exe"')),
            (self.agent, "ClumaDeck screen server",
             ("localport=[FIREWALLPORT]", 'program="[INSTALLDIR]cluma-screen.exe"')),
            (self.agent, "ClumaDeck agent",
             ("localport=[AGENTFIREWALLPORTS]", 'program="[INSTALLDIR]cluma-agent.exe"')),
            # The presenter's screen comes to the room's group over UDP.
            (self.agent, "ClumaDeck shown screen",
             ("protocol=UDP localport=[SHOWPORT]", 'program="[INSTALLDIR]cluma-screen.exe"')),
        ]
        for package, rule, parts in rules:
            with self.subTest(rule):
                actions = table(package, "CustomAction")
                sequence = {r["Action"]: r for r in table(package, "InstallExecuteSequence")}
                found = {}
                for row in actions:
                    if row["Target"] in (f'{netsh}delete rule name="{rule}"',) or \
                            row["Target"].startswith(f'{netsh}add rule name="{rule}" '):
                        verb = row["Target"][len(netsh):].split()[0]
                        # Rollback (256) or not, failure ignored (64) or not.
                        found[(verb, bool(int(row["Type"]) & 256), bool(int(row["Type"]) & 64))] \
                            = row
                # The agent's rules are put back by a rollback as the last install made them.
                restores = {("add", True, True)} if package == self.agent else set()
                self.assertEqual(set(found), {("delete", False, True), ("delete", True, True),
                                              ("add", False, False)} | restores)
                add = found[("add", False, False)]
                undo = found[("delete", True, True)]
                delete = found[("delete", False, True)]
                protocol = "UDP" if "protocol=UDP" in parts[0] else "TCP"
                for part in (f"dir=in action=allow protocol={protocol}", "remoteip=[FIREWALLREMOTEIP]",
                             "profile=[FIREWALLPROFILES]", *parts):
                    self.assertIn(part, add["Target"])
                for row in (add, undo, delete):
                    # A program in a folder (34), deferred (1024), as the system (2048).
                    self.assertEqual((int(row["Type"]) & ~(64 | 256), row["Source"]),
                                     (34 + 1024 + 2048, system))

                def at(row):
                    return int(sequence[row["Action"]]["Sequence"])

                # After the files, the old rule first, the undo before the add it undoes.
                self.assertLess(int(sequence["InstallFiles"]["Sequence"]), at(delete))
                self.assertLess(at(delete), at(undo))
                self.assertLess(at(undo), at(add))
                self.assertLess(at(add), int(sequence["InstallFinalize"]["Sequence"]))
                self.assertEqual(sequence[delete["Action"]]["Condition"], "")
                for row in (undo, add):
                    self.assertEqual(sequence[row["Action"]]["Condition"],
                                     'NOT REMOVE~="ALL" AND FIREWALL<>"0"')
                if restores:
                    restore = found[("add", True, True)]
                    self.assertLess(at(restore), at(delete), "a rollback precedes what it undoes")
                    for part in ("remoteip=[INSTALLED_FIREWALLREMOTEIP]",
                                 "profile=[INSTALLED_FIREWALLPROFILES]", "localport=[INSTALLED_"):
                        self.assertIn(part, restore["Target"])
                    self.assertIn('INSTALLED_FIREWALL="1"',
                                  sequence[restore["Action"]]["Condition"])
                    recorded = {r["Name"]: r["Value"] for r in table(package, "Registry")
                                if r["Key"] == PARAMETERS}
                    self.assertEqual(
                        {recorded[name] for name in ("Firewall", "ScreenFirewallPort",
                                                     "AgentFirewallPorts", "ShowFirewallPort")},
                        {"[FIREWALL]", "[FIREWALLPORT]", "[AGENTFIREWALLPORTS]", "[SHOWPORT]"})
                self.assertEqual(properties(package)["FIREWALL"], "1")
                # Not on a public network (a school laptop at home) unless the school says so.
                defaults = {(r["Source"], r["Target"], sequence[r["Action"]]["Condition"])
                            for r in actions if r["Source"].startswith("FIREWALL")}
                self.assertLessEqual(
                    {("FIREWALLPROFILES", "domain,private", "NOT FIREWALLPROFILES"),
                     ("FIREWALLREMOTEIP", "localsubnet", "NOT FIREWALLREMOTEIP")}, defaults)
        actions = {row["Action"]: row for row in table(self.agent, "CustomAction")}
        self.assertEqual(actions["FirewallPortFromScreenPort"]["Target"], "[SCREENPORT]")
        self.assertEqual(actions["AgentFirewallPortsFromPort"]["Target"], "[PORT],12358")
        self.assertEqual((properties(self.agent)["FIREWALLPORT"],
                          properties(self.agent)["AGENTFIREWALLPORTS"]), ("5900", "12357,12358"))

    def test_the_students_shortcut_opens_the_dialog_with_ctrl_alt_h(self):
        [shortcut] = table(self.agent, "Shortcut")
        self.assertEqual((shortcut["Directory_"], shortcut["Target"]),
                         ("ProgramMenuFolder", "[INSTALLDIR]ClumaAsk.exe"))
        self.assertEqual(int(shortcut["Hotkey"]), HOTKEY_CTRL_ALT_H)

    def test_the_state_folder_is_written_by_the_service_and_read_by_every_user(self):
        [folder] = table(self.agent, "CreateFolder")
        [access] = table(self.agent, "MsiLockPermissionsEx")
        self.assertEqual((access["LockObject"], access["Table"]),
                         (folder["Directory_"], "CreateFolder"))
        sddl = access["SDDLText"]
        self.assertTrue(sddl.startswith("D:P"), "nothing inherited from ProgramData")
        for ace in ("(A;OICI;0x1301bf;;;LS)", "(A;OICI;FRFX;;;BU)"):
            self.assertIn(ace, sddl)
        self.assertNotIn(";;;WD)", sddl)


if __name__ == "__main__":
    unittest.main()
