/*
 * Coalesces requests for the windows' thread. Put keeps the latest lock-or-unlock and the latest
 * message, records an end once, and reports whether a wake-up must be posted. Take empties
 * everything in carrying-out order, and WakeLost re-arms the wake-up after a failed post.
 */
#include "screen/student_requests.h"

bool StudentRequests::Put(StudentRequest request) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (ended_) {
        return false;
    }
    switch (request.kind) {
    case StudentRequest::Kind::lock:
    case StudentRequest::Kind::unlock:
        lockState_ = std::move(request);
        break;
    case StudentRequest::Kind::message:
        message_ = std::move(request);
        break;
    case StudentRequest::Kind::end:
        end_ = ended_ = true;
        break;
    }
    // Example: lock, message, then lock again before a Take; only the first Put returns true, and
    // Take then gives the second lock followed by the message.
    const bool wake = !wakePending_;
    wakePending_ = true;
    return wake;
}

void StudentRequests::WakeLost() {
    std::lock_guard<std::mutex> hold(mutex_);
    wakePending_ = false;
}

std::vector<StudentRequest> StudentRequests::Take() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<StudentRequest> taken;
    if (lockState_) {
        taken.push_back(std::move(*lockState_));
        lockState_.reset();
    }
    if (message_) {
        taken.push_back(std::move(*message_));
        message_.reset();
    }
    if (end_) {
        // A default StudentRequest's kind is end.
        taken.push_back({});
        end_ = false;
    }
    wakePending_ = false;
    return taken;
}
