// One command of the presenter's to some PCs (shut down, restart, log off, open a web
// address): each PC is sent it through a proof of its own, beside the window (see
// keyed::RoomProver), and only once its agent took this console; each PC's outcome is told as
// the short note its tile shows.
#pragma once

#include "keyed/room_prover.h"
#include "room/agent_requests.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The proof a command goes through: to address:port with the console's key, to a PC whose key
// is the one pinned for its address in pinsPath (a first key is pinned), then the request.
keyed::RoomProver::Prove CommandProof(keyed::SecretKey console, std::uint16_t port,
                                      std::string consoleAddress, std::string pinsPath,
                                      AgentRequest request);

// The note a tile shows for what a PC did with the request.
std::string CommandNote(const AgentRequest& request, const keyed::ProofResult& result);

class RoomCommand {
public:
    // Told each PC's note, on that PC's proof thread.
    using Report = std::function<void(const std::string& address, const std::string& note)>;

    // prove sends the request once the agent took the console (keyed::ProofToPc with it).
    RoomCommand(AgentRequest request, keyed::RoomProver::Prove prove,
                const std::vector<std::string>& addresses, Report report);
    // Whether every PC's outcome was told: the command may then be let go at once.
    bool Finished() const { return left_ == 0; }

private:
    const AgentRequest request_;
    Report report_;
    std::atomic<std::size_t> left_;
    keyed::RoomProver prover_; // last: its threads use the rest
};
