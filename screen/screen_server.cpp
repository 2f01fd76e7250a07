#include "screen/screen_server.h"

#include "platform/local_pair.h"
#include "platform/net.h"
#include "screen/screen_commands_hooks.h"

#include <rfb/rfb.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

// The library logs every step of every connection; the server's own log says what matters,
// and the library's errors go to standard error.
void Quiet(const char*, ...) {}

// How long the server waits for the rest of a message once a viewer has sent part of it, its
// greeting included. The server serves every viewer on one thread and waits on such a read
// with the rest in line, so a half-sent greeting stalls them all for this long; the library's
// 20 s would let anyone who may connect stall the console's viewer in 20 s steps. The console's
// viewer sends each message whole at once, so 2 s cuts off no viewer that is working. (Writes
// wait in steps of 5 s, so a viewer that takes nothing for 5 s is let go instead of after 20.)
constexpr int kClientWaitMs = 2000;

// As many connections as the library's own listening socket let wait.
constexpr int kListenBacklog = 32;
// With port 0, the first free one from the screen port on, among as many as the library tried.
constexpr int kPortsTried = 100;

void ToStandardError(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("cluma-screen: ", stderr);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

rfbCursorPtr MakeCursor(const CursorShape& shape) {
    if (shape.width <= 0 || shape.height <= 0 ||
        shape.pixels.size() != static_cast<std::size_t>(shape.width) * shape.height ||
        shape.opaque.size() != shape.pixels.size()) {
        return nullptr;
    }
    auto* cursor = static_cast<rfbCursorPtr>(std::calloc(1, sizeof(rfbCursor)));
    const int rowBytes = (shape.width + 7) / 8;
    auto* source = static_cast<unsigned char*>(std::calloc(rowBytes * shape.height, 1));
    auto* mask = static_cast<unsigned char*>(std::calloc(rowBytes * shape.height, 1));
    auto* rich = static_cast<unsigned char*>(std::malloc(shape.pixels.size() * 4));
    if (cursor == nullptr || source == nullptr || mask == nullptr || rich == nullptr) {
        std::free(cursor);
        std::free(source);
        std::free(mask);
        std::free(rich);
        return nullptr;
    }
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * shape.width + x;
            unsigned char bit = static_cast<unsigned char>(0x80 >> (x % 8));
            if (shape.opaque[i] != 0) {
                mask[y * rowBytes + x / 8] |= bit;
            }
            if ((shape.pixels[i] & 0xffffff) != 0) { // the two-colour form: not black
                source[y * rowBytes + x / 8] |= bit;
            }
        }
    }
    std::memcpy(rich, shape.pixels.data(), shape.pixels.size() * 4);
    cursor->width = static_cast<unsigned short>(shape.width);
    cursor->height = static_cast<unsigned short>(shape.height);
    cursor->xhot = static_cast<unsigned short>(std::clamp(shape.hotX, 0, shape.width - 1));
    cursor->yhot = static_cast<unsigned short>(std::clamp(shape.hotY, 0, shape.height - 1));
    cursor->source = source;
    cursor->mask = mask;
    cursor->richSource = rich;
    cursor->foreRed = cursor->foreGreen = cursor->foreBlue = 0xffff;
    cursor->cleanup = cursor->cleanupSource = cursor->cleanupMask = cursor->cleanupRichSource =
        TRUE;
    return cursor;
}

} // namespace

struct ScreenServerHooks {
    static ScreenServer& Server(rfbClientPtr client) {
        return *static_cast<ScreenServer*>(client->screen->screenData);
    }

    static rfbNewClientAction NewClient(rfbClientPtr client) {
        ScreenServer& server = Server(client);
        // Only the door's connections come here, each from a console that proved itself; the
        // library sees the local pair's address, so the console's is put in its place.
        std::free(client->host);
        client->host = strdup(server.adopting_.c_str());
        server.log_ << "cluma-screen: the console " << server.adopting_
                    << " is watching this screen" << std::endl;
        client->clientGoneHook = ClientGone;
        server.Refresh(true); // the frame may be old: nothing was read while nobody watched
        server.quietReads_ = 0;
        server.SendSoon(); // the viewer's first picture
        return RFB_CLIENT_ACCEPT;
    }

    static void ClientGone(rfbClientPtr client) {
        ScreenCommandHooks::Forget(client);
        Server(client).log_ << "cluma-screen: the console "
                            << (client->host != nullptr ? client->host : "")
                            << " stopped watching this screen" << std::endl;
    }

