// The room's PCs this console has known, so that a PC that is off (or stops answering) stays
// on the wall, and can be woken: for each, its address, the name it last answered the search
// with, the hardware address its agent told over the keyed connection (never the probe's
// unproven answer), and the fingerprint of the key pinned for it. Kept in a file beside the
// pinned keys ("pc-room"), one line a PC:
//     ADDRESS HARDWAREADDRESS FINGERPRINT NAME
// (the fingerprint's 16 hex digits without spaces; the name to the line's end). A line whose
// fingerprint is not the pinned key's (the PC was installed again, or another machine took its
// address) counts for nothing until that PC's agent tells its hardware address again.
#pragma once

#include "keyed/console_prover.h"
#include "room/agent_requests.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct KnownPc {
    std::string address;
    std::string name;
    HardwareAddress adapter{};
    std::string fingerprint; // 16 hex digits
    bool operator==(const KnownPc&) const = default;
};

// The file's PCs in its order, one per address (the first line of an address counts); a line
// that is not a PC's as above is left out, and so is everything past a room's 254 PCs.
std::vector<KnownPc> ParseKnownPcs(const std::string& text);
std::string FormatKnownPcs(const std::vector<KnownPc>& pcs);

// The fingerprint of a key as the file holds it.
std::string CompactFingerprint(const keyed::PublicKey& key);

class KnownRoom {
public:
    KnownRoom(std::string path, std::string pinsPath);

    // Reads the file: the PCs whose line names the key pinned for their address.
    void Load();
    // The addresses and names a scan listed: a known PC that answers with another name is
    // known by it from now on.
    void Listed(const std::vector<std::pair<std::string, std::string>>& found);
    // A proof whose first request was "mac": an agent that took this console and whose key is
    // the one pinned for the address (a first key is pinned now) is known by its answer.
    void Learned(const std::string& address, const keyed::ProofResult& result);

    // The known PCs whose address starts with prefix and a dot (the subnet the console scans).
    std::vector<KnownPc> Known(const std::string& prefix) const;
    std::optional<HardwareAddress> AdapterOf(const std::string& address) const;

private:
    void Save(); // with lock_ held; the file is written beside and then put in place

    const std::string path_, pinsPath_;
    mutable std::mutex lock_;
    std::vector<KnownPc> pcs_;
    std::map<std::string, std::string> names_; // the last scan's, by address
};

// The console's one room, on the file beside the user's pinned keys.
KnownRoom& TheKnownRoom();
