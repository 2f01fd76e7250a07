/*
 * Converts Ed25519 keys from libsodium to and from one-line texts of the form "word hex\n", where
 * the word names the role and whether the key is secret. It also makes short fingerprints for
 * people to compare. A secret key is libsodium's 64-byte form: the seed, then the public key.
 * ParseSecretKey checks that the two halves agree by remaking the pair from the seed.
 */
#include "keyed/signing_keys.h"

#include "keyed/sodium_start.h"

#include <sodium.h>

#include <cstring>

namespace keyed {

namespace {

constexpr std::string_view kConsolePublic = "cluma-console-key";
constexpr std::string_view kConsoleSecret = "cluma-console-secret-key";
constexpr std::string_view kPcPublic = "cluma-pc-key";
constexpr std::string_view kPcSecret = "cluma-pc-secret-key";

std::string_view Word(KeyRole role, bool secret) {
    if (role == KeyRole::console) {
        return secret ? kConsoleSecret : kConsolePublic;
    }
    return secret ? kPcSecret : kPcPublic;
}

template <std::size_t N>
std::string Format(std::string_view word, const std::array<std::uint8_t, N>& bytes) {
    // sodium_bin2hex writes 2N digits plus a terminating NUL, so the buffer holds 2N+1 characters
    // and the NUL is popped after; N = 32 gives 64 digits.
    std::string hex(2 * N + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), N);
    hex.pop_back();
    // The trailing newline makes each text a complete line, which the pins file relies on when it
    // appends.
    return std::string(word) + " " + hex + "\n";
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1; // upper case is not what Format writes, and a key has one spelling
}

template <std::size_t N>
bool Parse(std::string_view word, std::string_view text, std::array<std::uint8_t, N>& bytes) {
    // At most one line end is accepted, either "\r\n" or "\n". Anything else after the digits
    // fails the length test below.
    if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") {
        text.remove_suffix(2);
    } else if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    // The length must be exact; for example, "cluma-pc-key" needs 12 + 1 + 64 = 77 characters.
    // This test also keeps the hex indexing below in range, and it rejects a text of the other
    // kind, since public and secret texts differ in word and in digit count.
    if (text.size() != word.size() + 1 + 2 * N || text.substr(0, word.size()) != word ||
        text[word.size()] != ' ') {
        return false;
    }
    text.remove_prefix(word.size() + 1);
    for (std::size_t i = 0; i < N; ++i) {
        int high = HexValue(text[2 * i]);
        int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // Two digits make one byte; for example, "3f" gives 3 * 16 + 15 = 63.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

} // namespace

SecretKey::~SecretKey() {
    sodium_memzero(bytes.data(), bytes.size());
}

PublicKey SecretKey::Public() const {
    PublicKey key;
    std::memcpy(key.bytes.data(), bytes.data() + 32, kPublicKeyBytes);
    return key;
}

std::optional<SecretKey> GenerateSecretKey() {
    if (!StartSodium()) {
        return std::nullopt;
    }
    SecretKey secret;
    PublicKey ignored;
    // crypto_sign_keypair also stores the public half in the last 32 bytes of the secret key, so
    // the separate output is not needed.
    crypto_sign_keypair(ignored.bytes.data(), secret.bytes.data());
    return secret;
}

std::string FormatPublicKey(KeyRole role, const PublicKey& key) {
    return Format(Word(role, false), key.bytes);
}

std::string FormatSecretKey(KeyRole role, const SecretKey& key) {
    return Format(Word(role, true), key.bytes);
}

std::optional<PublicKey> ParsePublicKey(KeyRole role, std::string_view text) {
    PublicKey key;
    if (!Parse(Word(role, false), text, key.bytes)) {
        return std::nullopt;
    }
    return key;
}

std::optional<SecretKey> ParseSecretKey(KeyRole role, std::string_view text) {
    SecretKey key;
    if (!Parse(Word(role, true), text, key.bytes) || !StartSodium()) {
        return std::nullopt;
    }
    // The public half must be the one the seed makes: a file with a changed public half would
    // otherwise sign with one key and announce another.
    std::array<std::uint8_t, crypto_sign_SEEDBYTES> seed{};
    // The seed is the secret key's first 32 bytes. Remaking the pair from it gives the public key
    // the seed truly yields.
    crypto_sign_ed25519_sk_to_seed(seed.data(), key.bytes.data());
    PublicKey made;
    SecretKey remade;
    crypto_sign_seed_keypair(made.bytes.data(), remade.bytes.data(), seed.data());
    // The seed copy is wiped here; remade is wiped by SecretKey's destructor.
    sodium_memzero(seed.data(), seed.size());
    if (!(made == key.Public())) {
        return std::nullopt;
    }
    return key;
}

std::string Fingerprint(const PublicKey& key) {
    // crypto_generichash is BLAKE2b; BYTES_MIN gives a 16-byte hash, of which only the first 8
    // bytes are shown.
    std::array<std::uint8_t, crypto_generichash_BYTES_MIN> hash{};
    StartSodium();
    crypto_generichash(hash.data(), hash.size(), key.bytes.data(), key.bytes.size(), nullptr, 0);
    std::string text;
    char hex[3];
    for (std::size_t i = 0; i < 8; ++i) {
        // A space goes before bytes 2, 4 and 6, giving four groups of four hex digits.
        if (i > 0 && i % 2 == 0) {
            text += ' ';
        }
        // The buffer holds two hex digits and sodium_bin2hex's NUL.
        sodium_bin2hex(hex, sizeof hex, &hash[i], 1);
        text += hex;
    }
    return text;
}

} // namespace keyed
