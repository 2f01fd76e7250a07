#include "keyed/console_identity.h"

#include "keyed/key_file.h"
#include "keyed/key_store.h"

#include <filesystem>

namespace keyed {

std::string PublicKeyPathBeside(const std::string& secretKeyPath) {
    return (std::filesystem::path(secretKeyPath).parent_path() / "console-key").string();
}

ConsoleIdentity LoadConsoleIdentity() {
    ConsoleIdentity identity;
    const std::string installed = InstalledConsoleKeyPath();
    bool missing = false;
    std::string error;
    if (!installed.empty()) {
        if (std::optional<std::string> text = ReadKeyFile(installed, missing, error)) {
            identity.key = ParseSecretKey(KeyRole::console, *text);
            identity.path = installed;
            if (!identity.key) {
                identity.error = installed + " holds no console key";
            }
            return identity;
        }
    }
    // No installed key this user may read: the user's own.
    identity.path = UserConsoleKeyPath();
    OwnKey own = LoadOrMakeSecretKey(KeyRole::console, identity.path);
    identity.key = std::move(own.key);
    identity.made = own.made;
    identity.error = own.error;
    if (identity.key) {
        // The public half for the PCs; already there after the first start.
        std::string ignored;
        CreateKeyFile(PublicKeyPathBeside(identity.path),
                      FormatPublicKey(KeyRole::console, identity.key->Public()),
                      KeyFileReaders::everyone, ignored);
    }
    return identity;
}

} // namespace keyed
