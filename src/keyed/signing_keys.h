// The keys that prove who is who in the room: an Ed25519 key pair for the console (its secret
// half only on the presenter's PC) and one for each PC (read by SYSTEM or root alone). Keys
// travel and rest as one line of text: a word that says whose key it is, then the key in hex.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keyed {

inline constexpr std::size_t kPublicKeyBytes = 32;
inline constexpr std::size_t kSecretKeyBytes = 64;

struct PublicKey {
    std::array<std::uint8_t, kPublicKeyBytes> bytes{};
    bool operator==(const PublicKey&) const = default;
};

// The secret half; wiped from memory when it goes.
class SecretKey {
public:
    SecretKey() = default;
    ~SecretKey();
    SecretKey(const SecretKey& other) = default;
    SecretKey& operator=(const SecretKey& other) = default;

    std::array<std::uint8_t, kSecretKeyBytes> bytes{};
    // The public half, which an Ed25519 secret key carries in its last 32 bytes.
    PublicKey Public() const;
};

// Whose key a text holds: the word that starts its line.
enum class KeyRole { console, pc };

// A fresh key pair from the system's random source; nullopt when the crypto library cannot
// start.
std::optional<SecretKey> GenerateSecretKey();

// "cluma-console-key <64 hex digits>" and the like; the secret texts say "secret".
std::string FormatPublicKey(KeyRole role, const PublicKey& key);
std::string FormatSecretKey(KeyRole role, const SecretKey& key);

// The key a text holds, given its role: one line, an optional line end, nothing else. A text of
// the other role, of a public key where a secret one is asked for, or with any byte wrong is
// nullopt. A secret key whose public half does not belong to it is refused too.
std::optional<PublicKey> ParsePublicKey(KeyRole role, std::string_view text);
std::optional<SecretKey> ParseSecretKey(KeyRole role, std::string_view text);

// A short text for people to compare keys by ("3f2a 91c0 5be7 0d14"): the first 8 bytes of the
// key's hash, in four groups.
std::string Fingerprint(const PublicKey& key);

} // namespace keyed
