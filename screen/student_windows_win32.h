// The student's screen on Windows: the lock and the presenter's message as windows of this
// program, run by a thread of their own that owns every window, hook and GDI object of them.
// The serving thread never touches a window: it puts each request in a queue
// (screen/student_requests.h) and wakes the windows' thread with an empty message to a window
// of that thread. The window is a message-only one: never shown, in no list of windows. It is
// not private (any program of the session may find it and post to it, and the screen server
// runs as SYSTEM in the student's session), so a message to it carries nothing that is read:
// the windows' thread takes what to do from the queue alone. A message-only window rather than
// the thread's queue itself, because a modal loop (the student dragging the message's caption,
// its system menu) takes thread messages off the queue and drops them.
#pragma once

#include "screen/show_player.h"
#include "screen/student_requests.h"
#include "screen/student_screen.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <windows.h>

// The show's latest picture, from the show's thread to the windows' thread: only the newest is
// kept, so a slow screen skips pictures instead of piling them up.
struct ShowSlot {
    std::mutex lock;
    std::shared_ptr<const show::Picture> picture;
    bool inWindow = false;
    bool changed = false; // a picture or the end waits for the windows' thread
};

class StudentWindows : public StudentScreen, public ShowPictureSink {
public:
    // Starts the windows' thread and waits until it can take requests.
    StudentWindows();
    // Takes the lock and the message down and waits for the thread to end.
    ~StudentWindows() override;
    StudentWindows(const StudentWindows&) = delete;
    StudentWindows& operator=(const StudentWindows&) = delete;

    // False, with error set, when the thread could not make its windows' classes or its hidden
    // window: nothing will show, every call is dropped.
    bool Ready(std::string& error) const;

    void Lock(const std::string& line) override;
    void Unlock() override;
    void ShowMessage(const std::string& text) override;
    bool MessageOpen() override;
    bool DesktopSwitched() override;
    void ShowPicture(std::shared_ptr<const show::Picture> picture, bool inWindow) override;
    void EndShow() override;

private:
    // What the windows' thread hands back once it can take requests (or cannot).
    struct Started {
        HWND control = nullptr;
        std::string error;
    };

    void Run(std::promise<Started> started);
    void Ask(StudentRequest request);
    void WakeForShow();

    std::thread thread_;
    HWND control_ = nullptr; // the thread's hidden window; posted to, never touched
    std::string error_;
    StudentRequests requests_;
    ShowSlot show_;
    // Messages are numbered as the serving thread shows them; the windows' thread records the
    // number of the latest one the student closed. The message is open while they differ, so
    // that MessageOpen() is true from ShowMessage() on, before the thread has even shown it.
    std::uint32_t messagesShown_ = 0;
    std::atomic<std::uint32_t> messagesClosed_{0};
    std::atomic<bool> desktopSwitched_{false};
};
