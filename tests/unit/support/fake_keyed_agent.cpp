#include "support/fake_keyed_agent.h"

#include "keyed/handshake.h"
#include "keyed/sealed_channel.h"
#include "keyed/socket_stream.h"

FakeKeyedAgent::FakeKeyedAgent(const char* address, std::uint16_t port, keyed::PublicKey trusted,
                               Answer answer)
    : pcKey_(*keyed::GenerateSecretKey()), trusted_(trusted), answer_(std::move(answer)) {
    int error = 0;
    listener_ = platform::Listen(address, port, 8, error);
    thread_ = std::thread([this] {
        std::string peer;
        while (!stop_) {
            if (platform::WaitReadable(listener_, 50) == platform::Wait::ready) {
                Serve(platform::Accept(listener_, peer));
            }
        }
    });
}

FakeKeyedAgent::~FakeKeyedAgent() {
    stop_ = true;
    thread_.join();
}

std::vector<std::string> FakeKeyedAgent::Asked() const {
    std::lock_guard<std::mutex> hold(lock_);
    return asked_;
}

void FakeKeyedAgent::Serve(platform::Socket connection) {
    keyed::SocketStream stream(connection, 3000);
    keyed::HandshakeOutcome met =
        keyed::AnswerConsole(stream, pcKey_, platform::LocalAddress(connection),
                             [this](const keyed::PublicKey& key) { return key == trusted_; });
    if (met.result != keyed::HandshakeResult::done) {
        return;
    }
    keyed::SealedChannel channel(stream, met.keys, keyed::ChannelSide::pc);
    std::vector<std::uint8_t> data;
    for (bool hello = true; channel.Receive(data); hello = false) {
        std::string said = "ok fake PC";
        if (!hello) {
            const std::string request(data.begin(), data.end());
            std::lock_guard<std::mutex> hold(lock_);
            asked_.push_back(request);
            said = answer_(request);
        }
        if (!channel.Send(reinterpret_cast<const std::uint8_t*>(said.data()), said.size())) {
            return;
        }
    }
}
