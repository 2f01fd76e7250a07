#include "node/keyed_door.h"

#include "keyed/handshake.h"
#include "keyed/sealed_relay.h"
#include "keyed/socket_stream.h"
#include "platform/local_pair.h"

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr int kStepMs = 2000;
constexpr int kRelayLookMs = 100;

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

} // namespace

KeyedDoor::KeyedDoor(KeyedDoorSettings settings) : settings_(std::move(settings)) {
    if (!settings_.log) {
        settings_.log = [](const std::string&) {};
    }
}

KeyedDoor::~KeyedDoor() {
    stop_ = true;
    threads_.JoinAll();
}

void KeyedDoor::Take(platform::Socket connection, const std::string& peer) {
    // Past the limit the connection is closed here: a flood costs no thread.
    auto socket = std::make_shared<platform::Socket>(std::move(connection));
    threads_.Start([this, socket, peer] { Serve(std::move(*socket), peer); });
}

void KeyedDoor::Serve(platform::Socket connection, const std::string& peer) {
    keyed::HandshakeOutcome met;
    {
        keyed::SocketStream stream(connection, kStepMs, &stop_);
        std::optional<keyed::SecretKey> pcKey =
            settings_.pcKey ? settings_.pcKey() : std::optional<keyed::SecretKey>();
        if (!pcKey) {
            settings_.log("cluma-screen: refused a connection from " + peer +
                          ": this PC has no key of its own yet (the agent makes it)");
            return;
        }
        met = keyed::AnswerConsole(stream, *pcKey, [this](const keyed::PublicKey& key) {
            return settings_.acceptConsole && settings_.acceptConsole(key);
        });
    }
    if (met.result == keyed::HandshakeResult::refusedKey) {
        settings_.log("cluma-screen: refused a connection from " + peer + ": its key " +
                      keyed::Fingerprint(met.peerKey) + " is not the room's console key");
        return;
    }
    if (met.result != keyed::HandshakeResult::done) {
        settings_.log("cluma-screen: refused a connection from " + peer +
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
        if (settings_.handOver) {
            settings_.handOver(std::move(library), peer);
        }
    }
    while (!relay.Ended() && !stop_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kRelayLookMs));
    }
}
