// What each listed PC's last proof said of it, kept for the wall to show under its tile: the
// rescan tells the book which PCs are listed, the proofs beside it what each PC answered, and
// the wall reads it on the window thread. Thread-safe; portable.
#pragma once

#include "keyed/console_prover.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

enum class ProofStanding {
    notProven,     // listed, no proof finished yet
    accepted,      // the PC's agent took this console
    trialRoom,     // the agent took it as the first console, having been given no other
    trustsAnother, // the agent refused this console's key: it trusts another console
};

class ProofBook {
public:
    // The addresses a scan listed: the others are forgotten, the new ones not proven yet.
    void Follow(const std::vector<std::string>& listed);
    // A proof's result. One that could not finish (no answer, too slow, broken off) leaves what
    // an earlier proof said; an address not listed is left out.
    void Note(const std::string& address, const keyed::ProofResult& result);
    // notProven for an address not listed.
    ProofStanding StandingOf(const std::string& address) const;

private:
    mutable std::mutex lock_;
    std::map<std::string, ProofStanding> standings_;
};

// The console's one book.
ProofBook& TheProofBook();

// The line a tile shows under its PC for what its proof said; nothing for an accepted PC.
std::optional<std::string> CaptionFor(ProofStanding standing);

// For the wall, on any thread: CaptionFor what the console's book says of the address.
std::optional<std::string> ProofCaption(const std::string& address);
