// What the serving thread asks of the student's windows, kept here until the windows' thread
// takes it. The windows' thread is woken by a message that carries nothing: what to do is read
// from this queue alone, so a message that any other program posts to that thread's window
// finds nothing to act on, and no pointer ever travels in a message.
//
// Each kind is kept once, the latest: a lock (with its line) or an unlock replaces the lock or
// unlock before it, a message the message before it. The queue so holds at most three requests
// however fast the console sends, and they are carried out in one order, the lock's state
// first, then the message, the end last: the windows end up as the console last asked either
// way (a message that came while the lock was up waits beneath it).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct StudentRequest {
    enum class Kind : std::uint8_t { lock, unlock, message, end };
    Kind kind = Kind::end;
    std::string text;         // the lock's line or the message (UTF-8)
    std::uint32_t number = 0; // the message's number

    bool operator==(const StudentRequest&) const = default;
};

class StudentRequests {
public:
    // Keeps a request. True when the windows' thread must be woken for it, because no wake-up
    // is on its way already. Once the end is kept, nothing more is (false).
    bool Put(StudentRequest request);
    // A wake-up that could not be posted: the next Put asks for one again (and the windows'
    // thread's tick takes the requests meanwhile).
    void WakeLost();
    // Everything kept, in the order to carry it out; the next Put wakes the thread again.
    std::vector<StudentRequest> Take();

private:
    std::mutex mutex_;
    std::optional<StudentRequest> lockState_;
    std::optional<StudentRequest> message_;
    bool end_ = false;   // asked, not yet taken
    bool ended_ = false; // asked: nothing more is kept
    bool wakePending_ = false;
};
