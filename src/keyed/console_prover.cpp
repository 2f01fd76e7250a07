#include "keyed/console_prover.h"

#include "keyed/sealed_channel.h"
#include "keyed/socket_stream.h"
#include "platform/net.h"

namespace keyed {

namespace {

std::string HelloFrom(const std::string& consoleAddress) {
    return consoleAddress.empty() ? "hello" : "hello " + consoleAddress;
}

bool StartsWith(const std::string& text, const char* start) {
    return text.rfind(start, 0) == 0;
}

} // namespace

ProofResult ProveToPc(const std::string& source, const std::string& address, std::uint16_t port,
                      const SecretKey& console, const KeyVerdict& acceptPc, int stepMs,
                      const std::atomic<bool>* stop, const std::string& consoleAddress,
                      const std::vector<std::string>& requests) {
    ProofResult result;
    platform::Socket socket = platform::CreateTcpSocket();
    int error = 0;
    if (!socket.Valid() || (!source.empty() && !platform::Bind(socket, source.c_str(), 0, error)) ||
        !platform::SetNonBlocking(socket, true) ||
        !platform::StartConnect(socket, address.c_str(), port)) {
        return result;
    }
    if (platform::FinishConnect(socket, stepMs, error) != platform::Wait::ready) {
        if (platform::IsConnectionRefused(error)) {
            result.outcome = ProofOutcome::unreachable;
        }
        return result;
    }
    SocketStream stream(socket, stepMs, stop);
    HandshakeOutcome met = ProveConsole(stream, console, address, acceptPc);
    result.pcKey = met.peerKey;
    if (met.result == HandshakeResult::refusedByPeer) {
        result.outcome = ProofOutcome::refused;
        return result;
    }
    if (met.result == HandshakeResult::refusedKey) {
        result.outcome = ProofOutcome::pcRefused;
        return result;
    }
    if (met.result != HandshakeResult::done) {
        return result;
    }
    SealedChannel channel(stream, met.keys, ChannelSide::console);
    const std::string hello = HelloFrom(consoleAddress);
    std::vector<std::uint8_t> answer;
    if (!channel.Send(reinterpret_cast<const std::uint8_t*>(hello.data()), hello.size()) ||
        !channel.Receive(answer)) {
        return result;
    }
    result.answer.assign(answer.begin(), answer.end());
    // "trial NAME": the agent trusts the first console, having been given neither a key nor a
    // console address. Any answer but that or "ok NAME" (an agent that did not understand the
    // hello, and so remembers nothing) is no acceptance.
    result.trialRoom = StartsWith(result.answer, "trial ");
    if (result.trialRoom || StartsWith(result.answer, "ok ")) {
        result.outcome = ProofOutcome::accepted;
    } else {
        return result;
    }
    for (const std::string& request : requests) {
        if (!channel.Send(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()) ||
            !channel.Receive(answer)) {
            break;
        }
        result.replies.emplace_back(answer.begin(), answer.end());
    }
    return result;
}

} // namespace keyed
