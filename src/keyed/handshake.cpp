#include "keyed/handshake.h"

#include "keyed/sodium_start.h"
#include "platform/net.h"

#include <sodium.h>

#include <cstring>
#include <string_view>

namespace keyed {

namespace {

constexpr std::uint8_t kTag[8] = {'C', 'l', 'u', 'm', 'a', 'K', '0', '2'};
constexpr std::size_t kExchangeBytes = crypto_kx_PUBLICKEYBYTES;
constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;
constexpr std::size_t kHashBytes = 32;
constexpr std::uint8_t kAccepted = 'A';
constexpr std::uint8_t kUntrusted = 'U';
// Each role signs under a label of its own, so one side's signature never passes as the
// other's.
constexpr std::string_view kPcLabel = "cluma pc proof";
constexpr std::string_view kConsoleLabel = "cluma console proof";

using Hash = std::array<std::uint8_t, kHashBytes>;

struct ExchangeKeys {
    std::array<std::uint8_t, kExchangeBytes> publicKey{};
    std::array<std::uint8_t, crypto_kx_SECRETKEYBYTES> secretKey{};
    ExchangeKeys() { crypto_kx_keypair(publicKey.data(), secretKey.data()); }
    ~ExchangeKeys() { sodium_memzero(secretKey.data(), secretKey.size()); }
};

// What the PC signs: the tag, both exchange keys and the PC's own key.
Hash PcTranscript(const std::uint8_t* consoleExchange, const std::uint8_t* pcExchange,
                  const PublicKey& pc) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kHashBytes);
    crypto_generichash_update(&state, kTag, sizeof kTag);
    crypto_generichash_update(&state, consoleExchange, kExchangeBytes);
    crypto_generichash_update(&state, pcExchange, kExchangeBytes);
    crypto_generichash_update(&state, pc.bytes.data(), pc.bytes.size());
    Hash hash{};
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

// A dotted IPv4 address as it is signed: a byte saying whether it was one, then its four.
using SignedAddress = std::array<std::uint8_t, 5>;

SignedAddress AddressToSign(const std::string& dotted) {
    SignedAddress signedAddress{};
    std::uint32_t networkOrder = 0;
    if (!dotted.empty() && platform::ParseIpv4(dotted.c_str(), networkOrder)) {
        signedAddress[0] = 1;
        std::memcpy(signedAddress.data() + 1, &networkOrder, 4);
    }
    return signedAddress;
}

// What the console signs: all of that, the console's key and the PC's address it dialled.
Hash ConsoleTranscript(const Hash& pcTranscript, const PublicKey& console,
                       const SignedAddress& pcAddress) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kHashBytes);
    crypto_generichash_update(&state, pcTranscript.data(), pcTranscript.size());
    crypto_generichash_update(&state, console.bytes.data(), console.bytes.size());
    crypto_generichash_update(&state, pcAddress.data(), pcAddress.size());
    Hash hash{};
    crypto_generichash_final(&state, hash.data(), hash.size());
    return hash;
}

void Sign(std::uint8_t* signature, std::string_view label, const Hash& hash, const SecretKey& key) {
    std::array<std::uint8_t, 32 + kHashBytes> message{};
    std::memcpy(message.data(), label.data(), label.size());
    std::memcpy(message.data() + label.size(), hash.data(), hash.size());
    crypto_sign_detached(signature, nullptr, message.data(), label.size() + hash.size(),
                         key.bytes.data());
}

bool Verify(const std::uint8_t* signature, std::string_view label, const Hash& hash,
            const PublicKey& key) {
    std::array<std::uint8_t, 32 + kHashBytes> message{};
    std::memcpy(message.data(), label.data(), label.size());
    std::memcpy(message.data() + label.size(), hash.data(), hash.size());
    return crypto_sign_verify_detached(signature, message.data(), label.size() + hash.size(),
                                       key.bytes.data()) == 0;
}

// The session keys: the exchange's shared keys, each bound to everything both sides signed.
void BindKeys(SessionKeys& keys, const Hash& transcript) {
    for (auto* key : {&keys.toPc, &keys.toConsole}) {
        std::array<std::uint8_t, kSessionKeyBytes> bound{};
        crypto_generichash(bound.data(), bound.size(), transcript.data(), transcript.size(),
                           key->data(), key->size());
        *key = bound;
        sodium_memzero(bound.data(), bound.size());
    }
}

// The outcome once the verdict is known: the session keys, bound to everything both sides
// signed, are kept only for a connection both sides took.
HandshakeOutcome Finished(HandshakeOutcome outcome, HandshakeResult result,
                          const Hash& transcript) {
    outcome.result = result;
    if (result == HandshakeResult::done) {
        BindKeys(outcome.keys, transcript);
    } else {
        outcome.keys = SessionKeys();
    }
    return outcome;
}

HandshakeOutcome Ended(HandshakeResult result) {
    HandshakeOutcome outcome;
    outcome.result = result;
    return outcome;
}

} // namespace

