#include "remote/message_deadline.h"

MessageDeadline::MessageDeadline(std::chrono::milliseconds limit, std::function<void()> expire)
    : limit_(limit), expire_(std::move(expire)), thread_([this] { Watch(); }) {}

MessageDeadline::~MessageDeadline() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void MessageDeadline::Begin() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        due_ = std::chrono::steady_clock::now() + limit_;
    }
    changed_.notify_all();
}

void MessageDeadline::End() {
    std::lock_guard<std::mutex> hold(lock_);
    due_.reset(); // the watcher sees it when it wakes; a finished message needs no early wake
}

bool MessageDeadline::Expired() const {
    std::lock_guard<std::mutex> hold(lock_);
    return expired_;
}

void MessageDeadline::Watch() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!quit_) {
        if (!due_) {
            changed_.wait(hold, [this] { return quit_ || due_.has_value(); });
            continue;
        }
        const auto due = *due_;
        if (std::chrono::steady_clock::now() < due) {
            // Woken early by a later Begin or by the end; the loop looks again.
            changed_.wait_until(hold, due);
            continue;
        }
        due_.reset();
        expired_ = true;
        hold.unlock();
        expire_(); // outside the lock: it may take the reader's locks
        hold.lock();
    }
}
