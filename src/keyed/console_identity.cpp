#include "keyed/console_identity.h"

#include "keyed/key_file.h"
#include "keyed/key_store.h"

#include <filesystem>

namespace keyed {

std::string PublicKeyPathBeside(const std::string& secretKeyPath) {
    return (std::filesystem::path(secretKeyPath).parent_path() / "console-key").string();
}

ConsoleIdentity LoadConsoleIdentity() {
    return LoadConsoleIdentity(InstalledConsoleKeyPath(), UserConsoleKeyPath());
}

ConsoleIdentity LoadConsoleIdentity(const std::string& installed, const std::string& userPath) {
    ConsoleIdentity identity;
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
        if (!missing) {
            identity.path = installed;
            identity.error =
                "the room's console key is installed on this PC (" + installed +
                "), but this account may not read it: " + error +
                ". An administrator adds the presenter to the presenters' group (\"ClumaDeck "
                "presenters\" unless the package named another); membership "
                "counts from the presenter's next logon";
            return identity;
        }
    }
    // No installed key: the user's own.
    identity.path = userPath;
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
