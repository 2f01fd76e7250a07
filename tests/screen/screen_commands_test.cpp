// The console's lock and message on loopback, from the console's own connection to the screen
// server with a student's screen in memory: what the PC shows, what the console is told back,
// what a locked PC does with input, a lock that outlives the server, and commands that cannot
// be read. A server without a student's screen (as a Linux PC's) never reports, and a command
// ends its connection.
#include "remote/vnc_connection.h"
#include "screen/screen_server.h"

#include "viewer_from.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

constexpr FrameSize kSize{64, 40};
constexpr auto kBound = std::chrono::seconds(5); // what a waited-for report may take at most

const keyed::SecretKey& RoomKey() {
    static const keyed::SecretKey key = *keyed::GenerateSecretKey();
    return key;
}

const keyed::SecretKey& PcKey() {
    static const keyed::SecretKey key = *keyed::GenerateSecretKey();
    return key;
}

constexpr std::uint32_t kDesktopColour = 0x336699, kLockColour = 0x102040;

// A desktop of one colour, or of the lock's while the student's screen shows the lock.
class StillDesktop : public Desktop {
public:
    FrameSize Size() override { return kSize; }
    bool Capture(std::uint32_t* pixels, FrameSize size, const ScreenRect& area) override {
        const std::uint32_t colour = locked ? kLockColour : kDesktopColour;
        for (int y = area.y; y < area.y + area.height; ++y) {
            std::fill_n(pixels + y * size.width + area.x, area.width, colour);
        }
        return true;
    }
    CursorShape Cursor() override { return {}; }
    PointerPosition Pointer() override { return {}; }
    void MovePointer(int, int, int) override { ++inputs; }
    void PressKey(std::uint32_t, bool) override { ++inputs; }
    bool SecureAttention(std::string&) override { return false; }

    std::atomic<int> inputs{0};
    std::atomic<bool> locked{false};
};

// What the student's screen was told, in order; the message stays open until Close().
class RecordedStudent : public StudentScreen {
public:
    void Lock(const std::string& line) override {
        if (desktop != nullptr) {
            desktop->locked = true;
        }
        Note("lock " + line);
    }
    void Unlock() override {
        if (desktop != nullptr) {
            desktop->locked = false;
        }
        Note("unlock");
    }
    StillDesktop* desktop = nullptr; // shows the lock, when given
    void ShowMessage(const std::string& text) override {
        open = true;
        Note("message " + text);
    }
    bool MessageOpen() override { return open; }
    bool DesktopSwitched() override { return switched; }
    void Close() { open = false; }

    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> hold(mutex);
        return seen;
    }

    std::atomic<bool> open{false};
    std::atomic<bool> switched{false};

private:
    void Note(std::string what) {
        std::lock_guard<std::mutex> hold(mutex);
        seen.push_back(std::move(what));
    }
    std::mutex mutex;
    std::vector<std::string> seen;
};

class StateRecorder : public VncListener {
public:
    void OnOutcome(ConnectionOutcome outcome) override {
        std::lock_guard<std::mutex> hold(mutex);
        outcomes.push_back(outcome);
        changed.notify_all();
    }
    void OnFrameResized(int, int) override {}
    void OnRegionUpdated(int, int, int, int) override {}
    void OnDesktopName(const std::string&) override {}
    void OnScreenState(ScreenState state) override {
        std::lock_guard<std::mutex> hold(mutex);
        states.push_back(state);
        changed.notify_all();
    }
    // Waits until the last report is this state; false if it did not come.
    bool WaitForState(ScreenState wanted) {
        std::unique_lock<std::mutex> hold(mutex);
        return changed.wait_for(hold, kBound,
                                [&] { return !states.empty() && states.back() == wanted; });
    }
    bool WaitForOutcome(ConnectionOutcome wanted) {
        std::unique_lock<std::mutex> hold(mutex);
        return changed.wait_for(hold, kBound, [&] {
            return std::find(outcomes.begin(), outcomes.end(), wanted) != outcomes.end();
        });
    }
    std::size_t Reports() {
        std::lock_guard<std::mutex> hold(mutex);
        return states.size();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ConnectionOutcome> outcomes;
    std::vector<ScreenState> states;
};

// A screen server of this PC on its own thread, until the end of the scope.
struct RunningServer {
    RunningServer(StudentScreen* student, std::optional<std::string> carried = std::nullopt) {
        ScreenServerSettings settings;
        settings.port = 0;
        settings.password = "fernway_417";
        settings.pcKey = [] { return std::optional<keyed::SecretKey>(PcKey()); };
        settings.acceptConsole = [](const keyed::PublicKey& key) {
            return key == RoomKey().Public();
        };
        settings.student = student;
        settings.carriedLock = std::move(carried);
        settings.keepLock = [this](const std::optional<std::string>& line) {
            std::lock_guard<std::mutex> hold(keptMutex);
            kept.push_back(line.value_or("(none)"));
        };
        server = std::make_unique<ScreenServer>(desktop, settings, log);
        std::string error;
        started = server->Start(error);
        EXPECT_TRUE(started) << error;
        if (started) {
            thread = std::thread([this] { server->Run(stop); });
        }
    }
    ~RunningServer() { Stop(); }
    void Stop() {
        stop = true;
        if (thread.joinable()) {
            thread.join();
        }
    }
    std::vector<std::string> Kept() {
        std::lock_guard<std::mutex> hold(keptMutex);
        return kept;
    }
    VncSettings Console() const {
        VncSettings settings;
        settings.address = "127.0.0.1";
        settings.port = server->Port();
        settings.password = "fernway_417";
        settings.consoleKey = RoomKey();
        settings.acceptPc = [](const keyed::PublicKey& key) { return key == PcKey().Public(); };
        return settings;
    }

