// A side's own key, read from its file or made on first use, and a peer's public key read from
// a file that an administrator put in place.
#pragma once

#include "keyed/key_file.h"
#include "keyed/signing_keys.h"

#include <optional>
#include <string>

namespace keyed {

struct OwnKey {
    std::optional<SecretKey> key; // nullopt: none could be read or made (error says why)
    bool made = false;            // made now, as the file was missing
    std::string error;
};

// The secret key in path; a new one when the file is missing, written so that only its maker,
// SYSTEM and administrators may read it. A file that holds anything but a key of this role is
// an error, never replaced: a key that goes would lock out everyone who trusted it.
OwnKey LoadOrMakeSecretKey(KeyRole role, const std::string& path);
// The same, for a file that these readers may read (KeyFileReaders::maker above).
OwnKey LoadOrMakeSecretKey(KeyRole role, const std::string& path, KeyFileReaders readers);

// The public key of this role in path; nullopt with missing or error set.
std::optional<PublicKey> ReadPublicKeyFile(KeyRole role, const std::string& path, bool& missing,
                                           std::string& error);

} // namespace keyed
