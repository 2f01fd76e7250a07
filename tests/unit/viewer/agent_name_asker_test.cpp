// The viewer's background asking for the PC's name: an agent that gave no name at the first try
// is asked again until it gives one; the name is told once; a stop ends the asking.
#include "support/fake_agent.h"
#include "viewer/agent_name_query.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kBoundMs = 10000; // a try lasts 1 s and the next comes 2 s later

// What the asker told, from its thread.
class Found {
public:
    void Tell(const std::string& name) {
        std::lock_guard<std::mutex> hold(lock_);
        names_.push_back(name);
        changed_.notify_all();
    }
    bool WaitForOne() {
        std::unique_lock<std::mutex> hold(lock_);
        return changed_.wait_for(hold, std::chrono::milliseconds(kBoundMs),
                                 [this] { return !names_.empty(); });
    }
    std::vector<std::string> Names() {
        std::lock_guard<std::mutex> hold(lock_);
        return names_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> names_;
};

// The agent's side of one try: the connection, once it has come.
platform::Socket NextTry(const platform::Socket& listener) {
    std::string peer;
    if (platform::WaitReadable(listener, kBoundMs) != platform::Wait::ready) {
        return platform::Socket();
    }
    return platform::Accept(listener, peer);
}

TEST(BackgroundNameAsker, AsksAgainAfterATryWithoutANameAndTellsTheNameOnce) {
    const struct {
        const char* what;
        bool closesAtOnce; // otherwise it says nothing until the try gives up and closes
    } firstTries[] = {{"the agent closes without a word", true},
                      {"the agent says nothing for the whole try", false}};
    for (const auto& c : firstTries) {
        SCOPED_TRACE(c.what);
        int error = 0;
        platform::Socket listener = platform::Listen("127.0.0.1", 0, 4, error);
        ASSERT_TRUE(listener.Valid());
        Found found;
        BackgroundNameAsker asker("127.0.0.1", platform::LocalPort(listener),
                                  [&found](const std::string& name) { found.Tell(name); });
        {
            platform::Socket first = NextTry(listener);
            ASSERT_TRUE(first.Valid()) << "no first try";
            if (!c.closesAtOnce) {
                // The try ends by closing its side: then the agent sees the end of its stream.
                EXPECT_EQ(ReceiveUntilClosed(first, kBoundMs), "");
            }
        }
        platform::Socket second = NextTry(listener);
        ASSERT_TRUE(second.Valid()) << "the asker never tried again";
        EXPECT_EQ(platform::Send(second, "PC 9", 4), 4);
        second.Close();
        ASSERT_TRUE(found.WaitForOne());
        asker.Stop();
        EXPECT_EQ(found.Names(), std::vector<std::string>{"PC 9"});
        EXPECT_EQ(platform::WaitReadable(listener, 0), platform::Wait::timeout)
            << "asked again after the name came";
    }
}

TEST(BackgroundNameAsker, AStopBetweenTriesEndsTheAskingWithoutAName) {
    int error = 0;
    platform::Socket listener = platform::Listen("127.0.0.1", 0, 4, error);
    ASSERT_TRUE(listener.Valid());
    Found found;
    BackgroundNameAsker asker("127.0.0.1", platform::LocalPort(listener),
                              [&found](const std::string& name) { found.Tell(name); });
    ASSERT_TRUE(NextTry(listener).Valid()); // closed at once: the asker waits for its next try
    asker.Stop();
    EXPECT_EQ(platform::WaitReadable(listener, 0), platform::Wait::timeout);
    EXPECT_TRUE(found.Names().empty());
}

} // namespace
