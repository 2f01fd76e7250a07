// The keys the console keeps for the room's PCs: each address's own line, never another's that
// it begins (127.0.0.1 is not 127.0.0.12), and a new key only when the presenter accepts it.
#include "keyed/pc_key_pins.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

using namespace keyed;

TEST(PcKeyPins, EachAddressIsJudgedByItsOwnLineAndAnAcceptedKeyReplacesOnlyIt) {
    const PublicKey a = GenerateSecretKey()->Public(), b = GenerateSecretKey()->Public();
    const std::string longer = "127.0.0.12 " + FormatPublicKey(KeyRole::pc, b);
    enum class Step { check, accept };
    struct Case {
        const char* what;
        std::string before; // the file's text
        Step step;
        const char* address;
        PublicKey key;
        PinVerdict verdict; // of a check
    };
    const Case cases[] = {
        {"first seen", "", Step::check, "127.0.0.1", a, PinVerdict::firstSeen},
        {"a longer address's pin is not this one's", longer, Step::check, "127.0.0.1", a,
         PinVerdict::firstSeen},
        {"a shorter address's pin is not this one's", "127.0.0.1 " + FormatPublicKey(KeyRole::pc, b),
         Step::check, "127.0.0.12", a, PinVerdict::firstSeen},
        {"known", longer, Step::check, "127.0.0.12", b, PinVerdict::known},
        {"changed", longer, Step::check, "127.0.0.12", a, PinVerdict::changed},
        {"a garbled pin matches no key", "127.0.0.12 cluma-pc-key zz\n", Step::check,
         "127.0.0.12", a, PinVerdict::changed},
        {"accepted", "127.0.0.1 " + FormatPublicKey(KeyRole::pc, a) + longer, Step::accept,
         "127.0.0.12", a, PinVerdict::known},
        {"accepted without a pin", longer, Step::accept, "127.0.0.1", b, PinVerdict::known},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.Write("pc-keys", c.before);
        if (c.step == Step::check) {
            EXPECT_EQ(CheckPcKey(path, c.address, c.key), c.verdict);
            const PinVerdict again = c.verdict == PinVerdict::changed ? c.verdict : PinVerdict::known;
            EXPECT_EQ(CheckPcKey(path, c.address, c.key), again) << "kept as it was judged";
        } else {
            const std::optional<PublicKey> others = PinnedPcKey(path, "127.0.0.1");
            std::string error;
            ASSERT_TRUE(ReplacePcKey(path, c.address, c.key, error)) << error;
            EXPECT_EQ(PinnedPcKey(path, c.address), c.key);
            EXPECT_EQ(CheckPcKey(path, c.address, c.key), c.verdict);
            if (std::string(c.address) != "127.0.0.1") {
                EXPECT_EQ(PinnedPcKey(path, "127.0.0.1"), others) << "the other PC's pin stays";
            } else {
                EXPECT_EQ(PinnedPcKey(path, "127.0.0.12"), b) << "the other PC's pin stays";
            }
        }
    }
}
