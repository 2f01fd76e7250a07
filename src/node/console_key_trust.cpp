#include "node/console_key_trust.h"

#include "keyed/key_file.h"
#include "keyed/key_store.h"

#include <utility>

ConsoleKeyTrust::ConsoleKeyTrust(std::optional<keyed::PublicKey> configured,
                                 std::string firstKeyPath, FirstKey first,
                                 std::string pinnedConsole)
    : configured_(std::move(configured)), firstKeyPath_(std::move(firstKeyPath)), first_(first),
      pinnedConsole_(std::move(pinnedConsole)) {}

KeyVerdict ConsoleKeyTrust::Judge(const keyed::PublicKey& key, const std::string& peer,
                                  std::string& error) {
    if (configured_) {
        return key == *configured_ ? KeyVerdict::configured : KeyVerdict::otherKey;
    }
    std::lock_guard<std::mutex> hold(lock_);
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
