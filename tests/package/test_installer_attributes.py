"""What wixl may drop without failing, read back from the agent's installers (a Windows build
folder's own; natively both processors', made by make_msi.py with stand-in files), and the
package step failing on a wixl warning."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from msi_tables import table
from package_support import env

# (processor, table, row, column, bit, set): the policy is permanent (16) through every
# upgrade's removal; the x64 searches read the 64-bit registry view (16) the package writes.
BITS = [("x64", "Component", "SasPolicy", "Attributes", 16, True),
        ("x86", "Component", "SasPolicy", "Attributes", 16, True),
        ("x64", "RegLocator", "FindRoomPassword", "Type", 16, True),
        ("x64", "RegLocator", "FindSasPolicy", "Type", 16, True),
        ("x86", "RegLocator", "FindRoomPassword", "Type", 16, False)]
STAND_INS = ("AgentProgram", "AskProgram", "ScreenProgram", "LauncherProgram", "SetupActions",
             "LicenseText")


class InstallerAttributesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="cluma-msi-attributes-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.windows = os.path.join(env("CLUMA_SOURCE_DIR"), "packaging", "windows")

    def make_agent_package(self, arch, wxs):
        """make_msi.py's exit status, its stderr and the package it was to make."""
        defines = [f"Arch={arch}", "Version=1.0.0", "AgentIcon=" + os.path.join(
            self.windows, "..", "..", "res", "assets", "ask.ico"), "SystemFolder=" + {
            "x64": "System64Folder", "x86": "SystemFolder"}[arch]] + [
            f"{name}={wxs}" for name in STAND_INS]  # any file stands in for a program
        output = os.path.join(self.folder, f"agent-{arch}.msi")
        result = subprocess.run(
            [sys.executable, os.path.join(os.path.dirname(wxs), "make_msi.py"), wxs, output,
             "--arch", arch] + [part for define in defines for part in ("-D", define)],
            capture_output=True, text=True)
        return result.returncode, result.stderr, output

    def test_no_attribute_the_description_gives_is_dropped(self):
        if os.environ.get("CLUMA_AGENT_MSI"):
            arch = {"x86_64": "x64", "i686": "x86"}[env("CLUMA_PACKAGE_ARCH")]
            packages = {arch: os.environ["CLUMA_AGENT_MSI"]}
        else:
            packages = {}
            for arch in ("x64", "x86"):
                code, warned, packages[arch] = self.make_agent_package(
                    arch, os.path.join(self.windows, "ClumaDeck-agent.wxs"))
                self.assertEqual(code, 0, warned)
        for arch, name, row, column, bit, is_set in (b for b in BITS if b[0] in packages):
            with self.subTest(arch=arch, table=name, row=row):
                [found] = [r for r in table(packages[arch], name) if r[next(iter(r))] == row]
                self.assertEqual(bool(int(found[column]) & bit), is_set, found)

    def test_a_wixl_warning_fails_the_package_and_is_shown(self):
        # A copy of the description, beside the make_msi.py it needs, with an attribute wixl
        # does not know.
        for name in ("make_msi.py", "sign.py", "RoomPassword.wxi"):
            shutil.copy(os.path.join(self.windows, name), self.folder)
        with open(os.path.join(self.windows, "ClumaDeck-agent.wxs")) as f:
            text = f.read().replace('<Component Id="Ask" ', '<Component Id="Ask" Permanent="yes" ')
        wxs = os.path.join(self.folder, "planted.wxs")
        with open(wxs, "w") as f:
            f.write(text)
        code, warned, output = self.make_agent_package("x64", wxs)
        self.assertNotEqual(code, 0)
        self.assertIn("Permanent", warned)
        self.assertFalse(os.path.exists(output), "a package was left that looks finished")


if __name__ == "__main__":
    unittest.main()
