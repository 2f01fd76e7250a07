// Which console key a PC takes: the one an administrator gave, else the first that proves
// itself, kept until a reset; never a second one, and no first one that cannot be kept; a
// pinned PC keeps a first key only from its console's address.
#include "keyed/key_store.h"
#include "node/console_key_trust.h"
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
    };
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
        if (c.keptAfter) {
            std::string forgot;
            ASSERT_TRUE(ForgetFirstConsoleKey(path, forgot)) << forgot;
            EXPECT_EQ(trust.Judge(other, c.pinned, error), KeyVerdict::firstKept)
                << "after a reset";
        }
    }
}

// The administrator's key file is read at each proof: a key rolled out by policy counts at
// once, and a file that holds no key (at its default place too) lets nobody in rather than
// leaving the first console to rule; only a file missing from its default place does.
TEST(ConsoleKeyTrust, TheGivenKeyFileIsReadAgainAtEachProof) {
    const keyed::PublicKey room = keyed::GenerateSecretKey()->Public();
    const keyed::PublicKey next = keyed::GenerateSecretKey()->Public();
    const std::string roomText = keyed::FormatPublicKey(KeyRole::console, room);
    const std::string nextText = keyed::FormatPublicKey(KeyRole::console, next);
    struct Step {
        const char* file; // the key file's text; nullptr: no file
        keyed::PublicKey key;
        KeyVerdict verdict;
    };
    struct Case {
        const char* what;
        bool given; // named on the command line, or at its default place
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"a new key rolled out",
         false,
         {{roomText.c_str(), room, KeyVerdict::configured},
          {nextText.c_str(), room, KeyVerdict::otherKey},
          {nextText.c_str(), next, KeyVerdict::configured}}},
        {"garbled at the default place",
         false,
         {{"cluma-console-key 00\n", room, KeyVerdict::otherKey},
          {"", room, KeyVerdict::otherKey},
          {roomText.c_str(), room, KeyVerdict::configured}}},
        {"gone from the default place",
         false,
         {{roomText.c_str(), room, KeyVerdict::configured},
          {nullptr, next, KeyVerdict::firstKept}}},
        {"gone from the named place", true, {{nullptr, room, KeyVerdict::otherKey}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        std::filesystem::create_directories(dir.Path("folder"));
        ConsoleKeyTrust trust(std::nullopt, dir.Path("folder/trusted-console-key"));
        trust.ReadConfiguredFrom(dir.Path("console-key"), c.given);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.file == nullptr ? "(none)" : step.file);
            std::filesystem::remove(dir.Path("console-key"));
            if (step.file != nullptr) {
                dir.Write("console-key", step.file);
            }
            std::string error;
            EXPECT_EQ(trust.Judge(step.key, "10.0.0.5", error), step.verdict);
            EXPECT_EQ(trust.TrialRoom(), step.verdict == KeyVerdict::firstKept);
        }
    }
}
