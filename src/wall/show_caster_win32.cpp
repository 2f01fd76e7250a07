#include "wall/show_caster_win32.h"

#include "platform/multicast.h"
#include "platform/owners_win32.h"

#include <chrono>
#include <cstring>

#include <windows.h>

ShowCaster::ShowCaster(Grab grab, const std::string& group, std::uint16_t port,
                       const std::string& localAddress, bool inWindow, ShowFanout& fanout)
    : grab_(std::move(grab)), fanout_(fanout), localAddress_(localAddress), group_(group),
      port_(port) {
    // The sink runs on the caster's thread alone (Frame and End are called there), so the
    // group's socket is that thread's; it is made before the first frame.
    auto multicast = std::make_shared<platform::MulticastSender>();
    sender_ = std::make_unique<show::ShowSender>(
        [multicast, &fanout](const std::uint8_t* packet, std::size_t size) {
            if (multicast->Valid()) {
                multicast->Send(packet, size);
            }
            fanout.Send(packet, size);
        });
    ticket_ = show::EncodeShowTicket(sender_->Ticket(group, port, inWindow));
    thread_ = std::thread([this, multicast] {
        int error = 0;
        // The console's address as the room knows it; without it, the system's choice.
        if (!multicast->Open(group_, port_, localAddress_, error) && !localAddress_.empty()) {
            multicast->Open(group_, port_, "", error);
        }
        Run();
    });
}

ShowCaster::~ShowCaster() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ShowCaster::Run() {
    using Clock = std::chrono::steady_clock;
    const auto every = std::chrono::microseconds(1000000 / kFramesPerSecond);
    show::Picture picture;
    Clock::time_point next = Clock::now();
    std::unique_lock<std::mutex> hold(lock_);
    while (!stop_) {
        hold.unlock();
        // At a steady rate whether or not the screen changed, or could be read: the repair of
        // lost packets and the PCs' heartbeat ride on each frame (the last picture again when
        // the screen cannot be read now, as behind the secure desktop).
        if (grab_(picture) || picture.width > 0) {
            sender_->Frame(picture);
        }
        hold.lock();
        next += every;
        const Clock::time_point now = Clock::now();
        if (next < now) {
            next = now; // a slow frame is not made up for with a burst
        }
        wake_.wait_until(hold, next, [this] { return stop_; });
    }
    hold.unlock();
    sender_->End();
}

namespace {

// The screen's device context, a memory one and a DIB section of the shown area's size, kept
// from one frame to the next (made anew when the size changes); the thread's own. The area is
// the primary monitor, or the virtual screen that holds every monitor (its corner may lie left
// of or above the primary's, at negative coordinates).
class ScreenArea {
public:
    explicit ScreenArea(bool everyMonitor) : every_(everyMonitor) {}

    bool Grab(show::Picture& picture) {
        if (!aware_) {
            SeeRealPixels();
            aware_ = true;
        }
        const int left = every_ ? ::GetSystemMetrics(SM_XVIRTUALSCREEN) : 0;
        const int top = every_ ? ::GetSystemMetrics(SM_YVIRTUALSCREEN) : 0;
        const int width = ::GetSystemMetrics(every_ ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
        const int height = ::GetSystemMetrics(every_ ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
        if (width <= 0 || height <= 0) {
            return false;
        }
        if (width != width_ || height != height_ || !bitmap_) {
            if (!Make(width, height)) {
                return false;
            }
        }
        HGDIOBJ previous = ::SelectObject(memory_.Get(), bitmap_.Get());
        // CAPTUREBLT: layered windows (tooltips, menus) are in the picture too.
        const bool copied = ::BitBlt(memory_.Get(), 0, 0, width, height, screen_.Get(), left, top,
                                     SRCCOPY | CAPTUREBLT) != 0;
        ::SelectObject(memory_.Get(), previous);
        if (!copied) {
            return false;
        }
        ::GdiFlush();
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(static_cast<std::size_t>(width) * height);
        std::memcpy(picture.pixels.data(), bits_, picture.pixels.size() * 4);
        return true;
    }

private:
    // The console is not dpi-aware (Windows scales its drawing): a thread of it reads a screen
    // made small on a 125 or 150 % monitor, and its sizes so. This thread alone is made
    // per-monitor aware, and reads the monitor's own pixels (Windows 10 1607 on; before it the
    // picture is the scaled one).
    static void SeeRealPixels() {
        using SetContext = HANDLE(WINAPI*)(HANDLE);
        auto set = reinterpret_cast<SetContext>(reinterpret_cast<void (*)()>(
            ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
        if (set != nullptr) {
            set(reinterpret_cast<HANDLE>(-4)); // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        }
    }

    bool Make(int width, int height) {
        bitmap_.Close();
        memory_.Close();
        if (!screen_) {
            screen_ = platform::ScreenDc(::GetDC(nullptr));
        }
        memory_ = platform::MemoryDc(::CreateCompatibleDC(screen_.Get()));
        if (!screen_ || !memory_) {
            return false;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // rows top-down, as the picture's
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = platform::GdiObject<HBITMAP>(
            ::CreateDIBSection(screen_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!bitmap_ || bits == nullptr) {
            return false;
        }
        bits_ = bits;
        width_ = width;
        height_ = height;
        return true;
    }

    platform::ScreenDc screen_;
    platform::MemoryDc memory_;
    platform::GdiObject<HBITMAP> bitmap_; // deleted before the memory DC it is never left in
    void* bits_ = nullptr;
    int width_ = 0, height_ = 0;
    bool aware_ = false;
    const bool every_;
};

} // namespace

ShowCaster::Grab ScreenGrab(bool everyMonitor) {
    auto monitor = std::make_shared<ScreenArea>(everyMonitor);
    return [monitor](show::Picture& picture) { return monitor->Grab(picture); };
}

// The frame's 4 bytes a pixel (blue, green, red, unused) are the picture's 32-bit words.
ShowCaster::Grab ConnectionGrab(const VncConnection& connection) {
    return [&connection](show::Picture& picture) {
        bool got = false;
        connection.ReadFrame([&](const FrameView& frame) {
            if (frame.width <= 0 || frame.height <= 0) {
                return;
            }
            picture.width = frame.width;
            picture.height = frame.height;
            picture.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
            std::memcpy(picture.pixels.data(), frame.pixels, picture.pixels.size() * 4);
            got = true;
        });
        return got;
    };
}
