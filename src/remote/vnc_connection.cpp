#include "remote/vnc_connection.h"

#include "keyed/keyed_client.h"
#include "platform/local_pair.h"
#include "platform/net.h"
#include "remote/frame_copy.h"
#include "remote/message_deadline.h"
#include "remote/server_limits.h"
#include "remote/socket_waker.h"
#include "remote/thumbnail_scale.h"

#include <rfb/rfbclient.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr int kConnectSliceMs = 50; // how often a connect in progress looks at Stop()
// A connection that is up waits for the server's next message, or for input to send, this
// long at a time: queued input and Stop() wake the wait, so the wait is only a safeguard;
// short, a wall of 30 still screens would wake the console many times a second.
constexpr int kMessageWaitMs = 5000;
// A server that changes its screen's size more often than this is ended: each change costs a
// new frame, and a stream of them would keep the console busy for nothing.
constexpr int kMostSizeChanges = 20;
constexpr std::chrono::seconds kSizeChangeWindow{10};

struct InputEvent {
    std::string command; // a whole message of the room's own (the lock, a message), or empty
    bool key = false;
    std::uint32_t keysym = 0;
    bool down = false;
    int x = 0, y = 0, buttons = 0;
};

// The library logs every step to standard error; the viewer says what matters itself.
void QuietLog(const char*, ...) {}

char kStateTag; // the address tags the state in the library's client data

} // namespace

struct VncConnection::State {
    VncSettings settings;
    VncListener& listener;
    std::atomic<bool> stop{false};

    std::mutex wakerLock;
    std::unique_ptr<SocketWaker> waker;
    // Ends the connection when the server takes too long over one message: it wakes the
    // library's socket, so the read in progress fails.
    MessageDeadline deadline;

    // Only the connection's thread touches the library's client and the frame it draws into;
    // the window reads the last whole picture, copied under shownLock after each update, so
    // no lock the window takes is ever held across a read from the network.
    rfbClient* client = nullptr; // set while connected
    std::vector<std::uint8_t> frame;
    int width = 0, height = 0;
    mutable std::mutex shownLock;
    std::vector<std::uint8_t> shown;
    int shownWidth = 0, shownHeight = 0;

    bool passwordAsked = false;
    bool screenTooLarge = false; // the server asked for more than the viewer holds
    // A thumbnail's server has not yet made its screen small: the library is told of a screen
    // of one pixel, so that it never holds (nor accepts a picture of) the whole screen.
    bool awaitingScale = false;
    bool askScale = false; // the scale is to be asked for (again) once the message is handled
    int serverWidth = 0, serverHeight = 0; // the screen as the server announced it
    std::deque<std::chrono::steady_clock::time_point> sizeChanges;
    bool unsteady = false;
    bool dirty = false;
    int dirtyLeft = 0, dirtyTop = 0, dirtyRight = 0, dirtyBottom = 0;

    std::mutex inputLock;
    std::deque<InputEvent> input;
    // Queued input wakes the connection's wait through this pair, made once the screen is
    // reached (a wall tries unreachable PCs again and again): the window's thread never writes
    // to the server itself, where a stalled network would hold it. nudgeSend under wakerLock.
    platform::Socket nudgeWait, nudgeSend;

    // The keyed connection beneath the library's socket; it outlives the library's client.
    keyed::KeyedConnection keyed;

    State(VncSettings s, VncListener& l)
        : settings(std::move(s)), listener(l),
          deadline(std::chrono::milliseconds(settings.messageDeadlineMs), [this] { Wake(); }) {}
    ~State() { keyed.relay.reset(); }

