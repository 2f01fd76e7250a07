// PostedWork: the one way a thread hands work to a window. The window's object owns a queue of
// work; threads get a WorkPoster, a small copyable handle to the same queue. Post appends the
// work under a lock and posts one wake message that carries nothing; the window's thread runs
// the queued work in order when the message arrives. Nothing travels in WPARAM or LPARAM, so a
// message that the system throws away with a dead window takes nothing with it: the work stays
// with the queue, whose owner destroys it without running it.
//
//   class CMyWnd : public CWnd {
//       PostedWork m_work;     // Open(m_hWnd) in OnCreate or OnInitDialog
//       DECLARE_MESSAGE_MAP()
//   };
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//   ON_POSTED_WORK(m_work)
//   END_MESSAGE_MAP()
//
//   WorkPoster poster = m_work.Poster();  // handed to a thread, which later calls
//   poster.Post([this, text] { m_title = text; ShowTitle(); });
//
// Work may capture the window's object: it runs only on the window's thread, only while the
// window exists, and never after the queue's owner is gone.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <utility>

#include "framework/MessageMap.h"

struct PostedWorkQueue; // shared by a PostedWork and its posters

// A thread's side: copyable; every copy reaches the same window.
class WorkPoster {
public:
    WorkPoster() = default; // reaches no window: every Post fails

    // Queues work for the window's thread and wakes the window. False when the window cannot
    // take it (destroyed, its queue closed or its owner gone, or never opened): the work has
    // then been destroyed here, on the caller's thread, without running.
    bool Post(std::function<void()> work) const;

private:
    friend class PostedWork;
    explicit WorkPoster(std::shared_ptr<PostedWorkQueue> queue) : m_queue(std::move(queue)) {}

    std::shared_ptr<PostedWorkQueue> m_queue;
};

// The window's side: a member of the window's object, used on the window's thread.
class PostedWork {
public:
    PostedWork();
    ~PostedWork(); // closes: posters still held by threads get false from now on
    PostedWork(const PostedWork&) = delete;
    PostedWork& operator=(const PostedWork&) = delete;

    // Posts wake window from now on; its message map routes the wake to RunQueued.
    void Open(HWND window);
    // Posts fail from now on, and the work still queued is destroyed here without running.
    void Close();
    WorkPoster Poster() const { return WorkPoster(m_queue); }

    // Runs the queued work in order, one at a time, until the queue is empty, closed, or the
    // window is gone (a work may destroy it). A work that throws is abandoned; the rest run.
    void RunQueued();

    // The wake message: registered with the system, so it is unique in the session and cannot
    // clash with a window's own WM_USER or WM_APP messages, nor with a control's.
    static UINT WakeMessage();

private:
    std::shared_ptr<PostedWorkQueue> m_queue;
};

// The message map entry that runs the work queued in the member PostedWork queue.
#define ON_POSTED_WORK(queue)                                                                      \
    {PostedWork::WakeMessage(), 0, 0, 0, [](CCmdTarget* t, UINT, WPARAM, LPARAM, LRESULT* r) {     \
         static_cast<ThisClass*>(t)->queue.RunQueued();                                            \
         *r = 0;                                                                                   \
     }},
