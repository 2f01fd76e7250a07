#include "framework/PostedWork.h"

#include <deque>
#include <mutex>

struct PostedWorkQueue {
    std::mutex lock;
    HWND window = nullptr; // null while closed
    std::deque<std::function<void()>> work;
};

bool WorkPoster::Post(std::function<void()> work) const {
    if (m_queue) {
        std::unique_lock<std::mutex> hold(m_queue->lock);
        if (m_queue->window != nullptr) {
            m_queue->work.push_back(std::move(work));
            // Posted under the lock, so that the window's thread cannot take the work before
            // the system has refused the wake (PostMessage only queues: it never waits on the
            // window's thread).
            if (::PostMessageA(m_queue->window, PostedWork::WakeMessage(), 0, 0)) {
                return true;
            }
            // Refused: the window is destroyed (or its message queue is full).
            work = std::move(m_queue->work.back());
            m_queue->work.pop_back();
        }
    }
    // Destroyed here, outside the lock: what the work holds may post again as it goes.
    work = nullptr;
    return false;
}

PostedWork::PostedWork() : m_queue(std::make_shared<PostedWorkQueue>()) {}

PostedWork::~PostedWork() {
    Close();
}

void PostedWork::Open(HWND window) {
    std::lock_guard<std::mutex> hold(m_queue->lock);
    m_queue->window = window;
}

void PostedWork::Close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> hold(m_queue->lock);
        m_queue->window = nullptr;
        dropped.swap(m_queue->work);
    }
    // dropped goes here, outside the lock, without running.
}

void PostedWork::RunQueued() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> hold(m_queue->lock);
            if (m_queue->work.empty() || !::IsWindow(m_queue->window)) {
                return;
            }
            next = std::move(m_queue->work.front());
            m_queue->work.pop_front();
        }
        try {
            next();
        } catch (...) {
            ::OutputDebugStringA("ClumaDeck framework: a posted work threw; the rest still run\n");
        }
    }
}

UINT PostedWork::WakeMessage() {
    // Were the registration to fail (a full atom table), 0 would still wake the window: WM_NULL
    // does nothing else anywhere.
    static const UINT message = ::RegisterWindowMessageA("ClumaDeck.PostedWork.Wake");
    return message;
}