    void Run();
    ConnectionOutcome Connect(platform::Socket& socket);
    // Proves the console on the connected socket; on success socket is the library's plain end.
    ConnectionOutcome ProveConsole(platform::Socket& socket);
    void Serve(rfbClient* connected);
    // Waits for the server's next message or queued input; false when the wait failed.
    bool WaitForServerOrInput(rfbClient* connected, bool& fromServer);
    void SendQueuedInput(); // on the connection's thread
    void Wake() {
        std::lock_guard<std::mutex> hold(wakerLock);
        if (waker) {
            waker->Wake();
        }
    }
    ConnectionOutcome EndedAs(ConnectionOutcome otherwise) const {
        return deadline.Expired() ? ConnectionOutcome::tooSlow
               : screenTooLarge   ? ConnectionOutcome::tooLarge
               : unsteady         ? ConnectionOutcome::unsteady
                                  : otherwise;
    }
    bool Thumbnail() const { return settings.thumbnailWidth > 0 && settings.thumbnailHeight > 0; }
    // Whether a screen of this size fits the thumbnail's box (a server's division may round up).
    bool FitsThumbnail(int w, int h) const {
        return w <= settings.thumbnailWidth + 1 && h <= settings.thumbnailHeight + 1;
    }
    // Asks for the screen made small to the thumbnail's box (the server answers with its new
    // size, then the whole of it), or whole when it is small enough already.
    bool AskForThumbnail(rfbClient* connected);
    // A new frame size: false when the server changes it too often.
    bool CountSizeChange();
    // What changed of the frame becomes part of the picture the window reads.
    void Publish();
};

