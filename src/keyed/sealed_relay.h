// Carries a library's plain bytes over a keyed connection: what the library writes to its end
// of a local pair goes sealed over the network, and what arrives sealed is opened and written
// to the library. Two threads, one each way; when either side ends, both do (the library
// sees its connection closed), and a frame that does not open ends the connection.
#pragma once

#include "keyed/sealed_channel.h"
#include "keyed/session_keys.h"
#include "platform/net.h"

#include <atomic>
#include <memory>
#include <thread>

namespace keyed {

class SealedRelay {
public:
    // network: the keyed connection after its handshake; plain: this program's end of the
    // local pair whose other end the library holds.
    SealedRelay(platform::Socket network, platform::Socket plain, const SessionKeys& keys,
                ChannelSide side);
    // Ends the relay and waits for its threads.
    ~SealedRelay();
    SealedRelay(const SealedRelay&) = delete;
    SealedRelay& operator=(const SealedRelay&) = delete;

    // True once either direction has ended.
    bool Ended() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread outgoing_;
    std::thread incoming_;
};

} // namespace keyed
