// The door to a PC's screen: every connection to the screen port must first prove the room's
// console (and is shown this PC's own key); only then is it handed on, as the plain end of a
// local pair, to whatever serves the screen, with its bytes relayed sealed. Anything else
// (another screen viewer, a student's program, a recorded proof) is closed before a byte of
// the screen is served. Each connection has a thread of its own and 2 s for its whole
// handshake; the door's places are kept as DoorAdmission says, so that slow peers cannot keep
// the room's console out.
#pragma once

#include "keyed/signing_keys.h"
#include "node/door_threads.h"
#include "platform/net.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Connections proving themselves at once (the console's place included), and connections
// relayed at once once proven.
inline constexpr int kMaxDoorConnections = 8;
inline constexpr int kMaxDoorRelays = 8;

struct KeyedDoorSettings {
    // This PC's key, read for each connection: the agent may make it after the door opens.
    std::function<std::optional<keyed::SecretKey>()> pcKey;
    std::function<bool(const keyed::PublicKey&)> acceptConsole;
    // When set, judges instead of acceptConsole, knowing where the key was proven from.
    std::function<bool(const keyed::PublicKey&, const std::string& peer)> acceptConsoleFrom;
    // The console's pinned address, always let in (empty: none).
    std::string pinnedConsole;
    // The clock the once-a-minute log rule goes by; empty: the steady clock.
    std::function<DoorClock::time_point()> clock;
    // A proven connection: the library's end of the pair, and the console's address. Called on
    // the connection's thread.
    std::function<void(platform::Socket plain, const std::string& peer)> handOver;
    // Instead of a pair for handOver: a connection to this port on 127.0.0.1, where a screen
    // server of another program serves (0: none).
    std::uint16_t relayToPort = 0;
    // One line for the log, without its line end. Called on the connection's thread.
    std::function<void(const std::string& line)> log;
};

class KeyedDoor {
public:
    explicit KeyedDoor(KeyedDoorSettings settings);
    // Ends every connection and waits for their threads.
    ~KeyedDoor();
    KeyedDoor(const KeyedDoor&) = delete;
    KeyedDoor& operator=(const KeyedDoor&) = delete;

    // A connection accepted on the screen port.
    void Take(platform::Socket connection, const std::string& peer);

private:
    void Serve(DoorThreads::Visit& visit);

    KeyedDoorSettings settings_;
    DoorThreads threads_; // last: its threads use the rest
};