    StillDesktop desktop;
    std::ostringstream log; // read once the server has stopped
    std::unique_ptr<ScreenServer> server;
    std::atomic<bool> stop{false};
    bool started = false;
    std::thread thread;
    std::mutex keptMutex;
    std::vector<std::string> kept;
};

TEST(ScreenCommands, TheConsoleLocksMessagesAndUnlocksAndIsToldEachState) {
    RecordedStudent student;
    RunningServer pc(&student);
    ASSERT_TRUE(pc.started);
    StateRecorder console;
    VncConnection connection(pc.Console(), console);
    ASSERT_TRUE(console.WaitForOutcome(ConnectionOutcome::connected));
    ASSERT_TRUE(console.WaitForState({false, false})) << "no report: the PC looks unlockable";

    struct Step {
        ScreenCommand command;
        ScreenState reported;
        std::string shown;
    };
    const std::string longest(kMaxScreenTextBytes, 'x');
    // 255 bytes and a two-byte character: the character would cross the limit and is left out.
    const std::string crossing = std::string(255, 'y') + "\xC3\xA9";
    const Step steps[] = {
        {{ScreenCommandKind::lock, "Eyes to the front"}, {true, false}, "lock Eyes to the front"},
        {{ScreenCommandKind::lock, "Pens down"}, {true, false}, "lock Pens down"},
        {{ScreenCommandKind::message, "Save your work"}, {true, true}, "message Save your work"},
        {{ScreenCommandKind::unlock, "ignored"}, {false, true}, "unlock"},
        {{ScreenCommandKind::message, longest}, {false, true}, "message " + longest},
        {{ScreenCommandKind::lock, crossing}, {true, true}, "lock " + std::string(255, 'y')},
        {{ScreenCommandKind::lock, ""}, {true, true}, "lock "},
    };
    std::size_t at = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown.substr(0, 40));
        connection.SendCommand(step.command);
        EXPECT_TRUE(console.WaitForState(step.reported));
        std::vector<std::string> seen;
        for (int i = 0; i < 250 && (seen = student.Seen()).size() <= at; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_GT(seen.size(), at);
        EXPECT_EQ(seen[at], step.shown);
        at = seen.size();
    }
    // The student's input went to a desktop the lock could not switch back from: the console
    // hears it, and that it ended.
    student.switched = true;
    EXPECT_TRUE(console.WaitForState({true, true, true}));
    student.switched = false;
    EXPECT_TRUE(console.WaitForState({true, true, false}));
    // The student closes the message: the console hears it without asking.
    student.Close();
    EXPECT_TRUE(console.WaitForState({true, false}));
    connection.Stop();
    pc.Stop();
    EXPECT_NE(pc.log.str().find("cluma-screen: the console 127.0.0.1 locked this screen"),
              std::string::npos)
        << pc.log.str();
    // Each lock and unlock is kept for a restart; a message is not.
    EXPECT_EQ(pc.Kept(), (std::vector<std::string>{"Eyes to the front", "Pens down", "(none)",
                                                   std::string(255, 'y'), ""}));
}

