// PostedWork with real threads and a real window: work posted from other threads runs on the
// window's thread, in the order each thread posted it; once the window, its queue or its object
// is gone a post fails and its work is destroyed on the posting thread; work queued when the
// window dies is destroyed without running.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Framework.h"
#include "framework/PostedWork.h"

namespace {

// A hidden window whose message map runs its posted work.
class WorkWindow : public CWnd {
public:
    PostedWork m_work;

    WorkWindow() {
        if (CreateEx(0, AfxRegisterWndClass(0), "posted work", WS_POPUP, 0, 0, 10, 10, nullptr,
                     nullptr)) {
            m_work.Open(m_hWnd);
        }
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WorkWindow, CWnd)
ON_POSTED_WORK(m_work)
END_MESSAGE_MAP()

void DispatchQueued() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

// Dispatches this thread's messages until done() holds; false when 10 s pass first.
bool DispatchUntil(const std::function<bool()>& done) {
    const ULONGLONG deadline = ::GetTickCount64() + 10000;
    while (!done()) {
        if (::GetTickCount64() > deadline) {
            return false;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        DispatchQueued();
    }
    return true;
}

// The copies of a captured object still alive, and the threads on which copies died.
struct Tally {
    std::atomic<int> alive{0};
    std::mutex lock;
    std::set<DWORD> dyingThreads;
};

class Counted {
public:
    explicit Counted(Tally& tally) : m_tally(&tally) { ++tally.alive; }
    Counted(const Counted& other) : m_tally(other.m_tally) { ++m_tally->alive; }
    Counted& operator=(const Counted&) = delete;
    ~Counted() {
        {
            std::lock_guard<std::mutex> hold(m_tally->lock);
            m_tally->dyingThreads.insert(::GetCurrentThreadId());
        }
        --m_tally->alive;
    }

private:
    Tally* m_tally;
};

// Posts one counted work from a thread of its own, which it reports with the answer.
std::pair<bool, DWORD> PostFromAnotherThread(const WorkPoster& poster, Tally& tally, int& ran) {
    bool accepted = true;
    DWORD thread = 0;
    std::thread([&] {
        thread = ::GetCurrentThreadId();
        accepted = poster.Post([&ran, counted = Counted(tally)] { ++ran; });
    }).join();
    return {accepted, thread};
}

TEST(PostedWork, RunsOnTheWindowsThreadInTheOrderEachThreadPosted) {
    struct Case {
        const char* name;
        int threads; // 0: the window's own thread posts
        int postsEach;
    };
    const Case cases[] = {
        {"one thread", 1, 200},
        {"three threads at once", 3, 100},
        {"the window's own thread", 0, 20},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        WorkWindow window;
        ASSERT_NE(window.m_hWnd, nullptr);
        const DWORD windowThread = ::GetCurrentThreadId();
        std::vector<std::pair<int, int>> ran; // (poster, its sequence), on the window's thread
        int offThread = 0;
        std::atomic<int> refused{0};
        auto postAll = [&, poster = window.m_work.Poster()](int who) {
            for (int i = 0; i < row.postsEach; ++i) {
                bool accepted = poster.Post([&ran, &offThread, windowThread, who, i] {
                    offThread += ::GetCurrentThreadId() != windowThread ? 1 : 0;
                    ran.emplace_back(who, i);
                });
                refused += accepted ? 0 : 1;
            }
        };
        std::vector<std::thread> posters;
        if (row.threads == 0) {
            postAll(0);
            EXPECT_TRUE(ran.empty()) << "work posted from the window's thread runs later";
        }
        for (int who = 0; who < row.threads; ++who) {
            posters.emplace_back(postAll, who);
        }
        const size_t total = static_cast<size_t>(std::max(row.threads, 1) * row.postsEach);
        EXPECT_TRUE(DispatchUntil([&] { return ran.size() >= total; }))
            << "waited for all the work to run; " << ran.size() << " of " << total << " ran";
        for (std::thread& poster : posters) {
            poster.join();
        }
        DispatchQueued();
        EXPECT_EQ(refused.load(), 0);
        EXPECT_EQ(ran.size(), total) << "each work runs once";
        EXPECT_EQ(offThread, 0) << "work ran off the window's thread";
        std::map<int, std::vector<int>> sequences; // each poster's, in the order they ran
        for (const auto& [who, sequence] : ran) {
            sequences[who].push_back(sequence);
        }
        std::vector<int> inOrder(static_cast<size_t>(row.postsEach));
        std::iota(inOrder.begin(), inOrder.end(), 0);
        for (const auto& [who, sequence] : sequences) {
            EXPECT_EQ(sequence, inOrder) << "poster " << who << " out of order";
        }
    }
}

TEST(PostedWork, OnceTheWindowIsGoneAPostFailsAndNoWorkRunsOrStays) {
    struct Case {
        const char* name;
        void (*end)(std::unique_ptr<WorkWindow>& window);
    };
    const Case cases[] = {
        {"the window destroyed, its object kept",
         [](std::unique_ptr<WorkWindow>& window) { window->DestroyWindow(); }},
        {"the object destroyed, and its window with it",
         [](std::unique_ptr<WorkWindow>& window) { window.reset(); }},
        {"the queue closed, the window kept",
         [](std::unique_ptr<WorkWindow>& window) { window->m_work.Close(); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto window = std::make_unique<WorkWindow>();
        ASSERT_NE(window->m_hWnd, nullptr);
        const WorkPoster poster = window->m_work.Poster();
        Tally queued, late;
        int ran = 0;
        // Queued while this thread dispatches nothing: the work waits for the window's thread.
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(PostFromAnotherThread(poster, queued, ran).first);
        }
        ASSERT_EQ(queued.alive.load(), 5) << "the queue holds the work until the window runs it";

        row.end(window);
        DispatchQueued(); // the wake messages, if any are left, find nothing to run

        const auto [accepted, posterThread] = PostFromAnotherThread(poster, late, ran);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(late.alive.load(), 0) << "the refused work leaked";
        EXPECT_EQ(late.dyingThreads, std::set<DWORD>{posterThread})
            << "the refused work is destroyed on the posting thread";
        DispatchQueued();
        window.reset(); // in every case the owner goes at last
        EXPECT_EQ(ran, 0) << "work ran after its window was gone";
        EXPECT_EQ(queued.alive.load(), 0) << "the queued work leaked";
    }
}

TEST(PostedWork, APosterThatReachesNoWindowRefusesAndDestroysTheWork) {
    PostedWork neverOpened;
    const std::pair<const char*, WorkPoster> cases[] = {
        {"a poster made without a queue", WorkPoster()},
        {"a poster of a queue never opened", neverOpened.Poster()},
    };
    for (const auto& [name, poster] : cases) {
        SCOPED_TRACE(name);
        Tally tally;
        int ran = 0;
        const auto [accepted, posterThread] = PostFromAnotherThread(poster, tally, ran);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(tally.alive.load(), 0);
        EXPECT_EQ(tally.dyingThreads, std::set<DWORD>{posterThread});
        EXPECT_EQ(ran, 0);
    }
}

TEST(PostedWork, AWorkThatThrowsLetsTheRestRunOneThatDestroysTheWindowStopsThem) {
    struct Case {
        const char* name;
        void (*first)(WorkWindow& window);
        bool restRuns;
    };
    const Case cases[] = {
        {"throws", [](WorkWindow&) { throw std::runtime_error("the work failed"); }, true},
        {"destroys the window", [](WorkWindow& window) { window.DestroyWindow(); }, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto window = std::make_unique<WorkWindow>();
        ASSERT_NE(window->m_hWnd, nullptr);
        const WorkPoster poster = window->m_work.Poster();
        Tally rest;
        bool firstRan = false;
        int restRan = 0;
        ASSERT_TRUE(poster.Post([&firstRan, &row, target = window.get()] {
            firstRan = true;
            row.first(*target);
        }));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(poster.Post([&restRan, counted = Counted(rest)] { ++restRan; }));
        }
        EXPECT_TRUE(DispatchUntil([&] { return firstRan; })) << "waited for the first work";
        DispatchQueued();
        EXPECT_EQ(restRan, row.restRuns ? 3 : 0);
        window.reset();
        EXPECT_EQ(rest.alive.load(), 0) << "the work left in the queue leaked";
    }
}

} // namespace
