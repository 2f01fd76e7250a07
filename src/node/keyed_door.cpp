/*
 * Serves each admitted screen-port connection on its DoorThreads thread: it answers the console's
 * handshake with this PC's key within kDoorHandshakeDeadline, lets the accept callback judge the
 * console's key, then relays the connection sealed, either to a local port or to one end of a
 * local pair whose other end goes to handOver. The Visit's Proven or Judged is called inside the
 * judging callback, and the Visit's stop flag ends both the handshake stream and the relay loop.
 */
#include "node/keyed_door.h"

#include "keyed/handshake.h"
#include "keyed/sealed_relay.h"
#include "keyed/socket_stream.h"
#include "platform/local_pair.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

// Wait for one stream step or a local connect; the relay is looked at every kRelayLookMs.
constexpr int kStepMs = 2000;
constexpr int kRelayLookMs = 100;

// On any failure the socket is reset to an empty one; the connect runs non-blocking, so it waits
// at most kStepMs.
bool ConnectLocally(std::uint16_t port, platform::Socket& socket) {
    socket = platform::CreateTcpSocket();
    int error = 0;
    if (!socket.Valid() || !platform::SetNonBlocking(socket, true) ||
        !platform::StartConnect(socket, "127.0.0.1", port) ||
        platform::FinishConnect(socket, kStepMs, error) != platform::Wait::ready) {
        socket = platform::Socket();
        return false;
    }
    return true;
}

// settings_.log is called directly in Serve, so it must never be empty.
KeyedDoorSettings WithLog(KeyedDoorSettings settings) {
    if (!settings.log) {
        settings.log = [](const std::string&) {};
    }
    return settings;
}

} // namespace

// settings_ is declared first, so it is already built when threads_ reads its pinned console,
// clock and log.
KeyedDoor::KeyedDoor(KeyedDoorSettings settings)
    : settings_(WithLog(std::move(settings))),
      threads_({kMaxDoorConnections, kMaxDoorRelays, settings_.pinnedConsole, settings_.clock,
                "cluma-screen", settings_.log},
               [this](DoorThreads::Visit& visit) { Serve(visit); }) {}

KeyedDoor::~KeyedDoor() {
    // Stops and joins every thread while settings_, which Serve reads, is still alive.
    threads_.Close();
}

void KeyedDoor::Take(platform::Socket connection, const std::string& peer) {
    threads_.Take(std::move(connection), peer);
}

void KeyedDoor::Serve(DoorThreads::Visit& visit) {
    const std::string& peer = visit.Peer();
    platform::Socket& connection = visit.Socket();
    keyed::HandshakeOutcome met;
    {
        // The stream lives only for the handshake; its block ends before the connection is moved
        // into the relay.
        keyed::SocketStream stream(connection, kStepMs, visit.Stop());
        stream.SetDeadline(std::chrono::steady_clock::now() + kDoorHandshakeDeadline);
        std::optional<keyed::SecretKey> pcKey =
            settings_.pcKey ? settings_.pcKey() : std::optional<keyed::SecretKey>();
        // The key is read for each connection; without one the connection is refused before the
        // handshake.
        if (!pcKey) {
            visit.Say("no key", "cluma-screen: refused a connection from " + peer +
                                    ": this PC has no key of its own yet (the agent makes it)");
            return;
        }
        met = keyed::AnswerConsole(
            stream, *pcKey, platform::LocalAddress(connection), [&](const keyed::PublicKey& key) {
                // acceptConsoleFrom wins when set; with neither callback set, no key is trusted.
                const bool trusted = settings_.acceptConsoleFrom
                                         ? settings_.acceptConsoleFrom(key, peer)
                                         : settings_.acceptConsole && settings_.acceptConsole(key);
                // Before the peer is told: its next connection finds the place as this one left it.
                trusted ? visit.Proven() : visit.Judged();
                return trusted;
            });
    }
    if (met.result == keyed::HandshakeResult::refusedKey) {
        visit.Say("key", "cluma-screen: refused a connection from " + peer + ": its key " +
                             keyed::Fingerprint(met.peerKey) + " is not the room's console key");
        return;
    }
    // Every result other than done and refusedKey gets this generic line.
    if (met.result != keyed::HandshakeResult::done) {
        visit.Say("proof", "cluma-screen: refused a connection from " + peer +
                               ": it did not prove itself with the room's console key");
        return;
    }
    platform::Socket library;
    platform::Socket ours;
    if (settings_.relayToPort != 0 ? !ConnectLocally(settings_.relayToPort, ours)
                                   : !platform::MakeLocalPair(library, ours)) {
        settings_.log("cluma-screen: cannot serve " + peer + ": no local connection can be made");
        return;
    }
    keyed::SealedRelay relay(std::move(connection), std::move(ours), met.keys,
                             keyed::ChannelSide::pc);
    if (settings_.relayToPort == 0) {
        // handOver gets the library end only once the relay holds ours; without a handOver the
        // library end is not passed on.
        if (settings_.handOver) {
            settings_.handOver(std::move(library), peer);
        }
    }
    // The thread, and with it the proven place in the pool, is held until the relay ends or the
    // door raises stop, looked at every 100 ms.
    while (!relay.Ended() && !visit.Stop()->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRelayLookMs));
    }
}
