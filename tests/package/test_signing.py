"""Signing (packaging/windows/sign.py) with a throw-away certificate, checked by osslsigncode."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from package_support import env

WINDOWS = os.path.join(os.environ.get("CLUMA_SOURCE_DIR", ""), "packaging", "windows")


def run(command, **environment):
    return subprocess.run(command, capture_output=True, text=True,
                          env={**os.environ, **environment})


class SigningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = cls.enterClassContext(tempfile.TemporaryDirectory(prefix="cluma-signing-"))
        cls.ca, key, pfx, password = (os.path.join(cls.folder, name) for name in
                                      ("ca.pem", "key.pem", "signer.pfx", "password"))
        run(["openssl", "req", "-x509", "-newkey", "rsa", "-nodes", "-subj", "/CN=t", "-keyout",
             key, "-out", cls.ca, "-addext", "extendedKeyUsage=codeSigning"]).check_returncode()
        run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cls.ca, "-out", pfx,
             "-passout", "env:PASSWORD"], PASSWORD="throw-away").check_returncode()
        cls.certificate = {"CLUMA_SIGN_PFX": pfx, "CLUMA_SIGN_PASSWORD_FILE": password}
        with open(password, "w") as f:
            f.write("throw-away\n")
        with zipfile.ZipFile(env("CLUMA_PACKAGE")) as package:
            cls.programs = [n for n in package.namelist() if n.endswith(".exe")]
            package.extractall(os.path.join(cls.folder, "built"), cls.programs)

    def assert_signed(self, paths, signed):
        for path in paths:
            verify = run(["osslsigncode", "verify", "-CAfile", self.ca, "-in", path])
            self.assertEqual(verify.returncode == 0, signed, f"{path}: {verify.stdout}")

    def test_a_given_certificate_signs_the_programs_the_library_and_the_installer(self):
        staged = shutil.copytree(f"{self.folder}/built", f"{self.folder}/staged")
        library, installer = f"{self.folder}/setup.dll", f"{self.folder}/agent.msi"
        with open(env("CLUMA_MSI_RECIPE")) as f:
            recipe = json.load(f)
        for step in (["cmake", f"-DCPACK_TEMPORARY_INSTALL_DIRECTORY={staged}",
                      f"-DCPACK_CLUMA_PYTHON={shutil.which('python3')}",
                      f"-DCPACK_CLUMA_SIGN={WINDOWS}/sign.py", "-P",
                      f"{WINDOWS}/sign_staged_programs.cmake"],
                     ["python3", f"{WINDOWS}/sign.py", env("CLUMA_SETUP_ACTIONS"), library],
                     ["python3", recipe["make_msi"], recipe["agent"]["wxs"], installer, "--arch",
                      recipe["arch"], *[a for d in recipe["agent"]["defines"] for a in ("-D", d)]]):
            made = run(step, **self.certificate)
            self.assertEqual(made.returncode, 0, made.stderr)
        self.assert_signed([f"{staged}/{p}" for p in self.programs] + [library, installer], True)

    def test_without_a_certificate_the_packages_stay_unsigned(self):
        self.assert_signed([f"{self.folder}/built/{p}" for p in self.programs] + [
            env("CLUMA_SETUP_ACTIONS"), env("CLUMA_CONSOLE_MSI"), env("CLUMA_AGENT_MSI")], False)

    def test_an_unusable_certificate_stops_the_step_and_makes_nothing(self):
        for change, said in [({"CLUMA_SIGN_PASSWORD_FILE": self.ca}, "could not be signed"),
                             ({"CLUMA_SIGN_PFX": self.ca}, "could not be signed"),
                             ({"CLUMA_SIGN_PFX": f"{self.folder}/none"}, "which is not a file")]:
            output = tempfile.mkdtemp(dir=self.folder)
            signing = run(["python3", f"{WINDOWS}/sign.py", env("CLUMA_SETUP_ACTIONS"),
                           f"{output}/a.dll"], **{**self.certificate, **change})
            self.assertIn(said, signing.stderr, change)
            self.assertNotEqual(signing.returncode, 0, change)
            self.assertEqual(os.listdir(output), [], change)
