"""Signing the Windows packages with the school's certificate (packaging/windows/sign.py):
a throw-away certificate made here signs the zip's programs through CPack's staging script,
the setup library, and a package made by make_msi.py; osslsigncode checks each against it.
The packages the build made without a certificate stay unsigned."""

import json
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from package_support import env

SOURCE = os.environ.get("CLUMA_SOURCE_DIR", "")
SIGN = os.path.join(SOURCE, "packaging", "windows", "sign.py")
STAGED = os.path.join(SOURCE, "packaging", "windows", "sign_staged_programs.cmake")


def verified(path, ca):
    """Whether osslsigncode finds a signature on path that chains to ca."""
    return subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", path],
                          capture_output=True).returncode == 0


class SigningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="cluma-signing-")
        cls.ca = os.path.join(cls.folder, "throwaway.pem")
        key = os.path.join(cls.folder, "throwaway.key")
        cls.pfx = os.path.join(cls.folder, "throwaway.pfx")
        cls.password = os.path.join(cls.folder, "password")
        with open(cls.password, "w") as f:
            f.write("only-for-this-test\n")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=ClumaDeck throw-away signer", "-keyout", key, "-out", cls.ca,
                        "-addext", "extendedKeyUsage=codeSigning"], check=True,
                       capture_output=True)
        subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", cls.ca, "-out",
                        cls.pfx, "-passout", f"file:{cls.password}"], check=True)
        cls.certificate = {"CLUMA_SIGN_PFX": cls.pfx, "CLUMA_SIGN_PASSWORD_FILE": cls.password}
        # The zip's files as CPack stages them.
        cls.staged = os.path.join(cls.folder, "staged")
        with zipfile.ZipFile(env("CLUMA_PACKAGE")) as package:
            package.extractall(cls.staged)
        cls.programs = [os.path.join(top, name) for top, _, names in os.walk(cls.staged)
                        for name in names if name.endswith(".exe")]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def signing(self, command, certificate):
        return subprocess.run(command, capture_output=True, text=True,
                              env={**os.environ, **certificate})

    def test_the_given_certificate_signs_every_program_the_library_and_the_package(self):
        staging = self.signing(["cmake", f"-DCPACK_TEMPORARY_INSTALL_DIRECTORY={self.staged}",
                                f"-DCPACK_CLUMA_PYTHON={shutil.which('python3')}",
                                f"-DCPACK_CLUMA_SIGN={SIGN}", "-P", STAGED], self.certificate)
        self.assertEqual(staging.returncode, 0, staging.stderr)
        self.assertEqual(len(self.programs), 7)
        library = os.path.join(self.folder, "ClumaDeckSetup.dll")
        made = self.signing(["python3", SIGN, env("CLUMA_SETUP_ACTIONS"), library],
                            self.certificate)
        self.assertEqual(made.returncode, 0, made.stderr)
        # The agent's package made again by the package step's own command.
        with open(env("CLUMA_MSI_RECIPE")) as f:
            recipe = json.load(f)
        package = os.path.join(self.folder, "agent.msi")
        command = ["python3", recipe["make_msi"], recipe["agent"]["wxs"], package,
                   "--arch", recipe["arch"]]
        for define in recipe["agent"]["defines"]:
            command += ["-D", define]
        made = self.signing(command, self.certificate)
        self.assertEqual(made.returncode, 0, made.stderr)
        for path in self.programs + [library, package]:
            with self.subTest(os.path.basename(path)):
                self.assertTrue(verified(path, self.ca), f"{path} is not signed")

    def test_the_built_packages_without_a_certificate_stay_unsigned(self):
        for path in [env("CLUMA_SETUP_ACTIONS"), env("CLUMA_CONSOLE_MSI"),
                     env("CLUMA_AGENT_MSI")]:
            with self.subTest(os.path.basename(path)):
                self.assertFalse(verified(path, self.ca), f"{path} is signed")
        with zipfile.ZipFile(env("CLUMA_PACKAGE")) as package:
            names = [name for name in package.namelist() if name.endswith(".exe")]
            package.extractall(os.path.join(self.folder, "built"), names)
        for name in names:
            with self.subTest(name):
                self.assertFalse(verified(os.path.join(self.folder, "built", name), self.ca))

    def test_an_unusable_certificate_stops_the_step_and_makes_nothing(self):
        wrong = os.path.join(self.folder, "wrong-password")
        with open(wrong, "w") as f:
            f.write("not-the-password\n")
        missing = os.path.join(self.folder, "missing")
        cases = [
            ("wrong password", {"CLUMA_SIGN_PASSWORD_FILE": wrong}, "could not be signed"),
            ("no password", {"CLUMA_SIGN_PASSWORD_FILE": ""}, "could not be signed"),
            ("a certificate without its key", {"CLUMA_SIGN_PFX": self.ca}, "could not be signed"),
            ("missing certificate", {"CLUMA_SIGN_PFX": missing}, "which is not a file"),
            ("missing password file", {"CLUMA_SIGN_PASSWORD_FILE": missing}, "which is not a file"),
        ]
        source = env("CLUMA_SETUP_ACTIONS")
        for name, change, said in cases:
            with self.subTest(name):
                output = tempfile.mkdtemp(dir=self.folder)
                result = self.signing(["python3", SIGN, source, os.path.join(output, "a.dll")],
                                      {**self.certificate, **change})
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(said, result.stderr)
                self.assertIn("No package is made unsigned", result.stderr)
                self.assertEqual(os.listdir(output), [])


if __name__ == "__main__":
    unittest.main()