    static void Pointer(int buttons, int x, int y, rfbClientPtr client) {
        ScreenServer& server = Server(client);
        if (server.lock_.Locked()) {
            return; // a locked PC takes no input, the presenter's included
        }
        server.desktop_.MovePointer(x, y, buttons);
        server.quietReads_ = 0;                       // the screen answers input: look again soon
        rfbDefaultPtrAddEvent(buttons, x, y, client); // moves the cursor the others see
        server.pointer_ = {x, y};
    }

    static void Key(rfbBool down, rfbKeySym keysym, rfbClientPtr client) {
        if (Server(client).lock_.Locked()) {
            return;
        }
        Server(client).TakeKey(keysym, down != 0, client->host);
        Server(client).quietReads_ = 0;
    }
};

ScreenServer::ScreenServer(Desktop& desktop, ScreenServerSettings settings, std::ostream& log)
    : desktop_(desktop), settings_(std::move(settings)), log_(log),
      lock_(settings_.student != nullptr ? settings_.carriedLock : std::nullopt,
            std::chrono::steady_clock::now()) {
    if (settings_.student != nullptr && settings_.showSink != nullptr) {
        show_ = std::make_unique<ShowPlayer>(*settings_.showSink, settings_.show);
    }
}

ScreenServer::~ScreenServer() {
    door_.reset(); // its relays end, and their connections with them
    if (screen_ != nullptr) {
        rfbShutdownServer(screen_, TRUE);
        rfbScreenCleanup(screen_);
    }
}

bool ScreenServer::Start(std::string& error) {
    rfbLog = Quiet;
    rfbErr = ToStandardError;
    rfbMaxClientWait = kClientWaitMs; // a half-sent greeting holds the other viewers 2 s at most
    size_ = desktop_.Size();
    if (size_.width <= 0 || size_.height <= 0) {
        error = "the screen's size cannot be read";
        return false;
    }
    int argc = 1;
    char program[] = "cluma-screen";
    char* argv[] = {program, nullptr};
    screen_ = rfbGetScreen(&argc, argv, size_.width, size_.height, 8, 3, 4);
    if (screen_ == nullptr) {
        error = "out of memory";
        return false;
    }
    // The frame holds 0x00RRGGBB words, as GDI captures them.
    screen_->serverFormat.redShift = 16;
    screen_->serverFormat.greenShift = 8;
    screen_->serverFormat.blueShift = 0;
    frame_.assign(static_cast<std::size_t>(size_.width) * size_.height, 0);
    next_ = frame_;
    screen_->frameBuffer = reinterpret_cast<char*>(frame_.data());
    screen_->desktopName = settings_.desktopName.c_str();
    screen_->alwaysShared = TRUE;
    screen_->screenData = this;
    screen_->newClientHook = ScreenServerHooks::NewClient;
    screen_->ptrAddEvent = ScreenServerHooks::Pointer;
    screen_->kbdAddEvent = ScreenServerHooks::Key;
    passwords_[0] = settings_.password.c_str();
    screen_->authPasswdData = static_cast<void*>(passwords_);
    screen_->passwordCheck = rfbCheckPasswordByList;
    if (!TakePort()) {
        error = "cannot listen on port " + std::to_string(settings_.port) +
                " (is another screen server running?)";
        return false;
    }
    UpdateCursor();
    rfbInitServer(screen_); // leaves the sockets handed to it as they are
    if (settings_.student != nullptr) {
        ScreenCommandHooks::Offer();
        if (lock_.Locked()) {
            settings_.student->Lock(*lock_.Line());
            log_ << "cluma-screen: this screen is locked again, as it was before the restart"
                 << std::endl;
        }
    }
    KeyedDoorSettings door;
    door.pcKey = settings_.pcKey;
    door.acceptConsole = settings_.acceptConsole;
    if (platform::MakeLocalPair(wakeWait_, wakeSend_)) {
        platform::SetNonBlocking(wakeWait_, true);
        platform::SetNonBlocking(wakeSend_, true);
    }
    door.handOver = [this](platform::Socket plain, const std::string& peer) {
        {
            std::lock_guard<std::mutex> hold(handedLock_);
            handed_.emplace_back(std::move(plain), peer);
        }
        Wake();
    };
    door.log = [this](const std::string& line) {
        {
            std::lock_guard<std::mutex> hold(handedLock_);
            doorLines_.push_back(line);
        }
        Wake();
    };
    door_ = std::make_unique<KeyedDoor>(std::move(door));
    return true;
}

