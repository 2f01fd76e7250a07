// The screen server: serves a Desktop over RFB with libvncserver (this class alone owns the
// library's screen). It polls the desktop only while a viewer is connected, sends only the
// tiles that changed and the cursor's shape and position, and passes the viewer's pointer and
// keys to the desktop (a Ctrl+Alt+Del as a request for the secure attention sequence). The port is
// its own, not the library's: every connection first passes the keyed door (node/keyed_door.h),
// which refuses anything but the room's console before a byte of the screen is sent, with one line
// in the log, and relays the rest sealed.
#pragma once

#include "keyed/signing_keys.h"
#include "node/keyed_door.h"
#include "platform/net.h"
#include "room/room_protocol.h"
#include "room/screen_commands.h"
#include "screen/change_finder.h"
#include "screen/ctrl_alt_del_filter.h"
#include "screen/desktop.h"
#include "screen/lock_keeper.h"
#include "screen/poll_pace.h"
#include "screen/show_player.h"
#include "screen/student_screen.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct _rfbScreenInfo;

struct ScreenServerSettings {
    std::uint16_t port = kScreenPort; // 0: the first free port from 5900 on (for tests)
    // Empty: every address of the PC. One address: for benchmarks that serve a room of PCs
    // from one machine, each on its own loopback address.
    std::string bindAddress;
    std::string desktopName;
    std::string password;
    // This PC's key (read again while there is none) and the console keys it lets watch.
    std::function<std::optional<keyed::SecretKey>()> pcKey;
    std::function<bool(const keyed::PublicKey&)> acceptConsole;
    // How often a watched screen is looked at while it changes (see PollWait for still ones).
    std::chrono::milliseconds pollInterval{25};
    // Where the console's lock and message are shown (nullptr: the console's commands are
    // refused, and no state is reported: the wall then says the PC can be watched, not locked).
    StudentScreen* student = nullptr;
    // The lock's line when the server last ran, and where each change of the lock is kept, so
    // that a lock stays across a restart of the server or of the PC.
    std::optional<std::string> carriedLock;
    std::function<void(const std::optional<std::string>& line)> keepLock;
    // Where a show of the console's screen is shown (nullptr with a student's screen: the PC
    // says it cannot show). Never kept across a restart.
    ShowPictureSink* showSink = nullptr;
    ShowPlayerSettings show;
};

class ScreenServer {
public:
    ScreenServer(Desktop& desktop, ScreenServerSettings settings, std::ostream& log);
    ~ScreenServer();
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    // Takes the port; false with error set when it cannot.
    bool Start(std::string& error);
    std::uint16_t Port() const;
    // The socket listening on Port(), for checks of how it holds the port; the server owns it.
    platform::NativeSocket ListeningSocket() const;
    // Serves until stop is set; checks it at least every pollInterval. Serves once: the
    // connections under way end with it.
    void Run(const std::atomic<bool>& stop);

private:
    friend struct ScreenServerHooks;  // the library's callbacks
    friend struct ScreenCommandHooks; // the console's commands and the reports of their state

    // Listens on the settings' port (or the first free one); false when none could be taken.
    bool TakePort();
    // Hands every waiting connection to the door, and to the library every connection the
    // door has let through; writes the door's lines.
    void AcceptWaiting();
    void AdoptProven();

    // Looks at the screen (wholly, or through sample rows and the areas around the changed
    // ones) and marks what changed; true when something did (the cursor included).
    bool Refresh(bool whole);
    // Reads the screen into next_: the areas read, or nullopt when it cannot be read now.
    std::optional<std::vector<ScreenRect>> ReadScreen(bool whole);
    // Whether every viewer connected asked for a thumbnail (the console's wall).
    bool OnlyThumbnailsWatch() const;
    // Keeps the serving loop's waits short for a few intervals: the library holds an update
    // back a few milliseconds and sends it only when the loop next calls it.
    void SendSoon();
    // Follows the cursor's shape and position (cheap: no screen read); true when it changed.
    bool UpdateCursor();
    void Resize(FrameSize size);
    void MarkCursor();
    // Passes one of a viewer's keys on, or asks for the secure attention sequence in its place.
    void TakeKey(std::uint32_t keysym, bool down, const char* console);
    // Does what the console says on this PC's screen, with a line in the log.
    void TakeCommand(const ScreenCommand& command, const char* console);
    // Ends a lock no console has watched for too long; tells the consoles of a change.
    void KeepLockAndReport();
    // Ends a show that ended by itself, or that no console has been connected to for as long
    // as the show waits for its packets; says so in the log.
    void KeepShow(std::chrono::steady_clock::time_point now);
    void TakeShowCommand(const ScreenCommand& command, const std::string& console);
    ScreenState StateNow() const;

    Desktop& desktop_;
    ScreenServerSettings settings_;
    std::ostream& log_;
    _rfbScreenInfo* screen_ = nullptr;
    FrameSize size_;
    std::vector<std::uint32_t> frame_; // what the viewers were sent (the library's frame)
    std::vector<std::uint32_t> next_;  // the newest capture
    CursorShape cursor_;
    PointerPosition pointer_;
    int quietReads_ = 0;                           // reads in a row that found the screen unchanged
    bool thumbnailsOnly_ = false;                  // only the wall watched at the last turn
    std::chrono::steady_clock::time_point sendBy_; // until then the loop waits an interval at most
    int looks_ = 0;              // looks through sample rows, for the next one's row
    bool readWholeNext_ = false; // a look failed halfway: the next one reads everything
    CtrlAltDelFilter ctrlAltDel_;
    LockKeeper lock_;
    ScreenState reported_;                                 // what the consoles were last told
    std::unique_ptr<ShowPlayer> show_;                     // when the student's screen can show
    bool showSaidOver_ = false, showSaidPictured_ = false; // what the log said of the show on
    std::chrono::steady_clock::time_point lastConsoleAt_;
    // The address of this PC that each console reached, by the console's address: the show's
    // group is joined on that interface.
    std::map<std::string, std::string> reachedAt_;
    const char* passwords_[2] = {nullptr, nullptr};
    platform::Socket listener_;
    // What the door's threads hand over, taken by the serving thread.
    std::mutex handedLock_;
    std::vector<std::pair<platform::Socket, std::string>> handed_;
    std::vector<std::string> doorLines_;
    // The door's threads wake the serving thread through this pair when they hand something
    // over, and a connection at the listener wakes it too: a new viewer is taken at once, not
    // at the serving thread's next look at the screen.
    platform::Socket wakeWait_, wakeSend_;
    void Wake();
    // Waits up to waitUs for the viewers, the listener or the door, serving the viewers.
    void WaitForWork(long waitUs);
    std::string adopting_; // the console's address while the library takes its connection
    std::unique_ptr<KeyedDoor> door_; // last: its threads end before what they hand over goes
};

// The password the server asks for: the room's own when one is set, else the default.
std::string ScreenPassword(const std::string& roomPassword);
