#include "agent/key_service.h"

#include "keyed/handshake.h"
#include "keyed/sealed_channel.h"
#include "keyed/socket_stream.h"

#include <memory>
#include <ostream>
#include <string_view>

namespace {

constexpr std::string_view kHello = "hello";

} // namespace

KeyService::KeyService(KeyServiceSettings settings, std::ostream& err)
    : settings_(std::move(settings)), err_(err) {}

KeyService::~KeyService() {
    stop_ = true;
    threads_.JoinAll();
}

void KeyService::Take(platform::Socket connection, const std::string& peer) {
    // A flood must not cost a thread each: past the limit the connection is closed here.
    auto socket = std::make_shared<platform::Socket>(std::move(connection));
    threads_.Start([this, socket, peer] { Serve(std::move(*socket), peer); });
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

void KeyService::Serve(platform::Socket connection, std::string peer) {
    keyed::SocketStream stream(connection, kKeyedStepMs, &stop_);
    KeyVerdict verdict = KeyVerdict::otherKey;
    std::string error;
    keyed::HandshakeOutcome met =
        keyed::AnswerConsole(stream, settings_.pcKey, [&](const keyed::PublicKey& key) {
            verdict = settings_.trust->Judge(key, error);
            return KeyIsTrusted(verdict);
        });
    const std::string fingerprint = keyed::Fingerprint(met.peerKey);
    if (met.result == keyed::HandshakeResult::refusedKey) {
        Say(verdict == KeyVerdict::cannotKeep
                ? "cluma-agent: not trusting the console key " + fingerprint + " of " + peer +
                      ": it cannot be kept: " + error
                : "cluma-agent: refused " + peer + ": its key " + fingerprint +
                      " is not the room's console key");
        return;
    }
    if (met.result != keyed::HandshakeResult::done) {
        return; // not a console: nothing to say about a stranger's attempt
    }
    if (verdict == KeyVerdict::firstKept) {
        Say("cluma-agent: trusting the console key " + fingerprint +
            " from now on, the first that proved itself (cluma-agent trust-reset forgets it)");
    }
    keyed::SealedChannel channel(stream, met.keys, keyed::ChannelSide::pc);
    std::vector<std::uint8_t> request;
    if (!channel.Receive(request)) {
        return;
    }
    const std::string_view asked(reinterpret_cast<const char*>(request.data()), request.size());
    if (asked == kHello) {
        if (settings_.onProven) {
            settings_.onProven(peer, platform::LocalAddress(connection));
        }
        const std::string answer = "ok " + settings_.name;
        channel.Send(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size());
    } else {
        const std::string answer = "unknown request";
        channel.Send(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size());
    }
}
