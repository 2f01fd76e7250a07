// The agent's side of the keyed connection: a console proves itself with the room's console
// key (and this PC with its own), then asks over the sealed channel. Each connection has a
// thread of its own, so that a slow or silent peer holds up neither the probe nor another
// console; a peer gets 2 s for its whole handshake, and 2 s more for its hello once proven.
// After the hello it may ask what room/agent_requests.h lists (ConsoleRequests answers): a
// few requests, each within a few seconds, so that no connection is held for ever.
// Places for connections still proving themselves are kept as DoorAdmission says (at most 2
// per source address, the last place kept for the console).
//
// Requests, one sealed frame each, answered with one:
//   "hello ADDRESS" -> "ok NAME"     the console made itself known; ADDRESS is its own address
//                                    (dotted IPv4, as in its localIp.txt), which the agent
//                                    remembers as its console: the address comes from inside
//                                    the sealed channel, never from the connection's peer
//   "hello ADDRESS" -> "trial NAME"  the same, from an agent of a trial room: it was given no
//                                    console key and no console address, and trusts the first
//                                    console that proves itself
//   "hello" (or a bad ADDRESS)       answered as above, but nothing new is remembered (said
//                                    once in the log)
//   anything else   -> "unknown request", and the connection ends: nothing is done for a
//                      console that has not said its hello
#pragma once

#include "agent/console_requests.h"
#include "agent/pc_actions.h"
#include "keyed/signing_keys.h"
#include "node/console_key_trust.h"
#include "node/door_threads.h"
#include "platform/net.h"

#include <atomic>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>

// Connections proving themselves at once (the console's place included), and proven ones
// answered at once.
inline constexpr int kMaxKeyedConnections = 16;
inline constexpr int kKeyedStepMs = 2000;

struct KeyServiceSettings {
    std::string name; // what the agent answers to a hello
    keyed::SecretKey pcKey;
    ConsoleKeyTrust* trust = nullptr;
    std::string pinnedConsole; // always let in (empty: none)
    // The clock the once-a-minute log rule goes by; empty: the steady clock.
    std::function<DoorClock::time_point()> clock;
    // A console proved itself and named its address, reaching this machine at local. Called
    // from the connection's thread.
    std::function<void(const std::string& console, const std::string& local)> onProven;
    // What the requests after the hello do on this PC; it outlives the service.
    PcActions* actions = nullptr;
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
    void Serve(DoorThreads::Visit& visit);
    void Say(const std::string& line);

    KeyServiceSettings settings_;
    std::ostream& err_;
    std::mutex sayLock_;
    std::string lastSaid_;
    std::atomic<bool> helloWithoutAddressSaid_{false};
    ConsoleRequests requests_;
    DoorThreads threads_; // last: its threads use the rest
};
