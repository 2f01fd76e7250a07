// Which console key this PC takes. A key given by an administrator (the package's property, a
// file under /etc/cluma-agent/) is the only one. Without one, the first console key that
// proves itself is kept in a file and is the only one from then on: the agent never replaces
// it by itself, only an administrator's reset removes it. An agent that cannot keep that file
// takes no first key at all, or every restart would trust whoever came first.
#pragma once

#include "keyed/signing_keys.h"

#include <mutex>
#include <optional>
#include <string>

enum class KeyVerdict {
    configured, // the key given by an administrator
    remembered, // the first key, kept before
    firstKept,  // taken now as the first key, and kept
    otherKey,   // not the console's key
    cannotKeep, // no key given, none kept, and the first cannot be kept now (error says why)
    noneYet,    // no key given, none kept, and this program keeps none
};

inline bool KeyIsTrusted(KeyVerdict verdict) {
    return verdict == KeyVerdict::configured || verdict == KeyVerdict::remembered ||
           verdict == KeyVerdict::firstKept;
}

// Judges keys from several connections' threads at once.
class ConsoleKeyTrust {
public:
    enum class FirstKey { keep, leave };

    // configured: the administrator's key, if any; firstKeyPath: where the first key is kept.
    // Only the agent keeps a first key; the screen server takes the one it kept (leave).
    ConsoleKeyTrust(std::optional<keyed::PublicKey> configured, std::string firstKeyPath,
                    FirstKey first = FirstKey::keep);

    KeyVerdict Judge(const keyed::PublicKey& key, std::string& error);

private:
    std::mutex lock_;
    std::optional<keyed::PublicKey> configured_;
    std::string firstKeyPath_;
    FirstKey first_;
};

// Forgets the kept first key, so the next console that proves itself is trusted; a key given
// by an administrator stays. False with error set when the file cannot be removed.
bool ForgetFirstConsoleKey(const std::string& firstKeyPath, std::string& error);
