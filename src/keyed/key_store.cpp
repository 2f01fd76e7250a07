#include "keyed/key_store.h"

#include "keyed/key_file.h"

namespace keyed {

namespace {

OwnKey Read(KeyRole role, const std::string& path, bool& missing) {
    OwnKey own;
    std::optional<std::string> text = ReadKeyFile(path, missing, own.error);
    if (text) {
        own.key = ParseSecretKey(role, *text);
        if (!own.key) {
            own.error = path + " holds no key of this kind";
        }
    }
    return own;
}

} // namespace

OwnKey LoadOrMakeSecretKey(KeyRole role, const std::string& path) {
    return LoadOrMakeSecretKey(role, path, KeyFileReaders::maker);
}

OwnKey LoadOrMakeSecretKey(KeyRole role, const std::string& path, KeyFileReaders readers) {
    bool missing = false;
    OwnKey own = Read(role, path, missing);
    if (own.key || !missing) {
        return own;
    }
    std::optional<SecretKey> made = GenerateSecretKey();
    if (!made) {
        own.error = "cannot make a key: the system gives no random numbers";
        return own;
    }
    if (CreateKeyFile(path, FormatSecretKey(role, *made), readers, own.error)) {
        own.key = std::move(made);
        own.made = true;
        own.error.clear();
        return own;
    }
    // Another start of the same program may have made it meanwhile: its key is the one.
    OwnKey again = Read(role, path, missing);
    return again.key ? again : own;
}

std::optional<PublicKey> ReadPublicKeyFile(KeyRole role, const std::string& path, bool& missing,
                                           std::string& error) {
    std::optional<std::string> text = ReadKeyFile(path, missing, error);
    if (!text) {
        return std::nullopt;
    }
    std::optional<PublicKey> key = ParsePublicKey(role, *text);
    if (!key) {
        error =
            path + " holds no " + std::string(role == KeyRole::console ? "console" : "PC") + " key";
    }
    return key;
}

} // namespace keyed
