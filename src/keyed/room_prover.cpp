#include "keyed/room_prover.h"

#include <algorithm>
#include <system_error>

namespace keyed {

RoomProver::RoomProver(Prove prove, Report report, int wholeMs, std::size_t atOnce)
    : prove_(std::move(prove)), report_(std::move(report)),
      whole_(std::chrono::milliseconds(wholeMs)), atOnce_(std::max<std::size_t>(atOnce, 1)) {
    try {
        manager_ = std::thread([this] { Manage(); });
    } catch (const std::system_error&) {
        // No thread, no proofs: the console lists the room all the same, every PC unproven.
    }
}

RoomProver::~RoomProver() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    if (manager_.joinable()) {
        manager_.join();
    }
}

bool RoomProver::Known(const std::string& address) const {
    return std::find(waiting_.begin(), waiting_.end(), address) != waiting_.end() ||
           std::any_of(running_.begin(), running_.end(), [&address](const Proof& proof) {
               return !proof.done && proof.address == address;
           });
}

void RoomProver::Ask(const std::vector<std::string>& addresses) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (ending_ || !manager_.joinable()) {
            return;
        }
        for (const std::string& address : addresses) {
            if (!Known(address)) {
                waiting_.push_back(address);
            }
        }
    }
    changed_.notify_all();
}

void RoomProver::Run(Proof& proof) {
    const ProofResult result = prove_(proof.address, proof.stop);
    if (report_) {
        report_(proof.address, result);
    }
    std::lock_guard<std::mutex> hold(lock_);
    proof.done = true;
    changed_.notify_all();
}

void RoomProver::Manage() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!ending_) {
        // An ended proof's thread touches nothing of it after saying so: it is reaped here.
        for (auto proof = running_.begin(); proof != running_.end();) {
            if (proof->done) {
                proof->thread.join();
                proof = running_.erase(proof);
            } else {
                ++proof;
            }
        }
        while (!waiting_.empty() && running_.size() < atOnce_) {
            Proof& proof = running_.emplace_back();
            proof.address = std::move(waiting_.front());
            waiting_.pop_front();
            proof.deadline = Clock::now() + whole_;
            try {
                proof.thread = std::thread([this, &proof] { Run(proof); });
            } catch (const std::system_error&) {
                running_.pop_back(); // asked again after the next scan
                break;
            }
        }
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (Proof& proof : running_) {
            if (proof.done || proof.stop) {
                continue;
            }
            if (proof.deadline <= now) {
                proof.stop = true; // its whole time is up, however its peer drips
            } else {
                next = std::min(next, proof.deadline);
            }
        }
        if (next == Clock::time_point::max()) {
            changed_.wait(hold);
        } else {
            changed_.wait_until(hold, next);
        }
    }
    for (Proof& proof : running_) {
        proof.stop = true;
    }
    // The proofs take the lock to say they ended: they are waited for without it.
    std::list<Proof> ending;
    ending.swap(running_);
    hold.unlock();
    for (Proof& proof : ending) {
        proof.thread.join();
    }
}

RoomProver::Prove ProofToPc(SecretKey console, std::uint16_t port, std::string consoleAddress,
                            std::vector<std::string> requests) {
    return [console = std::move(console), port, consoleAddress = std::move(consoleAddress),
            requests = std::move(requests)](const std::string& address,
                                            const std::atomic<bool>& stop) {
        // The PC's own key is not judged here: every PC the scan found may be told.
        return ProveToPc(
            "", address, port, console, [](const PublicKey&) { return true; }, kProofWholeMs, &stop,
            consoleAddress, requests);
    };
}

} // namespace keyed
