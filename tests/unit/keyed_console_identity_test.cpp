#include "keyed/console_identity.h"
#include "keyed/signing_keys.h"
#include "support/scratch_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

using namespace keyed;

namespace {

enum class Installed { key, none, unreadable, notAKey };

} // namespace

// Which key the console takes: the installed one when it can read it; its user's own only when
// none is installed, never beside an installed one it cannot read (the room trusts that one).
TEST(ConsoleIdentity, TakesTheInstalledKeyOrElseOnlyWhenNoneIsInstalledItsUsersOwn) {
    const SecretKey roomKey = *GenerateSecretKey();
    struct Case {
        const char* what;
        Installed installed;
        bool hasKey;
        bool usersOwn; // the user's key file was made and used
        const char* errorSays;
    };
    const Case cases[] = {
        {"installed", Installed::key, true, false, ""},
        {"none installed", Installed::none, true, true, ""},
        {"installed, not readable", Installed::unreadable, false, false, "may not read it"},
        {"installed, not a key", Installed::notAKey, false, false, "holds no console key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        const std::string installed = scratch.Path("room/console-secret-key");
        const std::string user = scratch.Path("user/console-secret-key");
        std::filesystem::create_directories(scratch.Path("room"));
        switch (c.installed) {
        case Installed::key:
            scratch.Write("room/console-secret-key", FormatSecretKey(KeyRole::console, roomKey));
            break;
        case Installed::none:
            break;
        case Installed::unreadable: // a folder in its place: there, and no file to read
            std::filesystem::create_directories(installed);
            break;
        case Installed::notAKey:
            scratch.Write("room/console-secret-key",
                          FormatPublicKey(KeyRole::console, roomKey.Public()));
            break;
        }
        const ConsoleIdentity first = LoadConsoleIdentity(installed, user);
        EXPECT_EQ(first.key.has_value(), c.hasKey) << first.error;
        EXPECT_NE(first.error.find(c.errorSays), std::string::npos) << first.error;
        EXPECT_EQ(std::filesystem::exists(user), c.usersOwn);
        EXPECT_EQ(first.made, c.usersOwn);
        EXPECT_EQ(first.path, c.usersOwn ? user : installed);
        if (c.installed == Installed::key) {
            EXPECT_EQ(first.key->Public(), roomKey.Public());
        }
        if (c.usersOwn) {
            // The public half lies beside it for the PCs, and the next start keeps the key.
            EXPECT_EQ(scratch.Read("user/console-key"),
                      FormatPublicKey(KeyRole::console, first.key->Public()));
            const ConsoleIdentity again = LoadConsoleIdentity(installed, user);
            EXPECT_FALSE(again.made);
            EXPECT_EQ(again.key->Public(), first.key->Public());
        }
    }
}
