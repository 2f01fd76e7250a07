// Which console key this PC takes. A key given by an administrator (the package's property, a
// file under /etc/cluma-agent/) is the only one. Without one, the first console key that
// proves itself is kept in a file and is the only one from then on: the agent never replaces
// it by itself, only an administrator's reset removes it. An agent pinned to the console's
// address keeps a first key only when it is proven from that address, so that a student's key
// proven first from a laptop or from the PC itself is not the one kept. An agent with neither
// a key nor a pinned address is a trial room: whoever proves itself first is kept. An agent
// that cannot keep that file takes no first key at all, or every restart would trust whoever
// came first.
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
    notPinned,  // no key given, none kept, and proven from another address than the pinned one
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
    // pinnedConsole: the only address a first key is kept from (empty: any).
    ConsoleKeyTrust(std::optional<keyed::PublicKey> configured, std::string firstKeyPath,
                    FirstKey first = FirstKey::keep, std::string pinnedConsole = std::string());

    // The administrator's key is read again from this file at each judgement, as
    // ReadConsoleKeySetting reads it (given: named on the command line), so that a new key
    // rolled out by policy counts at once; a file that holds no key then trusts nobody.
    void ReadConfiguredFrom(std::string path, bool given);

    // A key proven from peer (empty: not known, which a pinned agent keeps no first key from).
    KeyVerdict Judge(const keyed::PublicKey& key, const std::string& peer, std::string& error);
    KeyVerdict Judge(const keyed::PublicKey& key, std::string& error) {
        return Judge(key, std::string(), error);
    }
    // Neither a key given nor a pinned address: the first console that proves itself is kept.
    bool TrialRoom();

private:
    std::mutex lock_;
    std::optional<keyed::PublicKey> configured_;
    std::string configuredPath_; // empty: configured_ stays as it was given
    bool configuredGiven_ = false;
    bool configuredUnreadable_ = false; // the file holds no key: nobody is trusted
    std::string firstKeyPath_;
    FirstKey first_;
    std::string pinnedConsole_;
};

// Forgets the kept first key, so the next console that proves itself is trusted; a key given
// by an administrator stays. False with error set when the file cannot be removed.
bool ForgetFirstConsoleKey(const std::string& firstKeyPath, std::string& error);

// Forgets the console of the agent whose state file is statePath: the kept first key and the
// remembered console. This PC's own key beside them stays, so that the console that knows the
// PC by it does not take it for another machine. False with error set on a failure.
bool ForgetConsole(const std::string& statePath, std::string& error);
