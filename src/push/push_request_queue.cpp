#include "push/push_request_queue.h"

PushRequestQueue::PushRequestQueue(std::size_t maxWaiting, std::size_t maxUnknownWaiting)
    : maxWaiting_(maxWaiting), maxUnknownWaiting_(maxUnknownWaiting) {}

std::size_t& PushRequestQueue::Pending(PushSender sender) {
    return sender == PushSender::found ? pendingFound_ : pendingUnknown_;
}

PushAdmission PushRequestQueue::Admit(const std::string& address, PushSender sender) {
    std::lock_guard<std::mutex> hold(lock_);
    if (held_.count(address) != 0) {
        return PushAdmission::sameAddress;
    }
    // A request being read has its place among the waiting ones already, so Add never fails.
    // Each kind of sender is counted against its own part alone.
    if (sender == PushSender::found && pendingFound_ >= maxWaiting_) {
        return PushAdmission::full;
    }
    if (sender == PushSender::unknown && pendingUnknown_ >= maxUnknownWaiting_) {
        return PushAdmission::unknownFull;
    }
    held_.emplace(address, sender);
    ++Pending(sender);
    return PushAdmission::admitted;
}

void PushRequestQueue::Add(const PushRequest& request) {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_.push_back(request);
    added_.notify_one();
}

std::optional<PushRequest> PushRequestQueue::NextToAsk() {
    std::unique_lock<std::mutex> hold(lock_);
    added_.wait(hold, [this] { return !waiting_.empty() || closed_; });
    if (waiting_.empty()) {
        return std::nullopt;
    }
    PushRequest next = waiting_.front();
    waiting_.pop_front();
    // Shown from now on: its place in its part is free, its address stays held until answered.
    auto held = held_.find(next.peerAddress);
    if (held != held_.end() && Pending(held->second) > 0) {
        --Pending(held->second);
    }
    return next;
}

void PushRequestQueue::Answered(const std::string& address) {
    std::lock_guard<std::mutex> hold(lock_);
    held_.erase(address);
}

void PushRequestQueue::Close() {
    std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
    added_.notify_all();
}

std::size_t PushRequestQueue::Waiting() {
    std::lock_guard<std::mutex> hold(lock_);
    return waiting_.size();
}
