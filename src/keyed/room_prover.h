// The console proves itself to every PC of the room after each scan, so that each PC's agent
// remembers it (and sends its students' requests to it). Several PCs at once, so that one
// silent PC costs the round its 2 s once, not once per PC after it.
#pragma once

#include "keyed/console_prover.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace keyed {

inline constexpr int kProofsAtOnce = 16;
inline constexpr int kProofStepMs = 2000;

struct RoomProof {
    std::string address;
    ProofResult result;
};

// One result per address, in the addresses' order.
std::vector<RoomProof> ProveToRoom(const std::vector<std::string>& addresses, std::uint16_t port,
                                   const SecretKey& console, const std::atomic<bool>* stop);

} // namespace keyed
