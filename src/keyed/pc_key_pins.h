// The keys the room's PCs showed this console, one line per address ("ADDRESS cluma-pc-key
// HEX"), kept beside the console's own key. The first key an address shows is kept; another
// one later is refused until the presenter accepts it from the wall, after seeing both
// fingerprints (the PC was installed again, or took the address of another PC), so that a machine
// that takes a PC's address cannot show the presenter its screen as the PC's, nor take the
// presenter's keys and clicks meant for it.
#pragma once

#include "keyed/signing_keys.h"

#include <optional>
#include <string>

namespace keyed {

enum class PinVerdict {
    known,     // the key kept for this address
    firstSeen, // no key kept for this address: this one is kept now
    changed,   // another key is kept for this address
};

// Judges the key an address showed against the file at path, adding it when the address has
// none. A file that cannot be written keeps nothing, and every key counts as first seen.
PinVerdict CheckPcKey(const std::string& path, const std::string& address, const PublicKey& key);

// The key kept for address; nullopt when none is (or the file cannot be read).
std::optional<PublicKey> PinnedPcKey(const std::string& path, const std::string& address);

// Keeps key as address's from now on, in place of the one kept before: the presenter accepted
// the PC's new key. The other addresses' lines stay as they were; the file is written whole
// beside and then put in place, so that a failure leaves the old one. False with error set.
bool ReplacePcKey(const std::string& path, const std::string& address, const PublicKey& key,
                  std::string& error);

// The file beside the user's console key.
std::string PcKeyPinsPath();

} // namespace keyed