namespace {

VncConnection::State* StateOf(rfbClient* client) {
    return static_cast<VncConnection::State*>(rfbClientGetClientData(client, &kStateTag));
}

// The room's screen servers report their lock's and message's state to a viewer that lists the
// state encoding; every connection lists it (the library adds its extensions' encodings).
rfbBool TakeScreenState(rfbClient* client, rfbServerToClientMsg* message) {
    if (message->type != kScreenStateType) {
        return FALSE;
    }
    std::uint8_t rest[kScreenStateBytes - 1];
    if (!ReadFromRFBServer(client, reinterpret_cast<char*>(rest), sizeof rest)) {
        return FALSE; // the library then ends the connection
    }
    if (VncConnection::State* state = StateOf(client); state != nullptr && !state->stop) {
        state->listener.OnScreenState(ReadScreenState(rest[0]));
    }
    return TRUE;
}

int kStateEncodings[] = {kScreenStateEncoding, 0};
rfbClientProtocolExtension kScreenStateExtension = {
    kStateEncodings, nullptr, TakeScreenState, nullptr, nullptr, nullptr,
};

rfbBool AllocateFrame(rfbClient* client) {
    VncConnection::State* state = StateOf(client);
    if (!state->CountSizeChange()) {
        return FALSE;
    }
    state->serverWidth = client->width;
    state->serverHeight = client->height;
    // A thumbnail whose server has not made its screen small holds one pixel until it has:
    // the library then takes no picture larger than that, whatever the server claims.
    state->awaitingScale =
        state->Thumbnail() && !state->FitsThumbnail(client->width, client->height);
    // Bounded before anything is allocated: the server chooses the size.
    if (!state->awaitingScale && !FrameBytes<std::size_t>(client->width, client->height)) {
        state->screenTooLarge = true;
        return FALSE;
    }
    if (state->awaitingScale) {
        client->width = client->height = 1;
        client->updateRect.x = client->updateRect.y = 0;
        client->updateRect.w = client->updateRect.h = 1;
        state->askScale = state->client != nullptr; // the first time, Serve asks
    }
    const std::size_t bytes = *FrameBytes<std::size_t>(client->width, client->height);
    try {
        // New vectors, not assign: the memory of a larger screen goes back.
        state->frame = std::vector<std::uint8_t>(std::max<std::size_t>(bytes, 4), 0);
        if (!state->awaitingScale) {
            std::vector<std::uint8_t> shown(state->frame.size(), 0);
            std::lock_guard<std::mutex> hold(state->shownLock);
            state->shown.swap(shown);
            state->shownWidth = client->width;
            state->shownHeight = client->height;
        }
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    state->width = client->width;
    state->height = client->height;
    client->frameBuffer = state->frame.data();
    state->dirty = false;
    if (!state->stop && !state->awaitingScale) {
        state->listener.OnFrameResized(state->width, state->height);
    }
    return TRUE;
}

void NoteUpdate(rfbClient* client, int x, int y, int w, int h) {
    VncConnection::State* state = StateOf(client);
    if (!state->dirty) {
        state->dirty = true;
        state->dirtyLeft = x;
        state->dirtyTop = y;
        state->dirtyRight = x + w;
        state->dirtyBottom = y + h;
        return;
    }
    state->dirtyLeft = std::min(state->dirtyLeft, x);
    state->dirtyTop = std::min(state->dirtyTop, y);
    state->dirtyRight = std::max(state->dirtyRight, x + w);
    state->dirtyBottom = std::max(state->dirtyBottom, y + h);
}

void FinishUpdate(rfbClient* client) {
    VncConnection::State* state = StateOf(client);
    if (state->dirty && !state->awaitingScale) {
        state->Publish();
        if (!state->stop) {
            state->listener.OnRegionUpdated(state->dirtyLeft, state->dirtyTop,
                                            state->dirtyRight - state->dirtyLeft,
                                            state->dirtyBottom - state->dirtyTop);
        }
    }
    state->dirty = false;
}

char* GivePassword(rfbClient* client) {
    VncConnection::State* state = StateOf(client);
    state->passwordAsked = true;
    return strdup(state->settings.password.c_str()); // the library frees it
}

} // namespace

ConnectionOutcome VncConnection::State::Connect(platform::Socket& socket) {
    socket = platform::CreateTcpSocket();
    if (!socket.Valid() || !platform::SetNonBlocking(socket, true) ||
        !platform::StartConnect(socket, settings.address.c_str(), settings.port)) {
        return ConnectionOutcome::unreachable; // no IPv4 address, or no socket to try with
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.connectTimeoutMs);
    while (!stop && std::chrono::steady_clock::now() < deadline) {
        int error = 0;
        platform::Wait done = platform::FinishConnect(socket, kConnectSliceMs, error);
        if (done == platform::Wait::ready) {
            return ConnectionOutcome::connected;
        }
        if (done == platform::Wait::failed) {
            return platform::IsConnectionRefused(error) ? ConnectionOutcome::refused
                                                        : ConnectionOutcome::unreachable;
        }
    }
    return ConnectionOutcome::unreachable;
}

ConnectionOutcome VncConnection::State::ProveConsole(platform::Socket& socket) {
    if (!settings.consoleKey) {
        return ConnectionOutcome::noConsoleKey;
    }
    keyed::KeyVerdict acceptPc =
        settings.acceptPc ? keyed::KeyVerdict(settings.acceptPc)
                          : keyed::KeyVerdict([](const keyed::PublicKey&) { return true; });
    keyed = keyed::OpenKeyedConnection(std::move(socket), *settings.consoleKey, acceptPc,
                                       settings.connectTimeoutMs, &stop);
    switch (keyed.met.result) {
    case keyed::HandshakeResult::done:
        socket = std::move(keyed.plain);
        // As the connect left the network's socket: the library counts its read timeout only
        // on a socket that does not block.
        platform::SetNonBlocking(socket, true);
        return ConnectionOutcome::connected;
    case keyed::HandshakeResult::refusedByPeer:
        return ConnectionOutcome::keyRefused;
    case keyed::HandshakeResult::refusedKey:
        return ConnectionOutcome::pcKeyChanged;
    default:
        // Closed without a word, or another protocol: not a screen server this console may use.
        return ConnectionOutcome::refused;
    }
}

void VncConnection::State::Run() {
    platform::Socket socket;
    ConnectionOutcome reached = Connect(socket);
    if (reached == ConnectionOutcome::connected && !stop) {
        reached = ProveConsole(socket);
    }
    if (stop) {
        return;
    }
    if (reached != ConnectionOutcome::connected) {
        listener.OnOutcome(reached);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(wakerLock);
        if (stop) {
            return;
        }
        waker = std::make_unique<SocketWaker>(socket.Native());
        if (platform::MakeLocalPair(nudgeWait, nudgeSend)) {
            platform::SetNonBlocking(nudgeWait, true);
            platform::SetNonBlocking(nudgeSend, true);
        }
    }
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        rfbClientLog = QuietLog;
        rfbClientRegisterExtension(&kScreenStateExtension);
    });
    rfbClient* handshake = rfbGetClient(8, 3, 4);
    if (handshake == nullptr) {
        listener.OnOutcome(ConnectionOutcome::unreachable);
        return;
    }
    // Blue in the lowest byte: the frame is a Windows DIB's pixels as it arrives.
    handshake->format.redShift = 16;
    handshake->format.greenShift = 8;
    handshake->format.blueShift = 0;
    rfbClientSetClientData(handshake, &kStateTag, this);
    handshake->MallocFrameBuffer = AllocateFrame;
    handshake->GotFrameBufferUpdate = NoteUpdate;
    handshake->FinishedFrameBufferUpdate = FinishUpdate;
    handshake->GetPassword = GivePassword;
    handshake->canHandleNewFBSize = TRUE;
    handshake->appData.encodingsString = settings.encodings.c_str();
    handshake->appData.enableJPEG = FALSE;
    handshake->appData.useRemoteCursor = FALSE;
    handshake->appData.shareDesktop = TRUE;
    // The deadline ends a message that takes too long as a whole; the library's own limit on
    // each read only backs it up.
    handshake->readTimeout = settings.messageDeadlineMs / 1000 + 1;
    // Our connection, handed over as if the library had accepted it: it skips its own connect.
    handshake->listenSpecified = TRUE;
    handshake->sock = socket.Release();
    if (Thumbnail()) {
        // The first look asks for one pixel: the whole screen follows only once it is small.
        handshake->updateRect.x = handshake->updateRect.y = 0;
        handshake->updateRect.w = handshake->updateRect.h = 1;
    }
    deadline.Begin();
    const bool initialised = rfbInitClient(handshake, nullptr, nullptr) != FALSE;
    deadline.End();
    if (!initialised) {
        // The library has freed the client and closed the socket.
        if (!stop) {
            listener.OnOutcome(EndedAs(passwordAsked ? ConnectionOutcome::wrongPassword
                                                     : ConnectionOutcome::refused));
        }
        return;
    }
    Serve(handshake);
}

