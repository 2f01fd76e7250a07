// One connection to a screen server over RFB, on libvncclient: this class owns the library's
// client, runs it on a thread of its own and tells a listener what changed. Nothing else in the
// viewer calls the library.
//
// The TCP connection is made here (so that a refusal, an unanswered connect and a wrong password
// can be told apart) and handed to the library. No cursor-shape pseudo-encoding is asked for:
// the server draws its cursor into the frame, so the remote pointer stays visible.
#pragma once

#include "keyed/signing_keys.h"
#include "remote/connection_outcome.h"
#include "remote/encoding_choice.h"
#include "room/room_protocol.h"
#include "room/screen_commands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// Told from the connection's thread. After OnOutcome(connected) one more OnOutcome(lost) may
// follow; every other outcome ends the connection. Nothing is told after Stop() has begun.
class VncListener {
public:
    virtual ~VncListener() = default;
    virtual void OnOutcome(ConnectionOutcome outcome) = 0;
    virtual void OnFrameResized(int width, int height) = 0;
    // A region of the frame changed (after a whole update from the server).
    virtual void OnRegionUpdated(int x, int y, int width, int height) = 0;
    virtual void OnDesktopName(const std::string& name) = 0;
    // The server of a room PC reported whether its screen is locked and its message open: at
    // once after connecting, then at each change. A server that never reports cannot be locked.
    virtual void OnScreenState(ScreenState) {}
};

struct VncSettings {
    std::string address;
    std::uint16_t port = kScreenPort;
    std::string password;
    std::string encodings = kDefaultEncodings;
    int connectTimeoutMs = 5000;
    // The console's key, which the PC must trust; the PC's key is shown to acceptPc, which says
    // whether it is the one this console knows the PC by. Without a key nothing is connected.
    std::optional<keyed::SecretKey> consoleKey;
    std::function<bool(const keyed::PublicKey&)> acceptPc;
    // A thumbnail: the server is asked to send its screen made small to fit this box (it
    // scales on its side), and never sends it whole: the connection never holds a frame larger
    // than the box. 0: the screen as it is.
    int thumbnailWidth = 0;
    int thumbnailHeight = 0;
    // Each whole message from the server (and the screen's handshake after the proof) must
    // arrive within this, or the connection ends as too slow.
    int messageDeadlineMs = 10000;
};

// The frame as the window reads it: rows top-down, 4 bytes a pixel in the order blue, green,
// red, unused (a 32-bit device-independent bitmap's layout), width * 4 bytes a row.
struct FrameView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

class VncConnection {
public:
    // Starts connecting at once.
    VncConnection(VncSettings settings, VncListener& listener);
    ~VncConnection();
    VncConnection(const VncConnection&) = delete;
    VncConnection& operator=(const VncConnection&) = delete;

    // Ends the connection at once in every state (connecting, in the handshake, connected) and
    // waits for its thread; the listener hears nothing more.
    void Stop();

    // Input for the remote desktop; dropped while not connected. buttons: bit 0 left, 1 middle,
    // 2 right, 3 and 4 the wheel up and down, 5 and 6 the wheel left and right.
    void SendPointer(int x, int y, int buttons);
    void SendKey(std::uint32_t keysym, bool down);
    // The lock, the unlock, a message or the show's commands for the PC; dropped while not
    // connected. Any thread may call it: the connection's thread sends it. A show's packet is
    // dropped while too many wait already.
    void SendCommand(const ScreenCommand& command);

    // Runs use with the last whole picture (the connection reads into a frame of its own and
    // copies what changed here after each whole update, so this never waits for the network);
    // not at all before the server's first frame size is known.
    void ReadFrame(const std::function<void(const FrameView&)>& use) const;

    struct State;

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};
