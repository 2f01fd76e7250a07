// The agent's side of the keyed connection: a console proves itself with the room's console
// key (and this PC with its own), then asks over the sealed channel. Each connection has a
// thread of its own, so that a slow or silent peer holds up neither the probe nor another
// console; a peer gets 2 s for each step.
//
// Requests, one sealed frame each, answered with one:
//   "hello"   -> "ok NAME"   the console made itself known; the agent remembers it
#pragma once

#include "keyed/signing_keys.h"
#include "node/connection_threads.h"
#include "node/console_key_trust.h"
#include "platform/net.h"

#include <atomic>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>

// At most this many keyed connections are served at once; more are closed at once.
inline constexpr int kMaxKeyedConnections = 16;
inline constexpr int kKeyedStepMs = 2000;

struct KeyServiceSettings {
    std::string name; // what the agent answers to a hello
    keyed::SecretKey pcKey;
    ConsoleKeyTrust* trust = nullptr;
    // A console proved itself from peer, reaching this machine at local. Called from the
    // connection's thread.
    std::function<void(const std::string& peer, const std::string& local)> onProven;
};

class KeyService {
public:
    KeyService(KeyServiceSettings settings, std::ostream& err);
    // Ends every connection within a tenth of a second and waits for their threads.
    ~KeyService();
    KeyService(const KeyService&) = delete;
    KeyService& operator=(const KeyService&) = delete;

    // Serves one accepted connection.
    void Take(platform::Socket connection, const std::string& peer);

private:
    void Serve(platform::Socket connection, std::string peer);
    void Say(const std::string& line);

    KeyServiceSettings settings_;
    std::ostream& err_;
    std::atomic<bool> stop_{false};
    std::mutex sayLock_;
    std::string lastSaid_;
    ConnectionThreads threads_{kMaxKeyedConnections}; // last: its threads use the rest
};
