#include "node/console_key_setting.h"

#include "keyed/key_store.h"

#include <filesystem>

std::string PcKeyPath(const std::string& statePath) {
    return (std::filesystem::path(statePath).parent_path() / "pc-key").string();
}

std::string FirstConsoleKeyPath(const std::string& statePath) {
    return (std::filesystem::path(statePath).parent_path() / "trusted-console-key").string();
}

bool ReadConsoleKeySetting(const std::string& path, bool given,
                           std::optional<keyed::PublicKey>& key, std::string& error) {
    bool missing = false;
    key = keyed::ReadPublicKeyFile(keyed::KeyRole::console, path, missing, error);
    if (key) {
        return true;
    }
    if (missing && !given) {
        error.clear();
        return true;
    }
    return false;
}
