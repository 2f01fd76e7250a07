// Who may take a place at a door (the screen port's and the agent's key port) while proving
// itself. A connection that has not proved itself yet is "unproven" and takes a place: at most
// two per source address and a limit over all, so that a few slow or silent peers cannot fill
// the door. Connections that proved themselves take no place. The room's console always gets
// in: the last of the door's places is kept for it, and when that is taken too the oldest
// unproven connection of another source is dropped for it. The console is the address that
// last proved itself with the trusted key, and the pinned console address, if any.
//
// A refused source is said in the log once a minute for each kind of refusal, not once per
// connection: a jam must not fill the log. Time comes from an injected clock; no sockets here.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

using DoorClock = std::chrono::steady_clock;

// How long a door's handshake may take in all, whatever the peer sends meanwhile.
inline constexpr std::chrono::milliseconds kDoorHandshakeDeadline{2000};
// A refusal of one kind from one source is said at most this often.
inline constexpr std::chrono::seconds kRefusalSayPeriod{60};
// At most this many unproven connections from one source address.
inline constexpr int kUnprovenPerSource = 2;

enum class DoorRefusal {
    none,
    sourceFull, // this source has kUnprovenPerSource connections proving themselves already
    doorFull,   // the door's places for connections proving themselves are all taken
};

// The words that end the log's "refused a connection from PEER: " for a refusal at the door.
const char* DoorRefusalWords(DoorRefusal refusal);

class DoorAdmission {
public:
    using Ticket = std::uint64_t;
    struct Arrival {
        DoorRefusal refused = DoorRefusal::none;
        Ticket ticket = 0;             // the connection's place, when admitted
        std::optional<Ticket> dropped; // an unproven connection to end now, for the console
        std::string droppedSource;     // and where it came from
    };

    // unproven: the places for connections proving themselves, the console's included.
    DoorAdmission(int unproven, std::string pinnedConsole,
                  std::function<DoorClock::time_point()> now);

    Arrival Arrive(const std::string& source);
    // The connection proved itself with the trusted key: it leaves its place, and its source
    // is the console's from now on.
    void Proven(Ticket ticket);
    // The connection ended (proven or not).
    void Ended(Ticket ticket);
    // Whether a refusal of this kind (any word for it) from source may be said now; a true
    // answer counts as said.
    bool MaySay(const std::string& source, const std::string& kind);

private:
    struct Place {
        Ticket ticket;
        std::string source;
    };
    bool IsConsole(const std::string& source) const;

    std::mutex lock_;
    int unproven_;
    std::string pinnedConsole_;
    std::string provenConsole_;
    std::function<DoorClock::time_point()> now_;
    Ticket next_ = 1;
    std::deque<Place> places_; // the unproven, oldest first
    std::map<std::string, DoorClock::time_point> said_;
};
