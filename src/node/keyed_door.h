// The door to a PC's screen: every connection to the screen port must first prove the room's
// console (and is shown this PC's own key); only then is it handed on, as the plain end of a
// local pair, to whatever serves the screen, with its bytes relayed sealed. Anything else
// (another screen viewer, a student's program, a recorded proof) is closed before a byte of
// the screen is served. Each connection has a thread of its own and 2 s for each step.
#pragma once

#include "keyed/signing_keys.h"
#include "node/connection_threads.h"
#include "platform/net.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

inline constexpr int kMaxDoorConnections = 8;

struct KeyedDoorSettings {
    // This PC's key, read for each connection: the agent may make it after the door opens.
    std::function<std::optional<keyed::SecretKey>()> pcKey;
    std::function<bool(const keyed::PublicKey&)> acceptConsole;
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
    void Serve(platform::Socket connection, const std::string& peer);

    KeyedDoorSettings settings_;
    std::atomic<bool> stop_{false};
    ConnectionThreads threads_{kMaxDoorConnections}; // last: its threads use the rest
};
