// The room's console key as an administrator gives it to the agent: a file that holds it
// (--console-key, or the default file when it is there).
#pragma once

#include "keyed/signing_keys.h"

#include <optional>
#include <string>

// Where the agent keeps this PC's own key and the first console key it trusted: beside the
// state file.
std::string PcKeyPath(const std::string& statePath);
std::string FirstConsoleKeyPath(const std::string& statePath);

// Where an administrator puts the room's console key by default: the agent's state folder
// (%ProgramData%\ClumaDeck\console-key) on Windows, /etc/cluma-agent/console-key on Linux.
std::string DefaultConsoleKeyPath();

// The key in path. A missing file is no key when it was not named (given false); a named file
// that is missing, and any file that cannot be read or holds no console key, is an error: the
// agent must not fall back to trusting the first console when an administrator meant one.
bool ReadConsoleKeySetting(const std::string& path, bool given,
                           std::optional<keyed::PublicKey>& key, std::string& error);
