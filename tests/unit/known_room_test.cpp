// The PCs the console knows, kept beside their pinned keys: only whole lines naming the pinned
// key count, and only an agent that took this console with the pinned key teaches an address.
#include "console/known_room.h"
#include "keyed/pc_key_pins.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Names(const std::vector<KnownPc>& pcs) {
    std::vector<std::string> names;
    for (const KnownPc& pc : pcs) {
        names.push_back(pc.name + " " + HardwareAddressText(pc.adapter));
    }
    return names;
}

TEST(KnownRoom, AWholeLineNamingThePinnedKeyCountsAndOnlyTheConsolesAgentsTeachAnAddress) {
    const keyed::PublicKey a = keyed::GenerateSecretKey()->Public();
    const keyed::PublicKey b = keyed::GenerateSecretKey()->Public();
    const std::string fa = CompactFingerprint(a), mac = " 02:00:00:00:00:01 ";
    ScratchDir dir;
    const std::string pins =
        dir.Write("pc-keys", "10.0.0.1 " + FormatPublicKey(keyed::KeyRole::pc, a) + "10.0.0.2 " +
                                 FormatPublicKey(keyed::KeyRole::pc, b) + "10.0.0.9 " +
                                 FormatPublicKey(keyed::KeyRole::pc, a));
    const std::string lines[] = {
        "10.0.0.1" + mac + fa + " PC 1",          // kept
        "10.0.0.1" + mac + fa + " again",         // an address's first line counts
        "10.0.0.2" + mac + fa + " PC 2",          // not the key pinned for it
        "10.0.0.3" + mac + fa + " PC 3",          // no key pinned
        "10.0.0.9 02:00:00:00:00:0 " + fa + " x", // garbled each way from here
        "10.0.0.9" + mac + fa.substr(1) + " x",
        "10.0.0.999" + mac + fa + " x",
        "10.0.0.9" + mac + fa + " PC 9 (back row)\r", // kept: a CR LF file
    };
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    KnownRoom room(dir.Write("pc-room", text), pins);
    room.Load();
    const std::vector<std::string> kept{"PC 1 02:00:00:00:00:01",
                                        "PC 9 (back row) 02:00:00:00:00:01"};
    EXPECT_EQ(Names(room.Known("10.0.0")), kept);
    EXPECT_TRUE(room.Known("10.0").empty()) << "10.0.0.1 is not of the subnet 10.0";

    using keyed::ProofOutcome;
    room.Listed({{"10.0.0.5", "PC 5"}, {"10.0.0.1", "PC 1 renamed"}});
    const struct {
        ProofOutcome outcome;
        keyed::PublicKey key;
        std::vector<std::string> replies;
        bool learned;
    } proofs[] = {
        {ProofOutcome::accepted, b, {"mac 00:11:22:33:44:55"}, false}, // 10.0.0.5's pin is a
        {ProofOutcome::refused, a, {"mac 00:11:22:33:44:55"}, false},
        {ProofOutcome::accepted, a, {"mac none"}, false},
        {ProofOutcome::accepted, a, {"mac 00:11:22:33:44:55"}, true},
    };
    keyed::CheckPcKey(pins, "10.0.0.5", a);
    for (const auto& proof : proofs) {
        keyed::ProofResult result;
        result.outcome = proof.outcome;
        result.pcKey = proof.key;
        result.replies = proof.replies;
        room.Learned("10.0.0.5", result);
        EXPECT_EQ(room.AdapterOf("10.0.0.5").has_value(), proof.learned) << &proof - proofs;
    }
    KnownRoom again(dir.Path("pc-room"), pins); // the console started again
    again.Load();
    EXPECT_EQ(Names(again.Known("10.0.0")),
              (std::vector<std::string>{"PC 1 renamed 02:00:00:00:00:01", kept[1],
                                        "PC 5 00:11:22:33:44:55"}));
}

} // namespace
