/*
 * Builds a connected pair over loopback: a listener on a system-chosen port, a non-blocking
 * connect to it, then accepts until the connection from the connecting socket's own local port
 * arrives.
 */
#include "platform/local_pair.h"

namespace platform {

namespace {

constexpr int kPairWaitMs = 2000;
constexpr int kStrangersTolerated = 8;

} // namespace

bool MakeLocalPair(Socket& first, Socket& second) {
    // Cleared first, so that every failed return leaves both invalid.
    first = Socket();
    second = Socket();
    int error = 0;
    Socket listener = Listen("127.0.0.1", 0, 1, error);
    Socket connecting = CreateTcpSocket();
    if (!listener.Valid() || !connecting.Valid() || !SetNonBlocking(connecting, true) ||
        !StartConnect(connecting, "127.0.0.1", LocalPort(listener))) {
        return false;
    }
    if (FinishConnect(connecting, kPairWaitMs, error) != Wait::ready) {
        return false;
    }
    const std::uint16_t ours = LocalPort(connecting);
    // Up to nine accepts; each stranger's socket closes when its iteration ends.
    for (int tries = 0; tries <= kStrangersTolerated; ++tries) {
        if (WaitReadable(listener, kPairWaitMs) != Wait::ready) {
            return false;
        }
        std::string peer;
        Socket accepted = Accept(listener, peer);
        if (accepted.Valid() && peer == "127.0.0.1" && PeerPort(accepted) == ours) {
            SetNonBlocking(connecting, false);
            SetNonBlocking(accepted, false);
            first = std::move(connecting);
            second = std::move(accepted);
            return true;
        }
    }
    return false;
}

} // namespace platform
