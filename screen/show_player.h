// A show on this PC: the console's screen, shown to the room, taken from the room's multicast
// group (or, when none of it arrives, from the packets the console forwards over its own
// connection) into a show::ShowReceiver on a thread of its own, whose picture goes to the
// student's screen. The serving thread starts, feeds and stops it and reads its state; it never
// waits on the network. A show is never kept across a restart: it lives in this object alone.
#pragma once

#include "show/show_stream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Where the picture is shown (the student's windows); told from the player's thread.
class ShowPictureSink {
public:
    virtual ~ShowPictureSink() = default;
    // The picture to show now (whole: shown only once every part of it has arrived).
    virtual void ShowPicture(std::shared_ptr<const show::Picture> picture, bool inWindow) = 0;
    // The show is over: the student gets the desktop back.
    virtual void EndShow() = 0;
};

struct ShowPlayerSettings {
    // A show of which no valid packet came from the group this long after its start asks for
    // its packets over the console's connection.
    std::chrono::milliseconds fallbackAfter{2000};
    // For tests: the group's packets are read and dropped, as on a PC that multicast does not
    // reach.
    bool dropMulticast = false;
};

class ShowPlayer {
public:
    using Clock = std::chrono::steady_clock;

    ShowPlayer(ShowPictureSink& sink, ShowPlayerSettings settings);
    ~ShowPlayer();
    ShowPlayer(const ShowPlayer&) = delete;
    ShowPlayer& operator=(const ShowPlayer&) = delete;

    // Starts showing what the ticket opens, joined to its group on the interface of
    // localAddress (empty: the system's choice). The ticket of the show on now (a console that
    // connected again sends it again) changes nothing: false. A new ticket ends the show before.
    bool Start(const show::ShowTicket& ticket, const std::string& localAddress);
    // One packet forwarded over the console's connection; dropped unless a show is on, or when
    // the thread is this far behind.
    void Packet(std::string packet);
    // Ends the show, if one is on, and gives the desktop back; false when none was on.
    bool Stop();

    // A show is on (and not ended by itself).
    bool Showing() const;
    // Its packets are to come over the console's connection.
    bool OverConnection() const { return overConnection_.load(); }
    // The show ended by itself (the console's end packet, or its silence); Stop() cleans up.
    bool EndedByItself() const { return endedByItself_.load(); }
    // It ended so because nothing valid came for the receiver's wait (not by the end packet).
    bool EndedBySilence() const { return endedBySilence_.load(); }
    // The show's whole picture went to the student's screen at least once.
    bool Pictured() const { return pictured_.load(); }

    // At most this many forwarded packets wait for the thread (about 5 MB).
    static constexpr std::size_t kMostWaitingPackets = 4096;

private:
    void Run(show::ShowTicket ticket, std::string localAddress);

    ShowPictureSink& sink_;
    ShowPlayerSettings settings_;
    std::optional<show::ShowTicket> ticket_; // of the show on; the serving thread's alone
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> overConnection_{false};
    std::atomic<bool> endedByItself_{false};
    std::atomic<bool> endedBySilence_{false};
    std::atomic<bool> pictured_{false};
    std::mutex waitingLock_;
    std::deque<std::string> waiting_; // forwarded packets, for the thread
};
