#include "keyed/keyed_client.h"

#include "keyed/socket_stream.h"
#include "platform/local_pair.h"

namespace keyed {

KeyedConnection OpenKeyedConnection(platform::Socket network, const SecretKey& console,
                                    const KeyVerdict& acceptPc, int stepMs,
                                    const std::atomic<bool>* stop) {
    KeyedConnection connection;
    {
        SocketStream stream(network, stepMs, stop);
        // The address the connection reached, as the PC must see it itself.
        connection.met = ProveConsole(stream, console, platform::PeerAddress(network), acceptPc);
    }
    if (connection.met.result != HandshakeResult::done) {
        return connection;
    }
    platform::Socket ours;
    if (!platform::MakeLocalPair(connection.plain, ours)) {
        connection.met.result = HandshakeResult::brokenOff;
        return connection;
    }
    connection.relay = std::make_unique<SealedRelay>(std::move(network), std::move(ours),
                                                     connection.met.keys, ChannelSide::console);
    return connection;
}

} // namespace keyed
