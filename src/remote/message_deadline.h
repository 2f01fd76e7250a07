// A deadline for one whole message from a peer, not for each read: a server that drips a
// message a byte at a time is ended when the message's time is up, however steadily it drips.
// A thread of its own sleeps until the deadline of the message being read; when the message has
// not finished by then, expire runs on that thread (it wakes the reader's socket, so that the
// read fails). Between messages the thread sleeps without waking.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class MessageDeadline {
public:
    MessageDeadline(std::chrono::milliseconds limit, std::function<void()> expire);
    // Ends the watching thread and waits for it.
    ~MessageDeadline();
    MessageDeadline(const MessageDeadline&) = delete;
    MessageDeadline& operator=(const MessageDeadline&) = delete;

    // A message starts now; it must end (End) within the limit.
    void Begin();
    void End();
    // Whether a message ran out of time (expire has run).
    bool Expired() const;

private:
    void Watch();

    const std::chrono::milliseconds limit_;
    const std::function<void()> expire_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> due_;
    bool expired_ = false;
    bool quit_ = false;
    std::thread thread_; // last: it uses the rest
};
