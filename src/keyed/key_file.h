// Key files: made once and never rewritten in place (a new key is a new file, after an
// administrator removed the old one), so a reader sees a whole key or none.
#pragma once

#include <optional>
#include <string>

namespace keyed {

enum class KeyFileReaders {
    everyone, // a public key: every user may read it; only its maker and administrators change it
    maker,    // a secret key: its maker (the user, or SYSTEM / root), SYSTEM and administrators
    // This PC's key, which the agent (as LocalService on Windows) and the screen server (as
    // SYSTEM) both read, whichever made it: the maker's readers, and LocalService.
    pcServices,
};

// Creates the file with text, and its folder when missing; false with error set when the file
// is there already or cannot be made. Nothing is written through a file or link left in its
// place.
bool CreateKeyFile(const std::string& path, const std::string& text, KeyFileReaders readers,
                   std::string& error);

// A key file's text; nullopt when it is missing (missing set), unreadable or longer than any
// key file (error set).
std::optional<std::string> ReadKeyFile(const std::string& path, bool& missing, std::string& error);

// Removes a key file; true when it is gone (or was never there).
bool RemoveKeyFile(const std::string& path, std::string& error);

} // namespace keyed
