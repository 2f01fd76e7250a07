// The console's own key. On a presenter's PC where the package installed one, the installed
// key (readable by the presenters' group, SYSTEM and administrators); else this user's own,
// made at the console's first start where only the user and administrators may read it, with
// its public half beside it to give to the room's PCs. An installed key that this user may not
// read is no reason to make another: the room trusts the installed one, so the console says
// why it has none (not yet in the presenters' group, or added since this logon).
#pragma once

#include "keyed/signing_keys.h"

#include <optional>
#include <string>

namespace keyed {

struct ConsoleIdentity {
    std::optional<SecretKey> key; // nullopt: none could be read or made (error says why)
    std::string path;             // the file it came from
    bool made = false;            // made now: the user's first start
    std::string error;
};

// The installed key's file and this user's own.
std::string InstalledConsoleKeyPath();
std::string UserConsoleKeyPath();
// The public key's file beside a secret key's file.
std::string PublicKeyPathBeside(const std::string& secretKeyPath);

ConsoleIdentity LoadConsoleIdentity();
// The same with the two files named.
ConsoleIdentity LoadConsoleIdentity(const std::string& installedPath, const std::string& userPath);

} // namespace keyed
