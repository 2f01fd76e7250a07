"""The agent's Windows Installer package read back for what wixl may leave out without failing,
and the package step failing on a wixl warning. In a Windows build folder it reads that
folder's package; natively it makes both processors' packages from the sources with make_msi.py
and stand-in files, as the build does."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from msi_tables import table
from package_support import env

PERMANENT = 16  # msidbComponentAttributesPermanent
LOCATOR_64BIT = 16  # msidbLocatorType64bit
# (processor, table, row, column, bit, whether it is set): the policy outlives every upgrade's
# removal; the x64 package's searches read the 64-bit registry view it writes in.
BITS = [
    ("x64", "Component", "SasPolicy", "Attributes", PERMANENT, True),
    ("x86", "Component", "SasPolicy", "Attributes", PERMANENT, True),
    ("x64", "RegLocator", "FindRoomPassword", "Type", LOCATOR_64BIT, True),
    ("x64", "RegLocator", "FindSasPolicy", "Type", LOCATOR_64BIT, True),
    ("x86", "RegLocator", "FindRoomPassword", "Type", LOCATOR_64BIT, False),
]
STAND_INS = ("AgentProgram", "AskProgram", "ScreenProgram", "LauncherProgram", "SetupActions",
             "LicenseText")


def make_agent_package(source, folder, arch, wxs=None):
    """make_msi.py's run on the agent's description with stand-in files: its exit status,
    its stderr and the package's path."""
    defines = ["Version=1.0.0", f"Arch={arch}",
               "SystemFolder=" + {"x64": "System64Folder", "x86": "SystemFolder"}[arch],
               "AgentIcon=" + os.path.join(source, "res", "assets", "ask.ico")]
    for name in STAND_INS:
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(name)
        defines.append(f"{name}={path}")
    windows = os.path.join(source, "packaging", "windows")
    output = os.path.join(folder, f"agent-{arch}.msi")
    command = [sys.executable, os.path.join(windows, "make_msi.py"),
               wxs or os.path.join(windows, "ClumaDeck-agent.wxs"), output, "--arch", arch]
    for define in defines:
        command += ["-D", define]
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stderr, output


class InstallerAttributesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.source = env("CLUMA_SOURCE_DIR")
        cls.folder = tempfile.mkdtemp(prefix="cluma-msi-attributes-")
        built = os.environ.get("CLUMA_AGENT_MSI")
        if built:
            cls.packages = {{"x86_64": "x64", "i686": "x86"}[env("CLUMA_PACKAGE_ARCH")]: built}
            return
        cls.packages = {}
        for arch in ("x64", "x86"):
            code, warned, output = make_agent_package(cls.source, cls.folder, arch)
            if code != 0:
                raise AssertionError(f"make_msi.py failed for {arch}:\n{warned}")
            cls.packages[arch] = output

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def test_no_attribute_the_description_gives_is_dropped(self):
        for arch, name, row, column, bit, is_set in BITS:
            if arch not in self.packages:
                continue
            with self.subTest(arch=arch, table=name, row=row):
                rows = table(self.packages[arch], name)
                key = next(iter(rows[0]))  # the first column, the table's key
                [found] = [r for r in rows if r[key] == row]
                self.assertEqual(bool(int(found[column]) & bit), is_set, found)

    def test_a_wixl_warning_fails_the_package_and_is_shown(self):
        # A copy of the description with an attribute wixl does not know, beside its include.
        windows = os.path.join(self.source, "packaging", "windows")
        planted = os.path.join(self.folder, "planted")
        os.makedirs(planted)
        shutil.copy(os.path.join(windows, "RoomPassword.wxi"), planted)
        with open(os.path.join(windows, "ClumaDeck-agent.wxs")) as f:
            text = f.read().replace('<Component Id="Ask" ', '<Component Id="Ask" Permanent="yes" ')
        wxs = os.path.join(planted, "ClumaDeck-agent.wxs")
        with open(wxs, "w") as f:
            f.write(text)
        code, warned, output = make_agent_package(self.source, planted, "x64", wxs)
        self.assertNotEqual(code, 0)
        self.assertIn("Permanent", warned)
        self.assertFalse(os.path.exists(output), "a package was left that looks finished")


if __name__ == "__main__":
    unittest.main()
