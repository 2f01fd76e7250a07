// The keys the console keeps for the room's PCs: each address's own line, never another's that
// it begins (127.0.0.1 is not 127.0.0.12), and a new key only when the presenter accepts it.
#include "keyed/pc_key_pins.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

using namespace keyed;

TEST(PcKeyPins, EachAddressIsJudgedByItsOwnLineAndAnAcceptedKeyReplacesOnlyIt) {
    const PublicKey a = GenerateSecretKey()->Public(), b = GenerateSecretKey()->Public();
    ScratchDir dir;
    const std::string path = dir.Write("pc-keys", "127.0.0.12 " + FormatPublicKey(KeyRole::pc, b) +
                                                      "127.0.0.5 cluma-pc-key zz\n");
    const struct {
        bool accept; // the presenter accepts key for address, before it is judged
        const char* address;
        PublicKey key;
        PinVerdict verdict;
    } steps[] = {{false, "127.0.0.1", a, PinVerdict::firstSeen},
                 {false, "127.0.0.12", b, PinVerdict::known},
                 {false, "127.0.0.12", a, PinVerdict::changed},
                 {false, "127.0.0.5", a, PinVerdict::changed}, // a garbled line matches no key
                 {true, "127.0.0.12", a, PinVerdict::known},
                 {false, "127.0.0.1", a, PinVerdict::known}, // the other PC's pin stays
                 {false, "127.0.0.12", b, PinVerdict::changed},
                 {true, "127.0.0.7", b, PinVerdict::known}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.accept ? "accepted " : "") + step.address);
        std::string error;
        EXPECT_TRUE(!step.accept || ReplacePcKey(path, step.address, step.key, error)) << error;
        EXPECT_EQ(CheckPcKey(path, step.address, step.key), step.verdict);
    }
    EXPECT_EQ(PinnedPcKey(path, "127.0.0.12"), a);
}
