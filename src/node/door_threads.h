// The connections at a door, each served on a thread of its own once DoorAdmission lets it in.
// A connection dropped for the console, or all of them as the door closes, see their stop flag
// set; what serves them must look at it (SocketStream does, within a tenth of a second). A
// place is given back when the connection proves itself or ends.
#pragma once

#include "node/connection_threads.h"
#include "node/door_admission.h"
#include "platform/net.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class DoorThreads {
public:
    struct Settings {
        int unproven = 8; // places for connections proving themselves, the console's included
        int proven = 8;   // connections served at once after their proof
        std::string pinnedConsole;                        // always admitted (empty: none)
        std::function<DoorClock::time_point()> clock;     // empty: the steady clock
        std::string program;                              // the log lines' first word
        std::function<void(const std::string& line)> log; // called on any thread
    };

    // One connection's stay at the door, given to the work that serves it.
    class Visit {
    public:
        platform::Socket& Socket() { return socket_; }
        const std::string& Peer() const { return peer_; }
        // Set when the connection is dropped for the console or the door closes.
        const std::atomic<bool>* Stop() const { return stop_.get(); }
        // Proved itself with the trusted key: it gives back its place, and its address is the
        // console's from now on.
        void Proven();
        // Its proof was judged and refused: it gives back its place before it is told, so that
        // a peer told of a refusal finds the place free for its next try.
        void Judged();
        // Says line in the log, unless a line of this kind was said for this peer within the
        // last minute.
        void Say(const std::string& kind, const std::string& line);

    private:
        friend class DoorThreads;
        Visit(DoorThreads& door, platform::Socket socket, std::string peer,
              DoorAdmission::Ticket ticket, std::shared_ptr<std::atomic<bool>> stop)
            : door_(door), socket_(std::move(socket)), peer_(std::move(peer)), ticket_(ticket),
              stop_(std::move(stop)) {}
        DoorThreads& door_;
        platform::Socket socket_;
        std::string peer_;
        DoorAdmission::Ticket ticket_;
        std::shared_ptr<std::atomic<bool>> stop_;
    };
    using Work = std::function<void(Visit& visit)>;

    DoorThreads(Settings settings, Work work);
    // Ends every connection and waits for their threads.
    ~DoorThreads() { Close(); }
    DoorThreads(const DoorThreads&) = delete;
    DoorThreads& operator=(const DoorThreads&) = delete;

    // A connection accepted at the door: served, or closed here (a flood costs no thread).
    void Take(platform::Socket connection, const std::string& peer);
    void Close();

private:
    void Release(DoorAdmission::Ticket ticket);

    Settings settings_;
    Work work_;
    DoorAdmission admission_;
    std::mutex lock_;
    bool closed_ = false;
    std::map<DoorAdmission::Ticket, std::shared_ptr<std::atomic<bool>>> stops_;
    // Room for the dropped ones too, which end within a tenth of a second.
    ConnectionThreads threads_; // last: its threads use the rest
};
