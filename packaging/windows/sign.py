#!/usr/bin/env python3
"""Signs one Windows program, library or installer package with the school's code-signing
certificate, when the school gives one; the package step runs it on every program and the setup
library before they are packed, and make_msi.py on each package it makes.

    sign.py INPUT OUTPUT

The certificate comes from the environment the package step runs in, so that no password
ever stands on a command line:
    CLUMA_SIGN_PFX            the certificate with its private key (.pfx / .p12)
    CLUMA_SIGN_PASSWORD_FILE  a file holding the .pfx's password (optional: none if unset)
    CLUMA_SIGN_TIMESTAMP      an RFC 3161 time-stamping server's address (optional, off by
                              default: a signature without a time stamp is trusted only
                              while the certificate is valid)
Without CLUMA_SIGN_PFX OUTPUT becomes a byte-for-byte copy of INPUT. A certificate given but
unusable stops the step with what osslsigncode said, and OUTPUT is left as it was: no
package is ever made unsigned when a signature was asked for.
"""

import os
import shutil
import subprocess
import sys
import tempfile

DESCRIPTION = "ClumaDeck"


def sign_command(source, target):
    """osslsigncode's command signing source into target with the certificate the
    environment names, or None when it names none."""
    pfx = os.environ.get("CLUMA_SIGN_PFX")
    if not pfx:
        return None
    if not os.path.isfile(pfx):
        fail(f"CLUMA_SIGN_PFX names {pfx}, which is not a file")
    command = ["osslsigncode", "sign", "-pkcs12", pfx, "-h", "sha256", "-n", DESCRIPTION]
    password_file = os.environ.get("CLUMA_SIGN_PASSWORD_FILE")
    if password_file:
        if not os.path.isfile(password_file):
            fail(f"CLUMA_SIGN_PASSWORD_FILE names {password_file}, which is not a file")
        command += ["-readpass", password_file]
    timestamp = os.environ.get("CLUMA_SIGN_TIMESTAMP")
    if timestamp:
        command += ["-ts", timestamp]
    return command + ["-in", source, "-out", target]


def sign(source, target):
    """target: source signed, or copied when no certificate is given. Written beside target
    and renamed into place, so a failure never leaves a file that looks finished."""
    folder = os.path.dirname(os.path.abspath(target))
    handle, partial = tempfile.mkstemp(suffix=os.path.splitext(target)[1], dir=folder)
    os.close(handle)
    try:
        command = sign_command(source, partial)
        if command is None:
            shutil.copyfile(source, partial)
        else:
            # osslsigncode refuses to write over an existing output.
            os.remove(partial)
            result = subprocess.run(command, capture_output=True, text=True)
            if result.returncode != 0 or not os.path.exists(partial):
                fail(f"{os.path.basename(source)} could not be signed with "
                     f"{os.environ['CLUMA_SIGN_PFX']}:\n{result.stdout}{result.stderr}")
        shutil.copymode(source, partial)
        os.replace(partial, target)
    finally:
        if os.path.exists(partial):
            os.remove(partial)


def fail(message):
    sys.exit(f"sign.py: {message}\nNo package is made unsigned: mend the certificate (or unset "
             "CLUMA_SIGN_PFX for an unsigned package) and run the package step again.")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sign(sys.argv[1], sys.argv[2])
