/*
 * Seals a packet's payload with XChaCha20-Poly1305 under the stream key, with the clear header as
 * associated data. SealSignedPacket then signs the header and sealed payload with Ed25519 and
 * appends the signature. The receiving side reverses this: SignedByShow checks the trailing
 * signature, OpenPayload decrypts and checks the tag, and HashOf gives the 16-byte generic hash
 * that a signed list records.
 */
#include "show/packet_seal.h"

#include <sodium.h>

#include <cstring>

namespace show::wire {
namespace {

// The wire sizes are fixed by the library's, so the build fails if they ever differ.
static_assert(kTagBytes == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(kSignatureBytes == crypto_sign_BYTES);
static_assert(kHashBytes >= crypto_generichash_BYTES_MIN);

// The show id and the packet number: never twice the same under one show's stream key.
std::array<std::uint8_t, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES>
Nonce(const std::uint8_t* header) {
    std::array<std::uint8_t, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES> nonce{};
    // Bytes 10 to 25 of the header hold the show id and then the packet number. These fill the
    // first 16 bytes of the 24-byte nonce, and the last 8 stay zero.
    std::memcpy(nonce.data(), header + 10, 16);
    return nonce;
}

} // namespace

std::size_t SealPacket(const Header& header, const std::uint8_t* payload, std::size_t size,
                       const StreamKey& streamKey, std::uint8_t* out) {
    WriteHeader(header, out);
    // The nonce is taken from the header as written, so a receiver reading the same bytes derives
    // the same nonce.
    auto nonce = Nonce(out);
    unsigned long long sealed = 0;
    // The ciphertext and its 16-byte tag follow the header. Changing any header byte makes the tag
    // check fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + kHeaderBytes, &sealed, payload, size, out,
                                               kHeaderBytes, nullptr, nonce.data(),
                                               streamKey.data());
    // For example, a 100-byte payload gives 42 + 116 = 158 bytes.
    return kHeaderBytes + static_cast<std::size_t>(sealed);
}

std::size_t SealSignedPacket(const Header& header, const std::uint8_t* payload, std::size_t size,
                             const StreamKey& streamKey, const SecretKey& signingKey,
                             std::uint8_t* out) {
    std::size_t signedBytes = SealPacket(header, payload, size, streamKey, out);
    // The signature covers the header and the sealed payload and is placed right after them: 158 +
    // 64 = 222 bytes. out must therefore hold kSignedOverheadBytes + size bytes.
    crypto_sign_detached(out + signedBytes, nullptr, out, signedBytes, signingKey.data());
    return signedBytes + kSignatureBytes;
}

bool SignedByShow(const std::uint8_t* packet, std::size_t size, const PublicKey& showKey) {
    // Anything shorter cannot hold a header, a tag and a signature.
    if (size < kSignedOverheadBytes)
        return false;
    std::size_t signedBytes = size - kSignatureBytes;
    return crypto_sign_verify_detached(packet + signedBytes, packet, signedBytes, showKey.data()) ==
           0;
}

bool OpenPayload(Kind kind, const std::uint8_t* packet, std::size_t size,
                 const StreamKey& streamKey, std::uint8_t* out) {
    const std::size_t overhead = OverheadOf(kind);
    if (size < overhead)
        return false;
    auto nonce = Nonce(packet);
    unsigned long long opened = 0;
    // The sealed length leaves out the trailing signature: a 222-byte signed packet gives 222 -
    // 122 + 16 = 116 bytes to open.
    return crypto_aead_xchacha20poly1305_ietf_decrypt(
               out, &opened, nullptr, packet + kHeaderBytes, size - overhead + kTagBytes, packet,
               kHeaderBytes, nonce.data(), streamKey.data()) == 0;
}

PacketHash HashOf(const std::uint8_t* packet, std::size_t size) {
    PacketHash hash;
    // The hash is unkeyed and covers every byte given, so any change to the packet changes it.
    crypto_generichash(hash.data(), hash.size(), packet, size, nullptr, 0);
    return hash;
}

} // namespace show::wire
