// Connections served each on a thread of its own, at most a limit at once, so that a slow or
// silent peer holds up no other. Finished threads are joined at the next start, the rest at
// JoinAll or destruction; what runs there must end by itself (its owner's stop flag).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

class ConnectionThreads {
public:
    explicit ConnectionThreads(std::size_t limit) : limit_(limit) {}
    ~ConnectionThreads() { JoinAll(); }
    ConnectionThreads(const ConnectionThreads&) = delete;
    ConnectionThreads& operator=(const ConnectionThreads&) = delete;

    // Runs work on a thread of its own; false, and work not run, at the limit.
    bool Start(std::function<void()> work);
    void JoinAll();

private:
    struct Slot {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    std::size_t limit_;
    std::mutex lock_;
    std::list<Slot> slots_;
};
