// The console's lock and message on loopback, from the console's own connection to the screen
// server with a student's screen in memory: what the PC shows, what the console is told back,
// what a locked PC does with input, a lock that outlives the server, and commands that cannot
// be read. A server without a student's screen (as a Linux PC's) never reports, and a command
// ends its connection.
#include "remote/vnc_connection.h"
#include "screen/screen_server.h"
#include "show/show_stream.h"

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

// What a server of this build reports besides: it takes the show's commands.
ScreenState Room(ScreenState state) {
    state.takesShows = true;
    return state;
}

// What the student's screen was told, in order; the message stays open until Close(). A shown
// picture is counted and kept, not noted.
class RecordedStudent : public StudentScreen, public ShowPictureSink {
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
    void ShowPicture(std::shared_ptr<const show::Picture> picture, bool inWindow) override {
        std::lock_guard<std::mutex> hold(mutex);
        shown = std::move(picture);
        shownInWindow = inWindow;
    }
    void EndShow() override {
        std::lock_guard<std::mutex> hold(mutex);
        if (shown) {
            seen.push_back("show ended");
        }
        shown.reset();
    }
    std::shared_ptr<const show::Picture> Shown() {
        std::lock_guard<std::mutex> hold(mutex);
        return shown;
    }
    std::shared_ptr<const show::Picture> shown;
    bool shownInWindow = false;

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
        settings.showSink = dynamic_cast<ShowPictureSink*>(student);
        settings.show.dropMulticast = true; // the show comes over the console's connection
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
    ASSERT_TRUE(console.WaitForState(Room({false, false}))) << "no report: the PC looks unlockable";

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
        EXPECT_TRUE(console.WaitForState(Room(step.reported)));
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
    EXPECT_TRUE(console.WaitForState(Room({true, true, true})));
    student.switched = false;
    EXPECT_TRUE(console.WaitForState(Room({true, true, false})));
    // The student closes the message: the console hears it without asking.
    student.Close();
    EXPECT_TRUE(console.WaitForState(Room({true, false})));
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
    ASSERT_TRUE(console.WaitForState(Room({true, false})));
    connection.SendPointer(10, 10, 1);
    connection.SendKey('a', true);
    connection.SendKey('a', false);
    connection.SendCommand({ScreenCommandKind::unlock, ""});
    ASSERT_TRUE(console.WaitForState(Room({false, false})));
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
    const std::string stopWithText = std::string("\xC4\x05\0\0\0\0\0\x01", 8) + "x";
    const std::string ticketTooLong =
        std::string("\xC4\x04\0\0\0\0\x01\x01", 8) + std::string(257, 't');
    const std::string packetTooLong =
        std::string("\xC4\x06\0\0\0\0\x05\x79", 8) + std::string(1401, 'p');
    const std::string unknownKind = std::string("\xC4\x07\0\0\0\0\0\0", 8);
    for (const std::string& bytes : {badKind, tooLong, unlockWithText, stopWithText, ticketTooLong,
                                     packetTooLong, unknownKind}) {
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
    ASSERT_TRUE(console.WaitForState(Room({false, false})));
    connection.SendCommand({ScreenCommandKind::lock, "still served"});
    EXPECT_TRUE(console.WaitForState(Room({true, false})));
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
    EXPECT_EQ(refusals, 7u) << pc.log.str();
}

// The console shows its screen: a ticket the PC cannot read shows nothing; with nothing from the
// room's group (dropped here) the PC asks for the packets over the console's connection within
// its wait, shows the picture whole once it has all of it, in a window as the ticket asks, goes
// on through a reconnect that sends the same ticket, and gives the desktop back at the stop.
TEST(ScreenCommands, AShowComesOverTheConnectionWithoutMulticastAndEndsAtTheStop) {
    RecordedStudent student;
    RunningServer pc(&student);
    ASSERT_TRUE(pc.started);
    StateRecorder console, again;
    std::mutex connectionLock; // the sender's sink and the test's reconnect
    auto connection = std::make_unique<VncConnection>(pc.Console(), console);
    ASSERT_TRUE(console.WaitForState(Room({})));
    std::atomic<bool> forward{false};
    show::ShowSender sender([&](const std::uint8_t* packet, std::size_t size) {
        std::lock_guard<std::mutex> hold(connectionLock);
        if (forward) {
            connection->SendCommand({ScreenCommandKind::showPacket,
                                     std::string(reinterpret_cast<const char*>(packet), size)});
        }
    });
    const std::string ticket = show::EncodeShowTicket(sender.Ticket(kShowGroup, kShowPort, true));
    connection->SendCommand({ScreenCommandKind::showStart, "not a ticket"});
    connection->SendCommand({ScreenCommandKind::showStart, ticket});
    ScreenState showing = Room({});
    showing.showing = true;
    ASSERT_TRUE(console.WaitForState(showing));
    showing.showingOverConnection = true;
    ASSERT_TRUE(console.WaitForState(showing)) << "the PC never asked for the connection";
    forward = true;
    show::Picture picture{48, 30, {}};
    for (int i = 0; i < 48 * 30; ++i) {
        picture.pixels.push_back(static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF);
    }
    std::shared_ptr<const show::Picture> shown;
    for (int i = 0; i < 100 && !((shown = student.Shown()) && *shown == picture); ++i) {
        sender.Frame(picture);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(shown && *shown == picture) << "the picture never came whole";
    EXPECT_TRUE(student.shownInWindow);
    // The wall's connection comes back (a reconnect) and sends the ticket again: the show goes
    // on as it was.
    {
        std::lock_guard<std::mutex> hold(connectionLock);
        connection = std::make_unique<VncConnection>(pc.Console(), again);
    }
    ASSERT_TRUE(again.WaitForState(showing));
    connection->SendCommand({ScreenCommandKind::showStart, ticket});
    connection->SendCommand({ScreenCommandKind::showStop, ""});
    EXPECT_TRUE(again.WaitForState(Room({})));
    connection->Stop();
    pc.Stop();
    EXPECT_EQ(student.Seen(), std::vector<std::string>{"show ended"});
    const std::string log = pc.log.str();
    for (const char* line : {"sent a show this screen server cannot read",
                             "shows its screen here, in a window", "stopped showing its screen"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_EQ(log.find("shows its screen here"), log.rfind("shows its screen here")) << log;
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
    ASSERT_TRUE(console.WaitForState(Room({false, false})));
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
    EXPECT_TRUE(console.WaitForState(Room({true, false})));
    EXPECT_TRUE(shows(kLockColour));
    connection.SendCommand({ScreenCommandKind::unlock, ""});
    EXPECT_TRUE(console.WaitForState(Room({false, false})));
    EXPECT_TRUE(shows(kDesktopColour));
}

} // namespace
