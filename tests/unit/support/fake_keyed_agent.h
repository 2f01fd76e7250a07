// A PC's agent on its key port as far as the console's requests go: it proves the PC with a key
// of its own, takes the console key it trusts, answers the hello "ok fake PC", then answers each
// request as the test says and keeps what it was asked. One connection at a time.
#pragma once

#include "keyed/signing_keys.h"
#include "platform/net.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeKeyedAgent {
public:
    using Answer = std::function<std::string(const std::string& request)>;
    FakeKeyedAgent(const char* address, std::uint16_t port, keyed::PublicKey trusted,
                   Answer answer);
    ~FakeKeyedAgent();
    std::vector<std::string> Asked() const; // every request after the hello, in order

private:
    void Serve(platform::Socket connection);

    keyed::SecretKey pcKey_;
    keyed::PublicKey trusted_;
    Answer answer_;
    platform::Socket listener_;
    mutable std::mutex lock_;
    std::vector<std::string> asked_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