TEST(ScreenCommands, ALockedPcTakesNoInputAndALockCarriedOverARestartIsOnAtOnce) {
    RecordedStudent student;
    RunningServer pc(&student, std::string("Back in five"));
    ASSERT_TRUE(pc.started);
    EXPECT_EQ(student.Seen(), std::vector<std::string>{"lock Back in five"});
    StateRecorder console;
    VncConnection connection(pc.Console(), console);
    ASSERT_TRUE(console.WaitForState({true, false}));
    connection.SendPointer(10, 10, 1);
    connection.SendKey('a', true);
    connection.SendKey('a', false);
    connection.SendCommand({ScreenCommandKind::unlock, ""});
    ASSERT_TRUE(console.WaitForState({false, false}));
    // Input sent before the unlock was dropped; input after it arrives.
    EXPECT_EQ(pc.desktop.inputs.load(), 0);
    connection.SendKey('b', true);
    for (int i = 0; i < 250 && pc.desktop.inputs.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(pc.desktop.inputs.load(), 1);
}

// Commands a console of this room would never send: the server cannot tell where the next
// message begins, so it ends that connection, says so, and serves the others.
TEST(ScreenCommands, ACommandThatCannotBeReadEndsItsConnectionOnly) {
    RecordedStudent student;
    RunningServer pc(&student);
    ASSERT_TRUE(pc.started);
    const std::string badKind = std::string("\xC4\x09\0\0\0\0\0\0", 8);
    const std::string tooLong = std::string("\xC4\x01\0\0\0\0\x01\x01", 8) + std::string(257, 'z');
    const std::string unlockWithText = std::string("\xC4\x02\0\0\0\0\0\x01", 8) + "x";
    for (const std::string& bytes : {badKind, tooLong, unlockWithText}) {
        rfbClient* raw = viewer_from::Connect("127.0.0.4", "127.0.0.1", pc.server->Port(),
                                              "fernway_417", &RoomKey());
        ASSERT_NE(raw, nullptr);
        ASSERT_TRUE(WriteToRFBServer(raw, bytes.data(), static_cast<int>(bytes.size())));
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            const int waiting = WaitForMessage(raw, 50000);
            ended = waiting < 0 || (waiting > 0 && !HandleRFBServerMessage(raw));
        }
        EXPECT_TRUE(ended) << "the server kept the connection of " << bytes.size() << " bytes";
        viewer_from::Disconnect(raw);
    }
    StateRecorder console;
    VncConnection connection(pc.Console(), console);
    ASSERT_TRUE(console.WaitForState({false, false}));
    connection.SendCommand({ScreenCommandKind::lock, "still served"});
    EXPECT_TRUE(console.WaitForState({true, false}));
    connection.Stop();
    pc.Stop();
    EXPECT_TRUE(student.Seen() == std::vector<std::string>{"lock still served"});
    std::size_t refusals = 0;
    for (std::size_t at = 0; (at = pc.log.str().find("sent a command this screen server does not "
                                                     "know",
                                                     at)) != std::string::npos;
         ++at) {
        ++refusals;
    }
    EXPECT_EQ(refusals, 3u) << pc.log.str();
}

// A server that shows no lock (the room's Linux PCs serve through another program) never
// reports: the console learns the PC can be watched but not locked.
TEST(ScreenCommands, AServerWithoutAStudentScreenNeverReports) {
    RunningServer pc(nullptr);
    ASSERT_TRUE(pc.started);
    StateRecorder console;
    VncConnection connection(pc.Console(), console);
    ASSERT_TRUE(console.WaitForOutcome(ConnectionOutcome::connected));
    connection.SendCommand({ScreenCommandKind::lock, "x"});
    EXPECT_TRUE(console.WaitForOutcome(ConnectionOutcome::lost));
    EXPECT_EQ(console.Reports(), 0u);
}

// The wall's thumbnail shows what the student sees: the lock, then the desktop again, on the
// same connection.
TEST(ScreenCommands, AThumbnailShowsTheLockAndTheDesktopAgainAfterTheUnlock) {
    RecordedStudent student;
    RunningServer pc(&student);
    ASSERT_TRUE(pc.started);
    student.desktop = &pc.desktop;
    StateRecorder console;
    VncSettings settings = pc.Console();
    settings.thumbnailWidth = 32;
    settings.thumbnailHeight = 20;
    VncConnection connection(settings, console);
    ASSERT_TRUE(console.WaitForState({false, false}));
    auto shows = [&](std::uint32_t colour) {
        for (int i = 0; i < 250; ++i) {
            bool all = false;
            connection.ReadFrame([&](const FrameView& frame) {
                const std::uint8_t* last =
                    frame.pixels + (std::size_t(frame.height) * frame.width - 1) * 4;
                all = frame.width == 32 && (std::uint32_t{last[2]} << 16 |
                                            std::uint32_t{last[1]} << 8 | last[0]) == colour;
            });
            if (all) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    ASSERT_TRUE(shows(kDesktopColour));
    connection.SendCommand({ScreenCommandKind::lock, "Eyes to the front"});
    EXPECT_TRUE(console.WaitForState({true, false}));
    EXPECT_TRUE(shows(kLockColour));
    connection.SendCommand({ScreenCommandKind::unlock, ""});
    EXPECT_TRUE(console.WaitForState({false, false}));
    EXPECT_TRUE(shows(kDesktopColour));
}

} // namespace
