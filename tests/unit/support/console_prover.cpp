#include "support/console_prover.h"

#include "keyed/handshake.h"
#include "keyed/sealed_channel.h"
#include "keyed/socket_stream.h"
#include "platform/net.h"

platform::Socket ConnectFrom(const std::string& source, const char* address, std::uint16_t port) {
    platform::Socket socket = platform::CreateTcpSocket();
    int error = 0;
    if (!platform::Bind(socket, source.c_str(), 0, error) ||
        !platform::SetNonBlocking(socket, true) || !platform::StartConnect(socket, address, port) ||
        platform::FinishConnect(socket, 5000, error) != platform::Wait::ready) {
        return platform::Socket();
    }
    return socket;
}

std::vector<std::string> AskAfterProof(const char* source, const char* agent, std::uint16_t keyPort,
                                       const keyed::SecretKey& console,
                                       const std::vector<std::string>& requests,
                                       const std::string& hello) {
    std::vector<std::string> answers;
    std::vector<std::string> said{hello.empty() ? "hello " + std::string(source) : hello};
    said.insert(said.end(), requests.begin(), requests.end());
    constexpr int kBound = 15000; // an open is answered within 10 s
    platform::Socket socket = ConnectFrom(source, agent, keyPort);
    if (!socket.Valid()) {
        return {"no connection"};
    }
    keyed::SocketStream stream(socket, kBound);
    const keyed::HandshakeOutcome met =
        keyed::ProveConsole(stream, console, agent, [](const keyed::PublicKey&) { return true; });
    if (met.result != keyed::HandshakeResult::done) {
        return {"handshake failed"};
    }
    keyed::SealedChannel channel(stream, met.keys, keyed::ChannelSide::console);
    for (const std::string& request : said) {
        std::vector<std::uint8_t> answer;
        if (!channel.Send(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()) ||
            !channel.Receive(answer)) {
            answers.push_back("closed");
            break;
        }
        answers.emplace_back(answer.begin(), answer.end());
    }
    return answers;
}

std::string ProveConsoleFrom(const char* source, const char* agent, std::uint16_t keyPort,
                             const keyed::SecretKey& console, const std::string& hello) {
    constexpr int kBound = 5000;
    platform::Socket socket = ConnectFrom(source, agent, keyPort);
    if (!socket.Valid()) {
        return "no connection";
    }
    keyed::SocketStream stream(socket, kBound);
    const keyed::HandshakeOutcome met =
        keyed::ProveConsole(stream, console, agent, [](const keyed::PublicKey&) { return true; });
    if (met.result == keyed::HandshakeResult::refusedByPeer) {
        return "refused";
    }
    if (met.result != keyed::HandshakeResult::done) {
        return "handshake failed";
    }
    keyed::SealedChannel channel(stream, met.keys, keyed::ChannelSide::console);
    const std::string said = hello.empty() ? "hello " + std::string(source) : hello;
    std::vector<std::uint8_t> answer;
    if (!channel.Send(reinterpret_cast<const std::uint8_t*>(said.data()), said.size()) ||
        !channel.Receive(answer)) {
        return "handshake failed";
    }
    return std::string(answer.begin(), answer.end());
}