bool VncConnection::State::AskForThumbnail(rfbClient* connected) {
    const int scale = ThumbnailScale(serverWidth, serverHeight, settings.thumbnailWidth,
                                     settings.thumbnailHeight);
    if (scale == 1) {
        return SendFramebufferUpdateRequest(connected, 0, 0, connected->width, connected->height,
                                            FALSE) != FALSE;
    }
    // The room's screen servers (libvncserver's, and x11vnc on Linux) take the scale message
    // whether or not they list it; a server that does not know it closes the connection.
    rfbSetScaleMsg message{};
    message.type = rfbSetScale;
    message.scale = static_cast<std::uint8_t>(scale);
    return WriteToRFBServer(connected, reinterpret_cast<const char*>(&message),
                            sz_rfbSetScaleMsg) != FALSE;
}

bool VncConnection::State::CountSizeChange() {
    const auto now = std::chrono::steady_clock::now();
    while (!sizeChanges.empty() && now - sizeChanges.front() > kSizeChangeWindow) {
        sizeChanges.pop_front();
    }
    sizeChanges.push_back(now);
    unsteady = sizeChanges.size() > static_cast<std::size_t>(kMostSizeChanges);
    return !unsteady;
}

void VncConnection::State::Publish() {
    std::lock_guard<std::mutex> hold(shownLock);
    if (shownWidth != width || shownHeight != height || shown.size() < frame.size()) {
        return; // a size the window was not given: AllocateFrame gives it first
    }
    CopyFrameRegion(frame.data(), shown.data(), width, height, dirtyLeft, dirtyTop, dirtyRight,
                    dirtyBottom);
}

bool VncConnection::State::WaitForServerOrInput(rfbClient* connected, bool& fromServer) {
    fromServer = false;
    // Bytes the library has already read do not wake a wait on the socket.
    if (connected->buffered > 0) {
        fromServer = true;
        return true;
    }
    {
        std::lock_guard<std::mutex> hold(inputLock);
        if (!input.empty()) {
            return true;
        }
    }
    std::vector<platform::SocketWatch> watches{{connected->sock, false}};
    if (nudgeWait.Valid()) {
        watches.push_back({nudgeWait.Native(), false});
    }
    if (platform::WaitAnyReadable(watches, kMessageWaitMs) == platform::Wait::failed) {
        return false;
    }
    if (watches.size() > 1 && watches[1].readable) {
        char drained[64];
        while (platform::Receive(nudgeWait, drained, sizeof drained) > 0) {
        }
    }
    fromServer = watches[0].readable;
    return true;
}

