// The console's side of a show: a thread of its own takes a picture 15 times a second (the
// presenter's primary monitor through GDI, or one PC's screen as the console receives it),
// hands it to a show::ShowSender, and sends every packet once to the room's group and to the
// PCs that multicast does not reach (ShowFanout). The console's windows never wait for it.
#pragma once

#include "remote/vnc_connection.h"
#include "show/show_stream.h"
#include "wall/show_fanout.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class ShowCaster {
public:
    // Fills the picture with the source's newest; false when there is none yet.
    using Grab = std::function<bool(show::Picture&)>;
    static constexpr int kFramesPerSecond = 15;

    // Starts sending at once: to group:port out of the interface that has localAddress (empty:
    // the system's choice), and to fanout.
    ShowCaster(Grab grab, const std::string& group, std::uint16_t port,
               const std::string& localAddress, bool inWindow, ShowFanout& fanout);
    // Sends the show's end and waits for the thread.
    ~ShowCaster();
    ShowCaster(const ShowCaster&) = delete;
    ShowCaster& operator=(const ShowCaster&) = delete;

    // The encoded ticket each chosen PC is sent over its connection.
    const std::string& Ticket() const { return ticket_; }

private:
    void Run();

    Grab grab_;
    ShowFanout& fanout_;
    std::string localAddress_;
    std::string group_;
    std::uint16_t port_;
    std::unique_ptr<show::ShowSender> sender_;
    std::string ticket_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

// The presenter's primary monitor, or the whole desktop over every monitor, as a picture (GDI),
// for the caster's thread alone.
ShowCaster::Grab ScreenGrab(bool everyMonitor);
// The newest whole picture of a connection made at full size (not a thumbnail).
ShowCaster::Grab ConnectionGrab(const VncConnection& connection);
