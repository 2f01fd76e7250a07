// Frames sealed with a connection's session keys: each one encrypted and authenticated, in
// order (a frame's number is its nonce), so that a frame changed, dropped, repeated or moved
// on the way is noticed and ends the channel. A frame is two bytes of length (big-endian,
// itself authenticated), then the ciphertext with its 16-byte tag.
#pragma once

#include "keyed/byte_stream.h"
#include "keyed/session_keys.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace keyed {

// The most one frame carries; longer data goes in several frames.
inline constexpr std::size_t kMaxFramePayload = 16384;

enum class ChannelSide { console, pc };

// Sending and receiving may go on in two threads at once; each by one thread at a time.
class SealedChannel {
public:
    SealedChannel(ByteStream& stream, const SessionKeys& keys, ChannelSide side);
    ~SealedChannel();
    SealedChannel(const SealedChannel&) = delete;
    SealedChannel& operator=(const SealedChannel&) = delete;

    // Sends data in as many frames as it needs (an empty one for no data); false when the
    // stream failed, and then nothing more is sent.
    bool Send(const std::uint8_t* data, std::size_t size);
    // One frame's data; false when the stream ended or failed, or the frame is not the next
    // one sealed with the peer's key; nothing more is received after a false.
    bool Receive(std::vector<std::uint8_t>& data);

private:
    struct Direction {
        std::array<std::uint8_t, kSessionKeyBytes> key{};
        std::uint64_t count = 0;
        bool broken = false;
    };

    ByteStream& stream_;
    Direction send_;
    Direction receive_;
};

} // namespace keyed
