// Which install folders the console's installer makes localIp.txt in, as the system account.
// Every well-known SID comes from the documented table, never from the code under test.
#include <gtest/gtest.h>

#include "setup_actions/firewall_policy_text.h"
#include "setup_actions/install_folder_check.h"
#include "support/well_known_sids.h"

#include <string_view>

namespace {

namespace sid = documented_sid;

constexpr const char* kStudent = "S-1-5-21-1004336348-1177238915-682003330-1001";
// A service's SID that differs from TrustedInstaller's in one number.
constexpr const char* kNearlyTrustedInstaller =
    "S-1-5-80-956008885-3418522649-1831038044-1850803264-2271478464";

struct Case {
    bool reparsePoint;
    const char* owner;
    const char* installing;
    InstallFolderVerdict verdict;
};

const Case kCases[] = {
    {false, sid::kAdministrators, sid::kLocalSystem, InstallFolderVerdict::usable},
    {false, sid::kLocalSystem, sid::kLocalSystem, InstallFolderVerdict::usable},
    // Program Files itself, and the folders Windows puts there.
    {false, sid::kTrustedInstaller, sid::kLocalSystem, InstallFolderVerdict::usable},
    // The account that makes the file (Wine's user, which the installer runs as there).
    {false, kStudent, kStudent, InstallFolderVerdict::usable},
    {false, kStudent, sid::kLocalSystem, InstallFolderVerdict::foreignOwner},
    {false, sid::kUsers, sid::kLocalSystem, InstallFolderVerdict::foreignOwner},
    {false, sid::kEveryone, sid::kLocalSystem, InstallFolderVerdict::foreignOwner},
    {false, kNearlyTrustedInstaller, sid::kLocalSystem, InstallFolderVerdict::foreignOwner},
    {false, "S-1-5-32-5440", sid::kLocalSystem, InstallFolderVerdict::foreignOwner},
    {false, "S-1-5-32-54", sid::kLocalSystem, InstallFolderVerdict::foreignOwner},
    {false, "", sid::kLocalSystem, InstallFolderVerdict::foreignOwner},
    {false, "", "", InstallFolderVerdict::foreignOwner}, // neither could be read
    {true, sid::kAdministrators, sid::kLocalSystem, InstallFolderVerdict::reparsePoint},
    {true, kStudent, sid::kLocalSystem, InstallFolderVerdict::reparsePoint},
};

TEST(InstallFolderCheckTest, OnlyARealFolderOfTheAdministratorsIsUsed) {
    for (const Case& c : kCases) {
        EXPECT_EQ(JudgeInstallFolder(c.reparsePoint, c.owner, c.installing), c.verdict)
            << "reparse point " << c.reparsePoint << ", owner '" << c.owner << "', installing '"
            << c.installing << "'";
    }
}

// Each well-known SID as the folder's owner: only Administrators, SYSTEM and TrustedInstaller
// (besides the account that makes the file) leave the folder usable.
TEST(InstallFolderCheckTest, EveryOtherWellKnownOwnerIsForeign) {
    for (const documented_sid::Named& known : documented_sid::kAll) {
        const std::string_view owner = known.sid;
        const bool trusted = owner == sid::kAdministrators || owner == sid::kLocalSystem ||
                             owner == sid::kTrustedInstaller;
        EXPECT_EQ(JudgeInstallFolder(false, owner, kStudent),
                  trusted ? InstallFolderVerdict::usable : InstallFolderVerdict::foreignOwner)
            << known.name;
    }
}

} // namespace

// netsh reports success where the firewall will not apply the rules: each state the firewall
// may answer is either silent (its rules apply) or a warning that names the ports to open.
TEST(FirewallPolicyWarning, SaysWhereTheRulesDoNotApplyAndWhatToOpen) {
    const struct {
        FirewallModifyState state;
        const char* cause; // nullptr: no warning
    } cases[] = {
        {FirewallModifyState::ok, nullptr},
        {FirewallModifyState::groupPolicyOverride, "Group Policy does not apply local"},
        {FirewallModifyState::inboundBlocked, "blocks every incoming connection"},
        {FirewallModifyState::unknown, "could not be asked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        std::optional<std::string> warning = FirewallPolicyWarning(c.state, "TCP 12341");
        ASSERT_EQ(warning.has_value(), c.cause != nullptr);
        if (warning) {
            EXPECT_NE(warning->find(c.cause), std::string::npos) << *warning;
            EXPECT_NE(warning->find("TCP 12341"), std::string::npos) << *warning;
        }
    }
}