void VncConnection::State::Serve(rfbClient* connected) {
    client = connected;
    bool up = true;
    if (Thumbnail()) {
        up = AskForThumbnail(connected);
    }
    if (!stop) {
        listener.OnDesktopName(
            ShownDesktopName(connected->desktopName != nullptr ? connected->desktopName : ""));
        listener.OnOutcome(ConnectionOutcome::connected);
    }
    while (up && !stop) {
        bool fromServer = false;
        if (!WaitForServerOrInput(connected, fromServer)) {
            break;
        }
        if (fromServer) {
            deadline.Begin();
            up = HandleRFBServerMessage(connected) != FALSE;
            deadline.End();
        }
        if (up && askScale) {
            askScale = false;
            up = AskForThumbnail(connected);
        }
        SendQueuedInput();
    }
    {
        std::lock_guard<std::mutex> hold(wakerLock);
        waker.reset();
    }
    client = nullptr;
    rfbClientCleanup(connected); // closes the socket; the frames are ours and stay
    if (!stop) {
        listener.OnOutcome(EndedAs(ConnectionOutcome::lost));
    }
}

void VncConnection::State::SendQueuedInput() {
    std::deque<InputEvent> pending;
    {
        std::lock_guard<std::mutex> hold(inputLock);
        pending.swap(input);
    }
    for (const InputEvent& event : pending) {
        if (client == nullptr) {
            return;
        }
        if (!event.command.empty()) {
            WriteToRFBServer(client, event.command.data(), static_cast<int>(event.command.size()));
        } else if (event.key) {
            SendKeyEvent(client, event.keysym, event.down ? TRUE : FALSE);
        } else {
            SendPointerEvent(client, event.x, event.y, event.buttons);
        }
    }
}

VncConnection::VncConnection(VncSettings settings, VncListener& listener)
    : state_(std::make_shared<State>(std::move(settings), listener)),
      thread_([state = state_] { state->Run(); }) {}

VncConnection::~VncConnection() {
    Stop();
}

void VncConnection::Stop() {
    state_->stop = true;
    state_->Wake();
    if (thread_.joinable()) {
        thread_.join();
    }
}

namespace {

// A show's packets forwarded to a PC wait here at most this many deep (about 3 MB): a PC whose
// connection cannot keep up loses packets, which its picture's refresh repairs, instead of the
// console's memory growing without end.
constexpr std::size_t kMostQueuedShowPackets = 2048;

void Queue(VncConnection::State& state, InputEvent event, bool droppable = false) {
    {
        std::lock_guard<std::mutex> hold(state.inputLock);
        if (droppable && state.input.size() >= kMostQueuedShowPackets) {
            return;
        }
        state.input.push_back(std::move(event));
    }
    // The connection's thread sends it: at once when it waits for the server, else as soon
    // as it has handled the message it is reading. A full pair is a wake-up already pending.
    std::lock_guard<std::mutex> hold(state.wakerLock);
    if (state.nudgeSend.Valid()) {
        const char nudge = 0;
        platform::Send(state.nudgeSend, &nudge, 1);
    }
}

} // namespace

void VncConnection::SendPointer(int x, int y, int buttons) {
    InputEvent event;
    event.x = x;
    event.y = y;
    event.buttons = buttons;
    Queue(*state_, event);
}

void VncConnection::SendKey(std::uint32_t keysym, bool down) {
    InputEvent event;
    event.key = true;
    event.keysym = keysym;
    event.down = down;
    Queue(*state_, event);
}

void VncConnection::SendCommand(const ScreenCommand& command) {
    InputEvent event;
    event.command = EncodeScreenCommand(command);
    if (event.command.empty()) {
        return; // a ticket or packet over its limit: nothing can be sent
    }
    Queue(*state_, std::move(event), command.kind == ScreenCommandKind::showPacket);
}

void VncConnection::ReadFrame(const std::function<void(const FrameView&)>& use) const {
    std::lock_guard<std::mutex> hold(state_->shownLock);
    if (state_->shownWidth <= 0 || state_->shownHeight <= 0) {
        return;
    }
    use(FrameView{state_->shown.data(), state_->shownWidth, state_->shownHeight});
}
