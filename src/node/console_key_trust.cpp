#include "node/console_key_trust.h"

#include "keyed/key_file.h"
#include "keyed/key_store.h"
#include "node/console_key_setting.h"
#include "node/state_file.h"

#include <filesystem>
#include <utility>

ConsoleKeyTrust::ConsoleKeyTrust(std::optional<keyed::PublicKey> configured,
                                 std::string firstKeyPath, FirstKey first,
                                 std::string pinnedConsole)
    : configured_(std::move(configured)), firstKeyPath_(std::move(firstKeyPath)), first_(first),
      pinnedConsole_(std::move(pinnedConsole)) {}

void ConsoleKeyTrust::ReadConfiguredFrom(std::string path, bool given) {
    std::lock_guard<std::mutex> hold(lock_);
    configuredPath_ = std::move(path);
    configuredGiven_ = given;
}

bool ConsoleKeyTrust::TrialRoom() {
    std::lock_guard<std::mutex> hold(lock_);
    return !configured_ && !configuredUnreadable_ && pinnedConsole_.empty();
}

KeyVerdict ConsoleKeyTrust::Judge(const keyed::PublicKey& key, const std::string& peer,
                                  std::string& error) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!configuredPath_.empty()) {
        // A key file of a hundred bytes: read whole at each proof, as the screen server does.
        configuredUnreadable_ =
            !ReadConsoleKeySetting(configuredPath_, configuredGiven_, configured_, error);
        if (configuredUnreadable_) {
            return KeyVerdict::otherKey;
        }
    }
    if (configured_) {
        return key == *configured_ ? KeyVerdict::configured : KeyVerdict::otherKey;
    }
    // Read at every judgement, not once: an administrator's reset takes effect at once.
    bool missing = false;
    std::optional<keyed::PublicKey> kept =
        keyed::ReadPublicKeyFile(keyed::KeyRole::console, firstKeyPath_, missing, error);
    if (kept) {
        return key == *kept ? KeyVerdict::remembered : KeyVerdict::otherKey;
    }
    if (!missing) {
        // A file that cannot be read or holds no key: trusting anyone now could replace the
        // console an administrator meant.
        return KeyVerdict::otherKey;
    }
    if (first_ == FirstKey::leave) {
        return KeyVerdict::noneYet;
    }
    if (!pinnedConsole_.empty() && peer != pinnedConsole_) {
        return KeyVerdict::notPinned;
    }
    if (!keyed::CreateKeyFile(firstKeyPath_, keyed::FormatPublicKey(keyed::KeyRole::console, key),
                              keyed::KeyFileReaders::everyone, error)) {
        return KeyVerdict::cannotKeep;
    }
    error.clear();
    return KeyVerdict::firstKept;
}

bool ForgetFirstConsoleKey(const std::string& firstKeyPath, std::string& error) {
    return keyed::RemoveKeyFile(firstKeyPath, error);
}

bool ForgetConsole(const std::string& statePath, std::string& error) {
    if (!ForgetFirstConsoleKey(FirstConsoleKeyPath(statePath), error)) {
        return false;
    }
    // Emptied rather than removed: the file keeps the rights that let students' programs read
    // it, and an empty file is "no console known".
    std::error_code failed;
    return !std::filesystem::exists(statePath, failed) || ReplaceFileContents(statePath, "", error);
}
