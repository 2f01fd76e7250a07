#include "keyed/sealed_relay.h"

#include "keyed/socket_stream.h"
#include "platform/local_pair.h"

namespace keyed {

namespace {

// Neither side's silence ends the relay: a watched still screen sends nothing for minutes.
constexpr int kNoTimeLimit = -1;

} // namespace

struct SealedRelay::State {
    State(platform::Socket networkSocket, platform::Socket plainSocket, const SessionKeys& keys,
          ChannelSide side)
        : network(std::move(networkSocket)), plain(std::move(plainSocket)),
          woken(platform::MakeLocalPair(wakeRead, wakeWrite)),
          networkStream(network, kNoTimeLimit, &ended, &wakeRead),
          plainStream(plain, kNoTimeLimit, &ended), channel(networkStream, keys, side) {}

    void End() {
        if (!ended.exchange(true)) {
            // The library reads the end of its connection; the peer the end of ours. The read
            // from the peer is woken through the wake pair: shutting the network socket down
            // for reading would answer the peer's next bytes with a reset, which can cost it
            // what it had not read yet.
            platform::ShutdownSend(plain);
            platform::ShutdownSend(network);
            if (woken) {
                const char wake = 1;
                platform::Send(wakeWrite, &wake, 1);
            }
        }
    }

    void Outgoing() {
        std::uint8_t buffer[kMaxFramePayload];
        while (!ended.load()) {
            // The end of either side ends this wait too (the plain side then reads its end);
            // the time limit is a safeguard, long enough that a still relay costs nothing.
            if (platform::WaitReadable(plain, 1000) == platform::Wait::timeout) {
                continue;
            }
            int got = platform::Receive(plain, reinterpret_cast<char*>(buffer), sizeof buffer);
            if (got < 0 && platform::IsWouldBlock(platform::LastSocketError())) {
                continue;
            }
            if (got <= 0 || !channel.Send(buffer, static_cast<std::size_t>(got))) {
                break;
            }
        }
        End();
    }

    void Incoming() {
        std::vector<std::uint8_t> data;
        while (!ended.load() && channel.Receive(data)) {
            if (!data.empty() && !plainStream.WriteAll(data.data(), data.size())) {
                break;
            }
        }
        End();
    }

    std::atomic<bool> ended{false};
    platform::Socket network;
    platform::Socket plain;
    // Its second socket becomes readable when the relay ends: the read from the peer waits on
    // it beside the network socket (without it, the read looks at ended every tenth of a second).
    platform::Socket wakeRead, wakeWrite;
    bool woken;
    SocketStream networkStream;
    SocketStream plainStream;
    SealedChannel channel;
};

SealedRelay::SealedRelay(platform::Socket network, platform::Socket plain, const SessionKeys& keys,
                         ChannelSide side)
    : state_(std::make_shared<State>(std::move(network), std::move(plain), keys, side)),
      outgoing_([state = state_] { state->Outgoing(); }),
      incoming_([state = state_] { state->Incoming(); }) {}

bool SealedRelay::Ended() const {
    return state_->ended.load();
}

SealedRelay::~SealedRelay() {
    state_->End();
    outgoing_.join();
    incoming_.join();
}

} // namespace keyed
