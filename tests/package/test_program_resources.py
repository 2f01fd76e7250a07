"""Every program in the Windows zip and in both installers, as a school receives it: its
application manifest and its version information, read from the file with wrestool."""

import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

from package_support import env

# Each program: whether it shows windows (then it asks for the version 6 common controls), and
# its DPI awareness as its manifest's dpiAware, dpiAwareness and gdiScaling say it (None: not
# said). The console is laid out in pixels, so Windows enlarges it, drawing its text and lines
# at the monitor's resolution; ClumaAsk's dialog units scale by themselves; the viewer and the
# screen server work in each monitor's physical pixels.
PER_MONITOR = ("true/pm", "PerMonitorV2, PerMonitor", None)
NOT_SAID = (None, None, None)
PROGRAMS = {
    "ClumaDeck.exe": (True, ("false", None, "true")),
    "korvidVi.exe": (True, PER_MONITOR),
    "ClumaAsk.exe": (True, ("true", None, None)),
    "cluma-screen.exe": (False, PER_MONITOR),
    "cluma-agent.exe": (False, NOT_SAID),
    "cluma-scan.exe": (False, NOT_SAID),
    "cluma-screen-launcher.exe": (False, NOT_SAID),
}
# Windows 7, 8, 8.1 and 10 (11 too) by the ids Windows knows them by.
SUPPORTED_OS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}

RT_VERSION = 16
RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
DPI_AWARE = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware"
DPI_AWARENESS = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness"
GDI_SCALING = "{http://schemas.microsoft.com/SMI/2017/WindowsSettings}gdiScaling"
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD


def resource(path, kind):
    """The one resource of a kind in a program file, as its bytes."""
    data = subprocess.run(["wrestool", "--extract", "--raw", f"--type={kind}", path],
                          check=True, capture_output=True).stdout
    if not data:
        raise AssertionError(f"{os.path.basename(path)} has no resource of type {kind}")
    return data


def version_node(data, offset=0):
    """One node of a version resource and those below it: (key, value bytes, children).
    Each node's length is checked against what holds it, so a damaged one fails loudly."""
    if offset + 6 > len(data):
        raise ValueError(f"version node at {offset} is outside the resource")
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    if length < 6 or end > len(data):
        raise ValueError(f"version node at {offset} claims {length} bytes")
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise ValueError(f"version node at {offset} has a key without an end")
    key = data[offset + 6:key_end].decode("utf-16-le")
    value_start = (key_end + 2 + 3) & ~3
    value = data[value_start:value_start + value_length * (2 if is_text else 1)]
    children, child = [], (value_start + len(value) + 3) & ~3
    while child < end:
        node = version_node(data, child)
        children.append(node)
        child = (child + struct.unpack_from("<H", data, child)[0] + 3) & ~3
    return key, value, children


def version_info(data):
    """A version resource's file and product versions (four numbers each) and its texts."""
    key, fixed, children = version_node(data)
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise ValueError(f"not a version resource: {key!r} with {len(fixed)} fixed bytes")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != FIXED_FILE_INFO_SIGNATURE:
        raise ValueError(f"fixed file information signed 0x{signature:x}")

    def numbers(high, low):
        return (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)

    texts = {}
    for block_key, _, tables in children:
        if block_key == "StringFileInfo":
            for _, _, strings in tables:
                for name, value, _ in strings:
                    texts[name] = value.decode("utf-16-le").split("\0", 1)[0]
    return numbers(file_ms, file_ls), numbers(product_ms, product_ls), texts


def text_of(manifest, tag):
    element = manifest.find(f".//{tag}")
    return None if element is None else " ".join(element.text.split())


class ProgramResourcesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = env("CLUMA_VERSION")
        packages = {"zip": env("CLUMA_PACKAGE"), "console installer": env("CLUMA_CONSOLE_MSI"),
                    "agent installer": env("CLUMA_AGENT_MSI")}
        folder = tempfile.mkdtemp(prefix="cluma-program-resources-")
        cls.addClassCleanup(shutil.rmtree, folder)
        cls.programs = {}  # package: {program's name: its path here}
        for package, path in packages.items():
            into = os.path.join(folder, package)
            if package == "zip":
                with zipfile.ZipFile(path) as archive:
                    archive.extractall(into)
            else:
                subprocess.run(["msiextract", "-C", into, path], check=True,
                               stdout=subprocess.DEVNULL)
            cls.programs[package] = {
                name: os.path.join(where, name)
                for where, _, names in os.walk(into) for name in names
                if name.lower().endswith(".exe")}

    def test_every_program_carries_its_manifest_and_the_projects_version(self):
        self.assertEqual(set(self.programs["zip"]), set(PROGRAMS))
        self.assertEqual(
            set(self.programs["console installer"]) | set(self.programs["agent installer"]),
            set(PROGRAMS))
        for package, programs in self.programs.items():
            for name, path in sorted(programs.items()):
                with self.subTest(package=package, program=name):
                    self.check_manifest(path, *PROGRAMS[name])
                    self.check_version(path, name)

    def check_manifest(self, path, shows_windows, dpi):
        manifest = ElementTree.fromstring(resource(path, RT_MANIFEST))
        level = manifest.find(f".//{ASM_V3}requestedExecutionLevel")
        self.assertEqual((level.get("level"), level.get("uiAccess")), ("asInvoker", "false"))
        self.assertEqual({system.get("Id").lower()
                          for system in manifest.iter(f"{COMPATIBILITY}supportedOS")},
                         SUPPORTED_OS)
        dependencies = {(identity.get("name"), identity.get("version")) for identity in
                        manifest.findall(f"{ASM_V1}dependency//{ASM_V1}assemblyIdentity")}
        self.assertEqual(dependencies, {("Microsoft.Windows.Common-Controls", "6.0.0.0")}
                         if shows_windows else set())
        self.assertEqual((text_of(manifest, DPI_AWARE), text_of(manifest, DPI_AWARENESS),
                          text_of(manifest, GDI_SCALING)), dpi)

    def check_version(self, path, name):
        file_version, product_version, texts = version_info(resource(path, RT_VERSION))
        four_numbers = (tuple(int(n) for n in self.version.split(".")) + (0, 0, 0, 0))[:4]
        self.assertEqual((file_version, product_version), (four_numbers, four_numbers))
        self.assertEqual((texts["FileVersion"], texts["ProductVersion"]),
                         (self.version, self.version))
        self.assertEqual((texts["CompanyName"], texts["ProductName"]), ("ClumaDeck", "ClumaDeck"))
        self.assertEqual(texts["OriginalFilename"], name)
        self.assertTrue(texts["FileDescription"].startswith(name[:-len(".exe")]))
        self.assertIn("GNU General Public License, version 2 or any later version",
                      texts["LegalCopyright"])

if __name__ == "__main__":
    unittest.main()
