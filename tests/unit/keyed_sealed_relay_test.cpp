// The sealed relay between a library's plain connection and the network: what the library
// writes last before it closes reaches the peer, the peer then sees an orderly end, and the
// relay ends at once even while the peer says nothing (its read from the peer is woken, not
// left to notice the end later).
#include "keyed/sealed_channel.h"
#include "keyed/sealed_relay.h"
#include "keyed/socket_stream.h"
#include "platform/local_pair.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

using namespace keyed;

namespace {

SessionKeys Keys() {
    EXPECT_GE(sodium_init(), 0);
    SessionKeys keys;
    randombytes_buf(keys.toPc.data(), keys.toPc.size());
    randombytes_buf(keys.toConsole.data(), keys.toConsole.size());
    return keys;
}

// Long enough for any machine to end a relay that is woken, far shorter than the relay's own
// safeguard (five seconds) that would otherwise end it: this catches a relay left waiting, it
// does not time one.
constexpr auto kEndsAtOnce = std::chrono::seconds(2);

TEST(SealedRelay, TheLibrarysLastBytesThenAnOrderlyEndReachASilentPeer) {
    platform::StartNetworking(2, 2);
    const SessionKeys keys = Keys();
    platform::Socket networkOurs, networkPeer, plainOurs, plainLibrary;
    ASSERT_TRUE(platform::MakeLocalPair(networkOurs, networkPeer));
    ASSERT_TRUE(platform::MakeLocalPair(plainOurs, plainLibrary));
    auto relay = std::make_unique<SealedRelay>(std::move(networkOurs), std::move(plainOurs), keys,
                                               ChannelSide::console);

    const std::string last = "the library's last words";
    ASSERT_EQ(platform::Send(plainLibrary, last.data(), static_cast<int>(last.size())),
              static_cast<int>(last.size()));
    plainLibrary = platform::Socket(); // the library closes its end; the peer says nothing

    // The relay ends by itself once it has passed on what the library wrote (ending it from
    // outside, as its owner does, would cut that short), and then its threads end at once,
    // the one reading from the silent peer included.
    for (int i = 0; i < 500 && !relay->Ended(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(relay->Ended()) << "the library's end did not end the relay";
    auto ended = std::async(std::launch::async, [&relay] { relay.reset(); });
    EXPECT_EQ(ended.wait_for(kEndsAtOnce), std::future_status::ready)
        << "the relay waited for the silent peer";
    ended.wait();

    SocketStream peerStream(networkPeer, 5000);
    SealedChannel peer(peerStream, keys, ChannelSide::pc);
    std::vector<std::uint8_t> data;
    const bool received = peer.Receive(data);
    ASSERT_TRUE(received) << "socket error " << platform::LastSocketError();
    EXPECT_EQ(std::string(data.begin(), data.end()), last);
    EXPECT_FALSE(peer.Receive(data)) << "nothing after the end";
    char byte = 0;
    EXPECT_EQ(platform::Receive(networkPeer, &byte, 1), 0) << "an orderly end, not a reset";
    platform::StopNetworking();
}

} // namespace
