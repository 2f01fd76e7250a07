/*
 * Seals and opens length-prefixed frames with libsodium's IETF ChaCha20-Poly1305, using one key,
 * one counter and one broken flag per direction. Send splits data into frames of at most
 * kMaxFramePayload bytes, and Receive reads exactly one frame. Each frame's counter becomes its
 * nonce, and its two length bytes are authenticated as additional data. Any failure marks that
 * direction broken, and every later call on it returns false at once.
 */
#include "keyed/sealed_channel.h"

#include <sodium.h>

#include <algorithm>

namespace keyed {

namespace {

constexpr std::size_t kTagBytes = crypto_aead_chacha20poly1305_ietf_ABYTES;
constexpr std::size_t kHeaderBytes = 2;
// The largest sealed length is 16384 + 16 = 16400, well under 65535.
static_assert(kMaxFramePayload + kTagBytes <= 0xffff, "a frame's length fits its two bytes");

// The frame's number in the nonce: never the same twice with one key, and the receiver
// expects the numbers one after the other.
std::array<std::uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES> Nonce(std::uint64_t count) {
    // The nonce is 12 bytes. Bytes 0 to 3 stay zero and bytes 4 to 11 hold the count, low byte
    // first; for example, count 258 gives byte 4 = 0x02 and byte 5 = 0x01.
    std::array<std::uint8_t, crypto_aead_chacha20poly1305_ietf_NPUBBYTES> nonce{};
    for (int i = 0; i < 8; ++i) {
        nonce[4 + i] = static_cast<std::uint8_t>(count >> (8 * i));
    }
    return nonce;
}

} // namespace

SessionKeys::~SessionKeys() {
    // Wipes both keys so they do not linger in freed memory.
    sodium_memzero(toPc.data(), toPc.size());
    sodium_memzero(toConsole.data(), toConsole.size());
}

SealedChannel::SealedChannel(ByteStream& stream, const SessionKeys& keys, ChannelSide side)
    : stream_(stream) {
    // The console sends with toPc and the PC with toConsole, so each side's receive key is the
    // other side's send key.
    send_.key = side == ChannelSide::console ? keys.toPc : keys.toConsole;
    receive_.key = side == ChannelSide::console ? keys.toConsole : keys.toPc;
}

SealedChannel::~SealedChannel() {
    sodium_memzero(send_.key.data(), send_.key.size());
    sodium_memzero(receive_.key.data(), receive_.key.size());
}

bool SealedChannel::Send(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> frame;
    // A do-while loop, so that size 0 still sends one frame holding only the 16-byte tag.
    do {
        // Checked before each frame: the counter stops short of wrapping, so no nonce is ever
        // reused with this key.
        if (send_.broken || send_.count == UINT64_MAX) {
            send_.broken = true;
            return false;
        }
        const std::size_t part = std::min(size, kMaxFramePayload);
        const std::size_t sealed = part + kTagBytes;
        frame.resize(kHeaderBytes + sealed);
        // Big-endian length of ciphertext plus tag; for example, a part of 100 bytes gives sealed
        // 116, written as 0x00 0x74.
        frame[0] = static_cast<std::uint8_t>(sealed >> 8);
        frame[1] = static_cast<std::uint8_t>(sealed & 0xff);
        const auto nonce = Nonce(send_.count++);
        unsigned long long written = 0;
        // The two header bytes are the additional data, so a changed length makes the frame fail
        // to open.
        crypto_aead_chacha20poly1305_ietf_encrypt(frame.data() + kHeaderBytes, &written, data, part,
                                                  frame.data(), kHeaderBytes, nullptr, nonce.data(),
                                                  send_.key.data());
        if (!stream_.WriteAll(frame.data(), frame.size())) {
            send_.broken = true;
            return false;
        }
        data += part;
        size -= part;
    } while (size > 0);
    return true;
}

bool SealedChannel::Receive(std::vector<std::uint8_t>& data) {
    std::uint8_t header[kHeaderBytes];
    if (receive_.broken || receive_.count == UINT64_MAX ||
        !stream_.ReadExact(header, sizeof header)) {
        receive_.broken = true;
        return false;
    }
    const std::size_t sealed = static_cast<std::size_t>(header[0]) << 8 | header[1];
    // Below 16 bytes there is no room for the tag; above 16400 bytes the frame is larger than any
    // Send produces.
    if (sealed < kTagBytes || sealed > kMaxFramePayload + kTagBytes) {
        receive_.broken = true;
        return false;
    }
    std::vector<std::uint8_t> frame(sealed);
    if (!stream_.ReadExact(frame.data(), frame.size())) {
        receive_.broken = true;
        return false;
    }
    data.resize(sealed - kTagBytes);
    // The expected counter: a dropped, repeated or reordered frame is opened with the wrong nonce
    // and fails.
    const auto nonce = Nonce(receive_.count++);
    unsigned long long opened = 0;
    if (crypto_aead_chacha20poly1305_ietf_decrypt(data.data(), &opened, nullptr, frame.data(),
                                                  frame.size(), header, sizeof header, nonce.data(),
                                                  receive_.key.data()) != 0) {
        // Cleared so that no unauthenticated bytes reach the caller.
        data.clear();
        receive_.broken = true;
        return false;
    }
    return true;
}

} // namespace keyed
