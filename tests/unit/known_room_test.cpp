// The PCs the console knows, kept beside their pinned keys so that a PC that is off stays on the
// wall and can be woken: only whole lines whose fingerprint is the pinned key's count, and only
// an agent that took this console, with the pinned key, teaches a hardware address.
#include "console/known_room.h"
#include "keyed/pc_key_pins.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace {

using keyed::FormatPublicKey;
using keyed::KeyRole;

TEST(KnownRoom, ALineCountsWhenWholeAndNamingTheKeyPinnedForItsAddress) {
    const keyed::PublicKey a = keyed::GenerateSecretKey()->Public();
    const keyed::PublicKey b = keyed::GenerateSecretKey()->Public();
    const std::string fa = CompactFingerprint(a);
    ScratchDir dir;
    const std::string pins =
        dir.Write("pc-keys", "10.0.0.1 " + FormatPublicKey(KeyRole::pc, a) + "10.0.0.2 " +
                                 FormatPublicKey(KeyRole::pc, b) + "10.0.0.9 " +
                                 FormatPublicKey(KeyRole::pc, a));
    const struct {
        std::string line;
        const char* name; // the PC known from it, nullptr: none
    } cases[] = {
        {"10.0.0.1 AA:BB:CC:DD:EE:01 " + fa + " PC 1", "PC 1"},
        {"10.0.0.1 AA:BB:CC:DD:EE:01 " + fa + " again", nullptr}, // an address's first line counts
        {"10.0.0.2 AA:BB:CC:DD:EE:02 " + fa + " PC 2", nullptr},  // not the key pinned for it
        {"10.0.0.3 AA:BB:CC:DD:EE:03 " + fa + " PC 3", nullptr},  // no key pinned
        {"10.0.0.9 AA:BB:CC:DD:EE:0 " + fa + " PC 9", nullptr},
        {"10.0.0.9 AA:BB:CC:DD:EE:09 " + fa, nullptr},
        {"10.0.0.9 AA:BB:CC:DD:EE:09 " + fa + " " + std::string(64, 'n'), nullptr},
        {"10.0.0.9 AA:BB:CC:DD:EE:09 " + fa + " PC\x01", nullptr},
        {"10.0.0.9 AA:BB:CC:DD:EE:09 " + fa.substr(1) + " PC 9", nullptr},
        {"10.0.0.9 AA:BB:CC:DD:EE:09 " + std::string(16, 'G') + " PC 9", nullptr},
        {"10.0.0.999 AA:BB:CC:DD:EE:09 " + fa + " PC 9", nullptr},
        {"10.0.9 AA:BB:CC:DD:EE:09 " + fa + " PC 9", nullptr},
        {"", nullptr},
        {"10.0.0.9 AA:BB:CC:DD:EE:09 " + fa + " PC 9 (back row)\r", "PC 9 (back row)"},
    };
    std::string text;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        text += c.line + "\n";
        if (c.name != nullptr) {
            expected.push_back(c.name);
        }
    }
    KnownRoom room(dir.Write("pc-room", text), pins);
    room.Load();
    std::vector<std::string> names;
    for (const KnownPc& pc : room.Known("10.0.0")) {
        names.push_back(pc.name);
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(room.AdapterOf("10.0.0.1"), ParseHardwareAddress("AA:BB:CC:DD:EE:01"));
    EXPECT_TRUE(room.Known("10.0.1").empty()) << "another subnet's PCs";
    EXPECT_TRUE(room.Known("10.0").empty());
}

TEST(KnownRoom, OnlyAnAgentThatTookTheConsoleWithThePinnedKeyTeachesItsHardwareAddress) {
    const keyed::PublicKey a = keyed::GenerateSecretKey()->Public();
    const keyed::PublicKey b = keyed::GenerateSecretKey()->Public();
    ScratchDir dir;
    const std::string pins = dir.Write("pc-keys", "10.0.0.5 " + FormatPublicKey(KeyRole::pc, a));
    const std::string path = dir.Path("pc-room");
    KnownRoom room(path, pins);
    room.Listed({{"10.0.0.5", "PC 5"}, {"10.0.0.6", "PC 6"}});
    using keyed::ProofOutcome;
    const struct {
        const char* address;
        ProofOutcome outcome;
        keyed::PublicKey key;
        std::vector<std::string> replies;
        std::optional<std::string> adapter; // known after it
    } cases[] = {
        {"10.0.0.5", ProofOutcome::accepted, b, {"mac 00:11:22:33:44:55"}, std::nullopt},
        {"10.0.0.5", ProofOutcome::refused, a, {"mac 00:11:22:33:44:55"}, std::nullopt},
        {"10.0.0.5", ProofOutcome::accepted, a, {"mac none"}, std::nullopt},
        {"10.0.0.5", ProofOutcome::accepted, a, {"mac 00:11:22:33:44"}, std::nullopt},
        {"10.0.0.5", ProofOutcome::accepted, a, {"ok"}, std::nullopt},
        {"10.0.0.5", ProofOutcome::accepted, a, {}, std::nullopt},
        {"10.0.0.5", ProofOutcome::accepted, a, {"mac 00:11:22:33:44:55"}, "00:11:22:33:44:55"},
        {"10.0.0.6", ProofOutcome::accepted, b, {"mac 00:11:22:33:44:66"}, "00:11:22:33:44:66"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        keyed::ProofResult result;
        result.outcome = c.outcome;
        result.pcKey = c.key;
        result.replies = c.replies;
        room.Learned(c.address, result);
        const auto adapter = room.AdapterOf(c.address);
        EXPECT_EQ(adapter ? std::optional(HardwareAddressText(*adapter)) : std::nullopt, c.adapter);
    }
    EXPECT_EQ(keyed::PinnedPcKey(pins, "10.0.0.6"), b) << "a first key is pinned as it teaches";
    room.Listed({{"10.0.0.5", "PC 5 renamed"}});
    KnownRoom again(path, pins); // the console started again
    again.Load();
    const std::vector<KnownPc> known = again.Known("10.0.0");
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(known[0].name, "PC 5 renamed");
    EXPECT_EQ(known[1].name, "PC 6");
}

} // namespace
