// The console's end of a keyed screen connection: after the TCP connection to a PC's screen
// port, the console proves itself and the PC shows its key; the screen library then gets the
// plain end of a local pair, and a relay carries its bytes sealed.
#pragma once

#include "keyed/handshake.h"
#include "keyed/sealed_relay.h"
#include "keyed/signing_keys.h"
#include "platform/net.h"

#include <atomic>
#include <memory>

namespace keyed {

struct KeyedConnection {
    HandshakeOutcome met;               // how the handshake went; peerKey is the PC's key
    platform::Socket plain;             // the library's end, once met.result is done
    std::unique_ptr<SealedRelay> relay; // keep it as long as the library uses plain
};

// network: a connected socket to the PC; it is the relay's from here on.
KeyedConnection OpenKeyedConnection(platform::Socket network, const SecretKey& console,
                                    const KeyVerdict& acceptPc, int stepMs,
                                    const std::atomic<bool>* stop = nullptr);

} // namespace keyed
