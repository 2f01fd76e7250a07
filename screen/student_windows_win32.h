// The student's screen on Windows: the lock and the presenter's message as windows of this
// program, run by a thread of their own. The serving thread never touches a window: each call
// becomes a message posted to a hidden window of that thread, which owns every window, hook and
// GDI object. A message-only window rather than the thread's queue itself, because a modal
// loop (the student dragging the message's caption, its system menu) takes thread messages
// off the queue and drops them, and a lock dropped that way would never show.
#pragma once

#include "screen/student_screen.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <windows.h>

class StudentWindows : public StudentScreen {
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

private:
    // What the windows' thread hands back once it can take requests (or cannot).
    struct Started {
        HWND control = nullptr;
        std::string error;
    };

    void Run(std::promise<Started> started);
    // Posts a request; the windows' thread owns text once the post succeeds.
    bool Post(UINT request, WPARAM number, std::unique_ptr<std::string> text);

    std::thread thread_;
    HWND control_ = nullptr; // the thread's hidden window; posted to, never touched
    std::string error_;
    // Messages are numbered as the serving thread shows them; the windows' thread records the
    // number of the latest one the student closed. The message is open while they differ, so
    // that MessageOpen() is true from ShowMessage() on, before the thread has even shown it.
    std::uint32_t messagesShown_ = 0;
    std::atomic<std::uint32_t> messagesClosed_{0};
};