void ScreenServer::Wake() {
    if (wakeSend_.Valid()) {
        const char wake = 0;
        platform::Send(wakeSend_, &wake, 1); // a full pair is a wake-up already pending
    }
}

void ScreenServer::WaitForWork(long waitUs) {
    if (screen_->clientHead == nullptr) {
        // The library would wait on no socket at all, which Winsock refuses at once.
        std::vector<platform::SocketWatch> watches{{listener_.Native(), false}};
        if (wakeWait_.Valid()) {
            watches.push_back({wakeWait_.Native(), false});
        }
        platform::WaitAnyReadable(watches, static_cast<int>(waitUs / 1000));
    } else {
        // The library waits on its viewers' sockets; the listener and the wake-up join them
        // for this wait alone (the library ignores a ready socket that is not its own).
        const rfbSocket ours[] = {static_cast<rfbSocket>(listener_.Native()),
                                  static_cast<rfbSocket>(wakeWait_.Native())};
        const int theirs = screen_->maxFd;
        for (rfbSocket socket : ours) {
            if (socket != RFB_INVALID_SOCKET) {
                FD_SET(socket, &screen_->allFds);
                screen_->maxFd = std::max<int>(screen_->maxFd, static_cast<int>(socket));
            }
        }
        const int widened = screen_->maxFd;
        rfbProcessEvents(screen_, waitUs);
        for (rfbSocket socket : ours) {
            if (socket != RFB_INVALID_SOCKET) {
                FD_CLR(socket, &screen_->allFds);
            }
        }
        if (screen_->maxFd == widened) {
            screen_->maxFd = theirs; // unless the library set it anew (a viewer gone)
        }
    }
    char drained[64];
    while (wakeWait_.Valid() && platform::Receive(wakeWait_, drained, sizeof drained) > 0) {
    }
}

void ScreenServer::AcceptWaiting() {
    for (;;) {
        std::string peer;
        platform::Socket connection = platform::Accept(listener_, peer);
        if (!connection.Valid()) {
            break;
        }
        if (reachedAt_.size() > 256) {
            reachedAt_.clear(); // a place per console address, not per connection
        }
        reachedAt_[peer] = platform::LocalAddress(connection);
        door_->Take(std::move(connection), peer);
    }
}

void ScreenServer::AdoptProven() {
    std::vector<std::pair<platform::Socket, std::string>> handed;
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> hold(handedLock_);
        handed.swap(handed_);
        lines.swap(doorLines_);
    }
    for (const std::string& line : lines) {
        log_ << line << std::endl;
    }
    for (auto& [plain, peer] : handed) {
        adopting_ = peer;
        // The library owns the socket from here on and closes it when the viewer goes.
        rfbNewClient(screen_, static_cast<rfbSocket>(plain.Release()));
        Refresh(true); // the frame may be old: nothing was read while nobody watched
        quietReads_ = 0;
        SendSoon(); // the viewer's first picture
    }
}

// The port is taken here and kept, not handed to the library: every connection passes the
// keyed door first. platform::Listen takes it exclusively on Windows (SO_EXCLUSIVEADDRUSE:
// the library's SO_REUSEADDR would let another program of the same user bind the same port
// beside this one); on Linux it asks for SO_REUSEADDR, which there never lets two listeners
// share a port. Only IPv4 is listened on: the console reaches a PC by its IPv4 address.
bool ScreenServer::TakePort() {
    // Started once more for the library, which ends Winsock's use once when it closes the
    // sockets handed to it (rfbShutdownSockets), as it would have for sockets it made.
    if (!platform::StartNetworking(2, 2)) {
        return false;
    }
    platform::Socket listener;
    int code = 0;
    const char* address = settings_.bindAddress.empty() ? nullptr : settings_.bindAddress.c_str();
    if (settings_.port != 0) {
        listener = platform::Listen(address, settings_.port, kListenBacklog, code);
    }
    for (int port = kScreenPort;
         settings_.port == 0 && port < kScreenPort + kPortsTried && !listener.Valid(); ++port) {
        listener =
            platform::Listen(address, static_cast<std::uint16_t>(port), kListenBacklog, code);
    }
    if (!listener.Valid()) {
        platform::StopNetworking();
        return false;
    }
    // Marked ready with no socket of its own, the library listens on nothing: it serves the
    // connections handed to it (rfbNewClient) and closes them.
    screen_->port = platform::LocalPort(listener);
    screen_->ipv6port = 0;
    screen_->listenSock = RFB_INVALID_SOCKET;
    screen_->listen6Sock = RFB_INVALID_SOCKET;
    FD_ZERO(&screen_->allFds);
    screen_->maxFd = -1;
    screen_->socketState = RFB_SOCKET_READY;
    platform::SetNonBlocking(listener, true);
    listener_ = std::move(listener);
    return true;
}