HandshakeOutcome ProveConsole(ByteStream& stream, const SecretKey& console,
                              const std::string& dialled, const KeyVerdict& acceptPc) {
    if (!StartSodium()) {
        return Ended(HandshakeResult::brokenOff);
    }
    ExchangeKeys mine;
    std::uint8_t hello[sizeof kTag + kExchangeBytes];
    std::memcpy(hello, kTag, sizeof kTag);
    std::memcpy(hello + sizeof kTag, mine.publicKey.data(), kExchangeBytes);
    std::uint8_t answer[sizeof kTag + kExchangeBytes + kPublicKeyBytes + kSignatureBytes];
    if (!stream.WriteAll(hello, sizeof hello) || !stream.ReadExact(answer, sizeof kTag)) {
        return Ended(HandshakeResult::brokenOff);
    }
    if (std::memcmp(answer, kTag, sizeof kTag) != 0) {
        return Ended(HandshakeResult::notThisProtocol);
    }
    if (!stream.ReadExact(answer + sizeof kTag, sizeof answer - sizeof kTag)) {
        return Ended(HandshakeResult::brokenOff);
    }
    const std::uint8_t* pcExchange = answer + sizeof kTag;
    HandshakeOutcome outcome;
    std::memcpy(outcome.peerKey.bytes.data(), pcExchange + kExchangeBytes, kPublicKeyBytes);
    const Hash pcTranscript = PcTranscript(mine.publicKey.data(), pcExchange, outcome.peerKey);
    if (!Verify(pcExchange + kExchangeBytes + kPublicKeyBytes, kPcLabel, pcTranscript,
                outcome.peerKey) ||
        crypto_kx_client_session_keys(outcome.keys.toConsole.data(), outcome.keys.toPc.data(),
                                      mine.publicKey.data(), mine.secretKey.data(),
                                      pcExchange) != 0) {
        return Ended(HandshakeResult::badProof);
    }
    if (!acceptPc(outcome.peerKey)) {
        return Finished(outcome, HandshakeResult::refusedKey, pcTranscript);
    }
    const PublicKey consoleKey = console.Public();
    const Hash consoleTranscript =
        ConsoleTranscript(pcTranscript, consoleKey, AddressToSign(dialled));
    std::uint8_t proof[kPublicKeyBytes + kSignatureBytes];
    std::memcpy(proof, consoleKey.bytes.data(), kPublicKeyBytes);
    Sign(proof + kPublicKeyBytes, kConsoleLabel, consoleTranscript, console);
    std::uint8_t verdict = 0;
    if (!stream.WriteAll(proof, sizeof proof) || !stream.ReadExact(&verdict, 1)) {
        return Finished(outcome, HandshakeResult::brokenOff, consoleTranscript);
    }
    return Finished(outcome,
                    verdict == kAccepted    ? HandshakeResult::done
                    : verdict == kUntrusted ? HandshakeResult::refusedByPeer
                                            : HandshakeResult::notThisProtocol,
                    consoleTranscript);
}

HandshakeOutcome AnswerConsole(ByteStream& stream, const SecretKey& pc, const std::string& local,
                               const KeyVerdict& acceptConsole) {
    if (!StartSodium()) {
        return Ended(HandshakeResult::brokenOff);
    }
    std::uint8_t hello[sizeof kTag + kExchangeBytes];
    if (!stream.ReadExact(hello, sizeof kTag)) {
        return Ended(HandshakeResult::brokenOff);
    }
    if (std::memcmp(hello, kTag, sizeof kTag) != 0) {
        return Ended(HandshakeResult::notThisProtocol);
    }
    if (!stream.ReadExact(hello + sizeof kTag, kExchangeBytes)) {
        return Ended(HandshakeResult::brokenOff);
    }
    const std::uint8_t* consoleExchange = hello + sizeof kTag;
    ExchangeKeys mine;
    HandshakeOutcome outcome;
    if (crypto_kx_server_session_keys(outcome.keys.toPc.data(), outcome.keys.toConsole.data(),
                                      mine.publicKey.data(), mine.secretKey.data(),
                                      consoleExchange) != 0) {
        return Ended(HandshakeResult::badProof);
    }
    const PublicKey pcKey = pc.Public();
    const Hash pcTranscript = PcTranscript(consoleExchange, mine.publicKey.data(), pcKey);
    std::uint8_t answer[sizeof kTag + kExchangeBytes + kPublicKeyBytes + kSignatureBytes];
    std::memcpy(answer, kTag, sizeof kTag);
    std::memcpy(answer + sizeof kTag, mine.publicKey.data(), kExchangeBytes);
    std::memcpy(answer + sizeof kTag + kExchangeBytes, pcKey.bytes.data(), kPublicKeyBytes);
    Sign(answer + sizeof kTag + kExchangeBytes + kPublicKeyBytes, kPcLabel, pcTranscript, pc);
    std::uint8_t proof[kPublicKeyBytes + kSignatureBytes];
    if (!stream.WriteAll(answer, sizeof answer) || !stream.ReadExact(proof, sizeof proof)) {
        return Ended(HandshakeResult::brokenOff);
    }
    std::memcpy(outcome.peerKey.bytes.data(), proof, kPublicKeyBytes);
    const SignedAddress reached = AddressToSign(local);
    const Hash consoleTranscript = ConsoleTranscript(pcTranscript, outcome.peerKey, reached);
    if (reached[0] == 0 ||
        !Verify(proof + kPublicKeyBytes, kConsoleLabel, consoleTranscript, outcome.peerKey)) {
        return Ended(HandshakeResult::badProof);
    }
    const bool trusted = acceptConsole(outcome.peerKey);
    const std::uint8_t verdict = trusted ? kAccepted : kUntrusted;
    return Finished(outcome,
                    !stream.WriteAll(&verdict, 1) ? HandshakeResult::brokenOff
                    : trusted                     ? HandshakeResult::done
                                                  : HandshakeResult::refusedKey,
                    consoleTranscript);
}

} // namespace keyed
