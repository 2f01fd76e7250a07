// The PCs the console knows, kept beside their pinned keys: only whole lines naming the pinned
// key count, and only an agent that took this console with the pinned key teaches an address.
#include "console/known_room.h"
#include "keyed/pc_key_pins.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

TEST(KnownRoom, AWholeLineNamingThePinnedKeyCountsAndOnlyTheConsolesAgentsTeachAnAddress) {
    const keyed::PublicKey a = keyed::GenerateSecretKey()->Public();
    const keyed::PublicKey b = keyed::GenerateSecretKey()->Public();
    const std::string fa = CompactFingerprint(a), mac = " 02:00:00:00:00:01 ";
    ScratchDir dir;
    const std::string pins = dir.Path("pc-keys");
    for (const auto& [address, key] :
         {std::pair{"10.0.0.1", a}, {"10.0.0.2", b}, {"10.0.0.9", a}}) {
        keyed::CheckPcKey(pins, address, key);
    }
    const std::string text = "10.0.0.1" + mac + fa + " PC 1\n" +  // kept
                             "10.0.0.1" + mac + fa + " again\n" + // an address's first line counts
                             "10.0.0.2" + mac + fa + " PC 2\n" +  // not the key pinned for it
                             "10.0.0.3" + mac + fa + " PC 3\n" +  // no key pinned
                             "10.0.0.9 02:00:00:00:00:0 " + fa + " x\n" + "10.0.0.9" + mac +
                             fa.substr(1) + " x\n" + "10.0.0.999" + mac + fa + " x\n" + "10.0.0.9" +
                             mac + fa + " PC 9\r\n"; // kept: a CR LF line
    KnownRoom room(dir.Write("pc-room", text), pins);
    room.Load();
    const auto names = [](const std::vector<KnownPc>& pcs) {
        std::string names;
        for (const KnownPc& pc : pcs) {
            names += pc.name + " " + HardwareAddressText(pc.adapter) + ", ";
        }
        return names;
    };
    EXPECT_EQ(names(room.Known("10.0.0")), "PC 1 02:00:00:00:00:01, PC 9 02:00:00:00:00:01, ");
    EXPECT_TRUE(room.Known("10.0").empty()) << "10.0.0.1 is not of the subnet 10.0";

    room.Listed({{"10.0.0.5", "PC 5"}, {"10.0.0.1", "PC 1 renamed"}});
    keyed::CheckPcKey(pins, "10.0.0.5", a);
    using keyed::ProofOutcome;
    const struct {
        ProofOutcome outcome;
        keyed::PublicKey key;
        const char* reply;
        bool learned;
    } proofs[] = {{ProofOutcome::accepted, b, "mac 00:11:22:33:44:55", false}, // pinned: a
                  {ProofOutcome::refused, a, "mac 00:11:22:33:44:55", false},
                  {ProofOutcome::accepted, a, "mac none", false},
                  {ProofOutcome::accepted, a, "mac 00:11:22:33:44:55", true}};
    for (const auto& proof : proofs) {
        keyed::ProofResult result{proof.outcome, proof.key, "ok PC 5", false, {proof.reply}};
        room.Learned("10.0.0.5", result);
        EXPECT_EQ(room.AdapterOf("10.0.0.5").has_value(), proof.learned) << &proof - proofs;
    }
    KnownRoom again(dir.Path("pc-room"), pins); // the console started again
    again.Load();
    EXPECT_EQ(names(again.Known("10.0.0")),
              "PC 1 renamed 02:00:00:00:00:01, PC 9 02:00:00:00:00:01, PC 5 00:11:22:33:44:55, ");
}
