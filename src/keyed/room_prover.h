// The console proves itself to every PC of the room after each scan, so that each PC's agent
// remembers it (and sends its students' requests to it). The proofs run beside the scan, on
// threads of their own: the scan hands over the addresses it listed and goes on at once, so a
// PC that drips its answer holds only its own proof, never the listing of the others. Each
// proof has a deadline for the whole of it, and only so many run at once.
#pragma once

#include "keyed/console_prover.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace keyed {

inline constexpr int kProofsAtOnce = 16;
inline constexpr int kProofWholeMs = 2000; // for the whole proof: connection, handshake, hello

class RoomProver {
public:
    // Proves the console to one PC; the proof ends, failed, soon after stop is set.
    using Prove =
        std::function<ProofResult(const std::string& address, const std::atomic<bool>& stop)>;
    // Told each proof's result, on that proof's thread.
    using Report = std::function<void(const std::string& address, const ProofResult& result)>;

    RoomProver(Prove prove, Report report, int wholeMs = kProofWholeMs,
               std::size_t atOnce = kProofsAtOnce);
    // Ends the proofs under way (a proof ends within a tenth of a second of its stop, or once
    // its connection attempt is over) and waits for them; the waiting ones never start.
    ~RoomProver();
    RoomProver(const RoomProver&) = delete;
    RoomProver& operator=(const RoomProver&) = delete;

    // Queues each address that is neither waiting nor being proven; returns at once.
    void Ask(const std::vector<std::string>& addresses);

private:
    using Clock = std::chrono::steady_clock;
    struct Proof {
        std::string address;
        std::atomic<bool> stop{false};
        Clock::time_point deadline;
        bool done = false;
        std::thread thread;
    };

    void Manage();
    void Run(Proof& proof);
    bool Known(const std::string& address) const;

    Prove prove_;
    Report report_;
    const Clock::duration whole_;
    const std::size_t atOnce_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    std::list<Proof> running_; // a list: each proof's stop stays where its thread sees it
    bool ending_ = false;
    std::thread manager_; // starts proofs, stops those past their deadline, reaps ended ones
};

// The product's proof: to address:port with the console's key, taking any PC's key (the PC is
// only told who its console is), its hello saying consoleAddress; requests follow an accepted
// hello (see ProveToPc).
RoomProver::Prove ProofToPc(SecretKey console, std::uint16_t port, std::string consoleAddress,
                            std::vector<std::string> requests = {});

} // namespace keyed
