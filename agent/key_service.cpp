#include "agent/key_service.h"

#include "keyed/handshake.h"
#include "keyed/sealed_channel.h"
#include "keyed/socket_stream.h"
#include "node/console_state.h"

#include <chrono>
#include <ostream>
#include <string_view>

namespace {

constexpr std::string_view kHello = "hello";

bool Send(keyed::SealedChannel& channel, const std::string& answer) {
    return channel.Send(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size());
}

} // namespace

KeyService::KeyService(KeyServiceSettings settings, std::ostream& err)
    : settings_(std::move(settings)), err_(err),
      requests_(
          *settings_.actions, [this](const std::string& line) { Say(line); }, settings_.clock),
      threads_({kMaxKeyedConnections, kMaxKeyedConnections, settings_.pinnedConsole,
                settings_.clock, "cluma-agent", [this](const std::string& line) { Say(line); }},
               [this](DoorThreads::Visit& visit) { Serve(visit); }) {}

KeyService::~KeyService() {
    threads_.Close();
}

void KeyService::Take(platform::Socket connection, const std::string& peer) {
    threads_.Take(std::move(connection), peer);
}

void KeyService::Say(const std::string& line) {
    // A line is said again only after another one: a program that keeps trying must not fill
    // the log.
    std::lock_guard<std::mutex> hold(sayLock_);
    if (line != lastSaid_) {
        err_ << line << "\n" << std::flush;
        lastSaid_ = line;
    }
}

void KeyService::Serve(DoorThreads::Visit& visit) {
    const std::string& peer = visit.Peer();
    platform::Socket& connection = visit.Socket();
    const std::string local = platform::LocalAddress(connection);
    keyed::SocketStream stream(connection, kKeyedStepMs, visit.Stop());
    stream.SetDeadline(std::chrono::steady_clock::now() + kDoorHandshakeDeadline);
    KeyVerdict verdict = KeyVerdict::otherKey;
    std::string error;
    keyed::HandshakeOutcome met =
        keyed::AnswerConsole(stream, settings_.pcKey, local, [&](const keyed::PublicKey& key) {
            verdict = settings_.trust->Judge(key, peer, error);
            // Before the peer is told: its next connection finds the place as this one left it.
            KeyIsTrusted(verdict) ? visit.Proven() : visit.Judged();
            return KeyIsTrusted(verdict);
        });
    const std::string fingerprint = keyed::Fingerprint(met.peerKey);
    if (met.result == keyed::HandshakeResult::refusedKey) {
        if (verdict == KeyVerdict::cannotKeep) {
            visit.Say("key", "cluma-agent: not trusting the console key " + fingerprint + " of " +
                                 peer + ": it cannot be kept: " + error);
        } else if (verdict == KeyVerdict::notPinned) {
            visit.Say("key", "cluma-agent: refused the console key " + fingerprint + " of " + peer +
                                 ": this agent takes a first key only from its console " +
                                 settings_.pinnedConsole);
        } else if (!error.empty()) {
            // The room's key file, or the kept one, holds no key: nobody is let in until an
            // administrator mends it, and the log says which file.
            visit.Say("key", "cluma-agent: refused " + peer + ": " + error);
        } else {
            visit.Say("key", "cluma-agent: refused " + peer + ": its key " + fingerprint +
                                 " is not the room's console key");
        }
        return;
    }
    if (met.result != keyed::HandshakeResult::done) {
        return; // not a console: nothing to say about a stranger's attempt
    }
    if (verdict == KeyVerdict::firstKept) {
        Say("cluma-agent: trusting the console key " + fingerprint +
            " from now on, the first that proved itself (cluma-agent trust-reset forgets it)");
    }
    stream.SetDeadline(std::chrono::steady_clock::now() + kDoorHandshakeDeadline);
    keyed::SealedChannel channel(stream, met.keys, keyed::ChannelSide::pc);
    std::vector<std::uint8_t> request;
    if (!channel.Receive(request)) {
        return;
    }
    const std::string_view asked(reinterpret_cast<const char*>(request.data()), request.size());
    if (asked != kHello && asked.substr(0, kHello.size() + 1) != "hello ") {
        Send(channel, "unknown request");
        return;
    }
    // The console's own address, from inside the sealed channel: the connection's peer may be
    // a machine passing the console's bytes on.
    const std::string_view named =
        asked.size() > kHello.size() + 1 ? asked.substr(kHello.size() + 1) : std::string_view();
    if (IsDottedAddress(named)) {
        if (settings_.onProven) {
            settings_.onProven(std::string(named), local);
        }
    } else if (!helloWithoutAddressSaid_.exchange(true)) {
        Say("cluma-agent: not remembering the console that proved itself from " + peer +
            ": its hello names no address of its own");
    }
    if (!Send(channel, (settings_.trust->TrialRoom() ? "trial " : "ok ") + settings_.name)) {
        return;
    }
    // Each request within its wait of the last answer, and only a few: a console that keeps
    // the connection open holds a thread no longer than that.
    for (int asked = 0; asked < kMaxAgentRequestsPerConnection; ++asked) {
        stream.SetTimeout(kAgentRequestWaitMs);
        stream.SetDeadline(std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(kAgentRequestWaitMs));
        if (!channel.Receive(request) || request.size() > kMaxAgentRequestBytes) {
            return;
        }
        const std::string answer = requests_.Answer(
            std::string_view(reinterpret_cast<const char*>(request.data()), request.size()), peer,
            local, *visit.Stop());
        stream.SetTimeout(kKeyedStepMs);
        stream.SetDeadline(std::chrono::steady_clock::now() + kDoorHandshakeDeadline);
        if (!Send(channel, answer)) {
            return;
        }
    }
}
