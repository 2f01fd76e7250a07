// A PC's agent on its key port as far as the console's requests go: it proves the PC with a key
// of its own, takes the console key it trusts, answers the hello "ok fake PC", then answers each
// request as the test says and keeps what it was asked. One connection at a time.
#pragma once

#include "keyed/handshake.h"
#include "keyed/sealed_channel.h"
#include "keyed/socket_stream.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeKeyedAgent {
public:
    using Answer = std::function<std::string(const std::string& request)>;
    FakeKeyedAgent(const char* address, std::uint16_t port, keyed::PublicKey trusted, Answer answer)
        : trusted_(trusted), answer_(std::move(answer)) {
        int error = 0;
        listener_ = platform::Listen(address, port, 8, error);
        thread_ = std::thread([this] {
            for (std::string peer; !stop_;) {
                if (platform::WaitReadable(listener_, 50) == platform::Wait::ready) {
                    Serve(platform::Accept(listener_, peer));
                }
            }
        });
    }
    ~FakeKeyedAgent() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> Asked() const { // every request after the hello, in order
        std::lock_guard<std::mutex> hold(lock_);
        return asked_;
    }

private:
    void Serve(platform::Socket connection) {
        keyed::SocketStream stream(connection, 3000);
        const keyed::HandshakeOutcome met =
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
                std::lock_guard<std::mutex> hold(lock_);
                said = answer_(asked_.emplace_back(data.begin(), data.end()));
            }
            if (!channel.Send(reinterpret_cast<const std::uint8_t*>(said.data()), said.size())) {
                return;
            }
        }
    }

    const keyed::SecretKey pcKey_ = *keyed::GenerateSecretKey();
    const keyed::PublicKey trusted_;
    const Answer answer_;
    platform::Socket listener_;
    mutable std::mutex lock_;
    std::vector<std::string> asked_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
