// Which console key a PC takes: the one an administrator gave (its file read at each proof),
// else the first that proves itself, kept until a reset; never a second one, and no first one
// that cannot be kept; a pinned PC keeps a first key only from its console's address.
#include "keyed/key_store.h"
#include "node/console_key_trust.h"
#include "node/console_state.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using keyed::KeyRole;

TEST(ConsoleKeyTrust, TheGivenKeyOrTheFirstKeptIsTheOnlyOneTaken) {
    const keyed::PublicKey room = keyed::GenerateSecretKey()->Public();
    const keyed::PublicKey other = keyed::GenerateSecretKey()->Public();
    struct Judged {
        keyed::PublicKey key;
        KeyVerdict verdict;
        const char* peer = "10.0.0.5"; // where it was proven from
    };
    struct Case {
        const char* what;
        std::optional<keyed::PublicKey> given;
        std::function<void(const std::string& path)> before; // what is at the first key's path
        std::vector<Judged> judged;
        bool keptAfter;          // whether a first key is kept at the end
        const char* pinned = ""; // the console's pinned address
        // The administrator's key file at its default place, read at each proof, not at start.
        const char* keyFile = nullptr;
    };
    const std::string otherFile = keyed::FormatPublicKey(KeyRole::console, other);
    const Case cases[] = {
        {"a given key",
         room,
         [](const std::string&) {},
         {{other, KeyVerdict::otherKey}, {room, KeyVerdict::configured}},
         false},
        {"no key given: the first",
         std::nullopt,
         [](const std::string&) {},
         {{room, KeyVerdict::firstKept},
          {room, KeyVerdict::remembered},
          {other, KeyVerdict::otherKey}},
         true},
        {"a kept file that holds no key trusts nobody",
         std::nullopt,
         [](const std::string& path) { std::ofstream(path) << "garbled\n"; },
         {{room, KeyVerdict::otherKey}},
         false},
        {"a first key that cannot be kept is not taken",
         std::nullopt,
         [](const std::string& path) {
             std::ofstream(std::filesystem::path(path).parent_path()) << "a file, not a folder";
         },
         {{room, KeyVerdict::cannotKeep}, {room, KeyVerdict::cannotKeep}},
         false},
        {"pinned: a first key only from the console's address",
         std::nullopt,
         [](const std::string&) {},
         {{room, KeyVerdict::notPinned},
          {room, KeyVerdict::notPinned, ""},
          {other, KeyVerdict::firstKept, "10.0.0.1"},
          {other, KeyVerdict::remembered},
          {room, KeyVerdict::otherKey, "10.0.0.1"}},
         true,
         "10.0.0.1"},
        {"the key file replaced since the start",
         room,
         [](const std::string&) {},
         {{room, KeyVerdict::otherKey}, {other, KeyVerdict::configured}},
         false,
         "",
         otherFile.c_str()},
        {"a garbled key file at its default place trusts nobody",
         std::nullopt,
         [](const std::string&) {},
         {{room, KeyVerdict::otherKey}},
         false,
         "",
         "cluma-console-key 00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string path = dir.Path("folder/trusted-console-key");
        std::filesystem::create_directories(dir.Path("folder"));
        if (std::string(c.what).find("cannot be kept") != std::string::npos) {
            std::filesystem::remove(dir.Path("folder"));
        }
        c.before(path);
        ConsoleKeyTrust trust(c.given, path, ConsoleKeyTrust::FirstKey::keep, c.pinned);
        EXPECT_EQ(trust.TrialRoom(), !c.given && std::string(c.pinned).empty());
        if (c.keyFile != nullptr) {
            trust.ReadConfiguredFrom(dir.Write("console-key", c.keyFile), false);
        }
        for (const auto& [key, verdict, peer] : c.judged) {
            std::string error;
            EXPECT_EQ(trust.Judge(key, peer, error), verdict);
            if (verdict == KeyVerdict::cannotKeep) {
                EXPECT_FALSE(error.empty()) << "the log says why";
            }
        }
        bool missing = false;
        std::string error;
        EXPECT_EQ(keyed::ReadPublicKeyFile(KeyRole::console, path, missing, error).has_value(),
                  c.keptAfter);
        if (c.keptAfter) { // trust-reset: the console goes, this PC's own key stays
            dir.Write("folder/pc-key", "this PC's key");
            dir.Write("folder/state", FormatConsoleState({"10.0.0.1", "10.0.0.2"}));
            std::string forgot;
            ASSERT_TRUE(ForgetConsole(dir.Path("folder/state"), forgot)) << forgot;
            EXPECT_EQ(dir.Read("folder/pc-key"), "this PC's key");
            EXPECT_FALSE(ReadConsoleState(dir.Path("folder/state")).has_value());
            EXPECT_EQ(trust.Judge(other, c.pinned, error), KeyVerdict::firstKept)
                << "after a reset";
        }
    }
}