std::uint16_t ScreenServer::Port() const {
    return screen_ != nullptr ? static_cast<std::uint16_t>(screen_->port) : 0;
}

platform::NativeSocket ScreenServer::ListeningSocket() const {
    return listener_.Native();
}

void ScreenServer::Run(const std::atomic<bool>& stop) {
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration_cast<Clock::duration>(settings_.pollInterval);
    Clock::time_point nextLook = Clock::now();
    Clock::time_point nextRead = nextLook;
    while (!stop.load()) {
        AcceptWaiting();
        AdoptProven();
        KeepLockAndReport();
        // Nobody watching: only the listening socket is waited on, and the screen is not read.
        // Watched: the cursor is followed every interval, the screen read at the pace of its
        // changes (a moving cursor counts as one: what is under it is about to change).
        // Watched by the wall alone: looked at and read at the thumbnails' slower pace.
        Clock::duration wait = interval;
        if (screen_->clientHead != nullptr) {
            Clock::time_point now = Clock::now();
            const bool thumbnails = OnlyThumbnailsWatch();
            if (thumbnailsOnly_ && !thumbnails) {
                nextLook = nextRead = now; // a viewer joined the wall: its pace from now on
            }
            thumbnailsOnly_ = thumbnails;
            if (now >= nextLook) {
                if (UpdateCursor()) {
                    quietReads_ = 0;
                }
                if (now >= nextRead || (quietReads_ == 0 && !thumbnails)) {
                    quietReads_ = Refresh(false) ? 0 : quietReads_ + 1;
                    nextRead =
                        now +
                        (thumbnails
                             ? std::chrono::duration_cast<Clock::duration>(kThumbnailLookInterval)
                             : std::chrono::duration_cast<Clock::duration>(
                                   PollWait(settings_.pollInterval, quietReads_)));
                }
                nextLook =
                    now + (thumbnails
                               ? std::chrono::duration_cast<Clock::duration>(kThumbnailLookInterval)
                               : interval);
            }
            // The lock's and the message's state is looked at between the wall's looks too.
            wait = std::min<Clock::duration>(nextLook - Clock::now(), 4 * interval);
            if (Clock::now() < sendBy_) {
                // The library holds an update back a few milliseconds to gather more, and
                // sends it only when it is next called: soon, not a thumbnail look later.
                wait = std::min(wait, interval);
            }
        }
        long waitUs = static_cast<long>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::microseconds>(wait).count()));
        WaitForWork(waitUs);
    }
    // The door's connections end with the serving; what it had to say is said.
    door_.reset();
    std::lock_guard<std::mutex> hold(handedLock_);
    for (const std::string& line : doorLines_) {
        log_ << line << std::endl;
    }
    doorLines_.clear();
    handed_.clear();
}

bool ScreenServer::OnlyThumbnailsWatch() const {
    // The library serves from this thread alone, so its list of viewers holds still here.
    for (rfbClientPtr viewer = screen_->clientHead; viewer != nullptr; viewer = viewer->next) {
        if (viewer->scaledScreen == nullptr || viewer->scaledScreen == screen_) {
            return false;
        }
    }
    return screen_->clientHead != nullptr;
}

bool ScreenServer::Refresh(bool whole) {
    bool changed = false;
    FrameSize size = desktop_.Size();
    if (size.width > 0 && size.height > 0 && !(size == size_)) {
        Resize(size);
        changed = whole = true;
    }
    std::optional<std::vector<ScreenRect>> read = ReadScreen(whole);
    for (const ScreenRect& area : read.value_or(std::vector<ScreenRect>{})) {
        for (const ChangedRect& rect :
             FindChangedRectsWithin(frame_.data(), next_.data(), size_.width, area)) {
            changed = true;
            for (int y = rect.y; y < rect.y + rect.height; ++y) {
                std::size_t offset = static_cast<std::size_t>(y) * size_.width + rect.x;
                std::copy_n(next_.data() + offset, rect.width, frame_.data() + offset);
            }
            rfbMarkRectAsModified(screen_, rect.x, rect.y, rect.x + rect.width,
                                  rect.y + rect.height);
        }
    }
    const bool moved = UpdateCursor();
    if (changed || moved) {
        SendSoon();
    }
    return moved || changed;
}

