#include "keyed/signing_keys.h"

#include <gtest/gtest.h>

using namespace keyed;

TEST(KeyText, AKeyReadsBackAsWrittenForItsRoleOnly) {
    const SecretKey secret = *GenerateSecretKey();
    for (KeyRole role : {KeyRole::console, KeyRole::pc}) {
        const KeyRole other = role == KeyRole::console ? KeyRole::pc : KeyRole::console;
        const std::string publicText = FormatPublicKey(role, secret.Public());
        const std::string secretText = FormatSecretKey(role, secret);
        ASSERT_TRUE(ParsePublicKey(role, publicText).has_value());
        EXPECT_EQ(*ParsePublicKey(role, publicText), secret.Public());
        ASSERT_TRUE(ParseSecretKey(role, secretText).has_value());
        EXPECT_EQ(ParseSecretKey(role, secretText)->bytes, secret.bytes);
        EXPECT_FALSE(ParsePublicKey(other, publicText)) << "another role's key";
        EXPECT_FALSE(ParsePublicKey(role, secretText)) << "a secret key where a public one goes";
        EXPECT_FALSE(ParseSecretKey(role, publicText)) << "a public key where a secret one goes";
    }
}

TEST(KeyText, AnythingButOneWellFormedLineIsNoKey) {
    const SecretKey secret = *GenerateSecretKey();
    const std::string good = FormatPublicKey(KeyRole::console, secret.Public());
    const std::string line = good.substr(0, good.size() - 1);
    const std::string hex = line.substr(line.find(' ') + 1);
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {line, true},
        {line + "\n", true},
        {line + "\r\n", true},
        {"", false},
        {line + "\n\n", false},
        {line + " ", false},
        {" " + line, false},
        {line.substr(0, line.size() - 1), false},
        {line + "0", false},
        {"cluma-console-key  " + hex, false},
        {"cluma-console-key\t" + hex, false},
        {"cluma-console-key " + hex.substr(0, 62) + "zz", false},
        {"cluma-console-key " + hex.substr(0, 62) + "AB", false},
        {"CLUMA-CONSOLE-KEY " + hex, false},
        {std::string("cluma-console-key ") + std::string(64, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParsePublicKey(KeyRole::console, c.text).has_value(), c.valid);
    }
}

TEST(KeyText, ASecretKeyWhosePublicHalfWasChangedIsRefused) {
    SecretKey secret = *GenerateSecretKey();
    secret.bytes[40] ^= 0x01;
    EXPECT_FALSE(ParseSecretKey(KeyRole::pc, FormatSecretKey(KeyRole::pc, secret)));
}

TEST(KeyText, FingerprintsTellKeysApartInFourGroups) {
    const PublicKey a = GenerateSecretKey()->Public();
    const PublicKey b = GenerateSecretKey()->Public();
    EXPECT_EQ(Fingerprint(a).size(), 19u);
    EXPECT_EQ(Fingerprint(a), Fingerprint(a));
    EXPECT_NE(Fingerprint(a), Fingerprint(b));
}
