#include "node/connection_threads.h"

bool ConnectionThreads::Start(std::function<void()> work) {
    std::list<Slot> finished;
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = slots_.begin(); it != slots_.end();) {
        auto next = std::next(it);
        if (it->done.load()) {
            finished.splice(finished.end(), slots_, it);
        }
        it = next;
    }
    for (Slot& slot : finished) {
        slot.thread.join(); // it has set done: only its return is left
    }
    if (slots_.size() >= limit_) {
        return false;
    }
    slots_.emplace_back();
    Slot& slot = slots_.back();
    slot.thread = std::thread([&slot, work = std::move(work)] {
        work();
        slot.done = true;
    });
    return true;
}

void ConnectionThreads::JoinAll() {
    std::list<Slot> ending;
    {
        std::lock_guard<std::mutex> hold(lock_);
        ending.swap(slots_);
    }
    for (Slot& slot : ending) {
        slot.thread.join();
    }
}