void ScreenServer::SendSoon() {
    sendBy_ = std::chrono::steady_clock::now() + 4 * settings_.pollInterval;
}

// next_ equals frame_ after every refresh (each change is copied over), so a change can only
// be where a look has just read: comparing the areas read finds all of it. A sample row that
// did not change is equal to the frame; one that did lies in an area read whole.
std::optional<std::vector<ScreenRect>> ScreenServer::ReadScreen(bool whole) {
    const ScreenRect all{0, 0, size_.width, size_.height};
    if (whole || readWholeNext_ || size_.width <= 0 || size_.height <= 0) {
        if (!desktop_.Capture(next_.data(), size_, all)) {
            return std::nullopt;
        }
        readWholeNext_ = false;
        return std::vector<ScreenRect>{all};
    }
    const int sampleRow = SampleRowInBand(looks_++);
    for (int y = sampleRow; y < size_.height; y += kChangeTile) {
        if (!desktop_.Capture(next_.data(), size_, {0, y, size_.width, 1})) {
            // Rows read before the failure are in next_ but were not compared.
            readWholeNext_ = true;
            return std::nullopt;
        }
    }
    std::vector<ScreenRect> areas = AreasAroundChangedSamples(frame_.data(), next_.data(),
                                                              size_.width, size_.height, sampleRow);
    for (const ScreenRect& area : areas) {
        if (!desktop_.Capture(next_.data(), size_, area)) {
            readWholeNext_ = true;
            return std::nullopt;
        }
    }
    return areas;
}

void ScreenServer::Resize(FrameSize size) {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(size.width) * size.height, 0);
    desktop_.Capture(frame.data(), size, {0, 0, size.width, size.height});
    rfbNewFramebuffer(screen_, reinterpret_cast<char*>(frame.data()), size.width, size.height, 8, 3,
                      4);
    screen_->serverFormat.redShift = 16;
    screen_->serverFormat.greenShift = 8;
    screen_->serverFormat.blueShift = 0;
    frame_.swap(frame); // the library's pointer stays valid: the buffer moves, not the bytes
    next_ = frame_;     // the two agree after every refresh: see ReadScreen
    size_ = size;
}

bool ScreenServer::UpdateCursor() {
    bool changed = false;
    CursorShape shape = desktop_.Cursor();
    if (!(shape == cursor_)) {
        if (rfbCursorPtr cursor = MakeCursor(shape)) {
            rfbSetCursor(screen_, cursor); // the library frees the one before
            cursor_ = std::move(shape);
            changed = true;
        }
    }
    PointerPosition pointer = desktop_.Pointer();
    if (!(pointer == pointer_)) {
        MarkCursor(); // where it was
        pointer_ = pointer;
        screen_->cursorX = pointer.x;
        screen_->cursorY = pointer.y;
        rfbClientIteratorPtr clients = rfbGetClientIterator(screen_);
        while (rfbClientPtr client = rfbClientIteratorNext(clients)) {
            client->cursorWasMoved = TRUE;
        }
        rfbReleaseClientIterator(clients);
        MarkCursor(); // where it is
        changed = true;
    }
    return changed;
}

// Viewers that cannot draw the cursor themselves get it drawn into the frame: the area under it
// is sent again when it moves.
void ScreenServer::MarkCursor() {
    if (screen_->cursor == nullptr) {
        return;
    }
    int x = pointer_.x - screen_->cursor->xhot;
    int y = pointer_.y - screen_->cursor->yhot;
    SendSoon();
    rfbMarkRectAsModified(screen_, std::max(0, x), std::max(0, y),
                          std::min(size_.width, x + screen_->cursor->width),
                          std::min(size_.height, y + screen_->cursor->height));
}

void ScreenServer::TakeKey(std::uint32_t keysym, bool down, const char* console) {
    const KeyDecision decision = ctrlAltDel_.Take(keysym, down);
    for (const KeyPass& key : decision.pass) {
        desktop_.PressKey(key.keysym, key.down);
    }
    if (decision.secureAttention) {
        std::string error;
        log_ << "cluma-screen: the console " << (console != nullptr ? console : "")
             << " asked for Ctrl+Alt+Del"
             << (desktop_.SecureAttention(error) ? "; the service is to raise it"
                                                 : ", which cannot be raised: " + error)
             << std::endl;
    }
}

std::string ScreenPassword(const std::string& roomPassword) {
    return roomPassword.empty() ? std::string(kFixedScreenPassword) : roomPassword;
}
