#include "keyed/room_prover.h"

#include <thread>

namespace keyed {

std::vector<RoomProof> ProveToRoom(const std::vector<std::string>& addresses, std::uint16_t port,
                                   const SecretKey& console, const std::atomic<bool>* stop) {
    std::vector<RoomProof> proofs(addresses.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < addresses.size(); i = next++) {
            if (stop != nullptr && stop->load()) {
                return;
            }
            proofs[i].address = addresses[i];
            // The PC's own key is not judged yet: every PC the scan found may be told.
            proofs[i].result = ProveToPc(
                "", addresses[i], port, console, [](const PublicKey&) { return true; },
                kProofStepMs, stop);
        }
    };
    std::vector<std::thread> workers;
    const std::size_t count = std::min<std::size_t>(addresses.size(), kProofsAtOnce);
    for (std::size_t i = 0; i < count; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // the threads that did start share all the addresses
        }
    }
    if (workers.empty()) {
        work();
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return proofs;
}

} // namespace keyed
