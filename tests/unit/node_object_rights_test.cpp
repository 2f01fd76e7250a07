// Who besides administrators may change the service's program or its folder, from the owner
// and permissions as Windows reports them. Every well-known SID comes from the documented
// table, never from the constants of the code under test.
#include "node/object_rights.h"

#include "support/well_known_sids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace bits = access_bits;
namespace sid = documented_sid;
using Why = Outsider::Why;

constexpr const char* kStudent = "S-1-5-21-1-2-3-1001";
constexpr const char* kTeacher = "S-1-5-21-1-2-3-500"; // the administrator who installs
// A service's SID that differs from TrustedInstaller's in one number.
constexpr const char* kNearlyTrustedInstaller =
    "S-1-5-80-956008885-3418522649-1831038044-1850803264-2271478464";
// Access masks as Windows stores them: icacls's F, M and RX, and GR,GE in an inherited entry.
constexpr std::uint32_t kFull = 0x1f01ff;
constexpr std::uint32_t kModify = 0x1301bf;
constexpr std::uint32_t kReadExecute = 0x1200a9;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericReadExecute = 0xa0000000;

// The only trustees that may change a service's program besides the installer.
constexpr const char* kTrusted[] = {sid::kAdministrators, sid::kLocalSystem,
                                    sid::kTrustedInstaller};

bool IsTrusted(std::string_view trustee) {
    return std::find(std::begin(kTrusted), std::end(kTrusted), trustee) != std::end(kTrusted);
}

AccessEntry Allow(std::string trustee, std::uint32_t mask, bool inheritOnly = false) {
    return {true, inheritOnly, mask, std::move(trustee)};
}

// C:\Program Files itself as Windows sets it up (owned by TrustedInstaller): TrustedInstaller
// has full control; SYSTEM and Administrators may modify it and have full control of what is
// made inside; Users and app packages read and run; a maker has full control of what it makes.
std::vector<AccessEntry> ProgramFilesItself() {
    return {Allow(sid::kTrustedInstaller, kFull),
            Allow(sid::kTrustedInstaller, kGenericAll, true),
            Allow(sid::kLocalSystem, kModify),
            Allow(sid::kLocalSystem, kGenericAll, true),
            Allow(sid::kAdministrators, kModify),
            Allow(sid::kAdministrators, kGenericAll, true),
            Allow(sid::kUsers, kReadExecute),
            Allow(sid::kUsers, kGenericReadExecute, true),
            Allow(sid::kCreatorOwner, kGenericAll, true),
            Allow(sid::kAllApplicationPackages, kReadExecute),
            Allow(sid::kAllApplicationPackages, kGenericReadExecute, true),
            Allow(sid::kAllRestrictedApplicationPackages, kReadExecute),
            Allow(sid::kAllRestrictedApplicationPackages, kGenericReadExecute, true)};
}

// A folder an installer makes under Program Files, with what it inherits from it.
std::vector<AccessEntry> UnderProgramFiles() {
    return {Allow(sid::kTrustedInstaller, kFull),
            Allow(sid::kTrustedInstaller, kGenericAll, true),
            Allow(sid::kLocalSystem, kFull),
            Allow(sid::kLocalSystem, kGenericAll, true),
            Allow(sid::kAdministrators, kFull),
            Allow(sid::kAdministrators, kGenericAll, true),
            Allow(sid::kUsers, kReadExecute),
            Allow(sid::kUsers, kGenericReadExecute, true),
            Allow(sid::kCreatorOwner, kGenericAll, true),
            Allow(sid::kAllApplicationPackages, kReadExecute),
            Allow(sid::kAllApplicationPackages, kGenericReadExecute, true)};
}

// The program in that folder: files inherit only the entries meant for files.
std::vector<AccessEntry> ProgramUnderProgramFiles() {
    return {Allow(sid::kLocalSystem, kFull), Allow(sid::kAdministrators, kFull),
            Allow(sid::kUsers, kReadExecute), Allow(sid::kAllApplicationPackages, kReadExecute)};
}

std::vector<AccessEntry> With(std::vector<AccessEntry> entries, AccessEntry extra) {
    entries.push_back(std::move(extra));
    return entries;
}

struct Case {
    const char* what;
    ObjectRights rights;
    const char* installer;
    bool outsider;
    Why why;
    std::string trustee;
};

TEST(ObjectRights, OnlyAdministratorsTheSystemAndTheInstallerMayChangeTheProgram) {
    const std::string admins = sid::kAdministrators;
    const Case cases[] = {
        {"Program Files itself",
         {sid::kTrustedInstaller, true, ProgramFilesItself()},
         "",
         false,
         {},
         ""},
        {"a folder made under Program Files",
         {admins, true, UnderProgramFiles()},
         "",
         false,
         {},
         ""},
        {"the program in it", {admins, true, ProgramUnderProgramFiles()}, "", false, {}, ""},
        {"a folder of Windows' own under Program Files",
         {sid::kTrustedInstaller, true, UnderProgramFiles()},
         "",
         false,
         {},
         ""},
        {"owned by the system", {sid::kLocalSystem, true, UnderProgramFiles()}, "", false, {}, ""},
        {"the installer's own folder",
         {kTeacher, true, {Allow(kTeacher, kFull), Allow(admins, kFull)}},
         kTeacher,
         false,
         {},
         ""},
        {"a student's own folder",
         {kStudent, true, UnderProgramFiles()},
         kTeacher,
         true,
         Why::owns,
         kStudent},
        {"owned by a service that is not TrustedInstaller",
         {kNearlyTrustedInstaller, true, UnderProgramFiles()},
         "",
         true,
         Why::owns,
         kNearlyTrustedInstaller},
        {"changeable by a service that is not TrustedInstaller",
         {admins, true, With(UnderProgramFiles(), Allow(kNearlyTrustedInstaller, kFull))},
         "",
         true,
         Why::mayWrite,
         kNearlyTrustedInstaller},
        {"owner unreadable", {"", true, UnderProgramFiles()}, "", true, Why::owns, ""},
        {"a folder beside C:\\ Windows",
         {admins, true, With(UnderProgramFiles(), Allow(sid::kAuthenticatedUsers, kModify))},
         "",
         true,
         Why::mayWrite,
         sid::kAuthenticatedUsers},
        {"no DACL", {admins, false, {}}, "", true, Why::noDacl, sid::kEveryone},
        {"users refused writing",
         {admins, true, With(UnderProgramFiles(), {false, false, kFull, sid::kUsers})},
         "",
         false,
         {},
         ""},
        {"users may set attributes only",
         {admins, true, With(UnderProgramFiles(), Allow(sid::kUsers, 0x100 | 0x10))},
         "",
         false,
         {},
         ""},
        {"users write into what is made inside",
         {admins, true, With(UnderProgramFiles(), Allow(sid::kUsers, bits::kGenericWrite, true))},
         "",
         true,
         Why::mayWrite,
         sid::kUsers},
        {"creator owner on the folder itself",
         {admins, true, With(UnderProgramFiles(), Allow(sid::kCreatorOwner, kModify))},
         "",
         true,
         Why::mayWrite,
         sid::kCreatorOwner},
        {"an unreadable trustee",
         {admins, true, With(UnderProgramFiles(), Allow("", kModify))},
         "",
         true,
         Why::mayWrite,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<Outsider> found = FindOutsiderWhoCanChange(c.rights, c.installer);
        ASSERT_EQ(found.has_value(), c.outsider);
        if (found) {
            EXPECT_EQ(found->why, c.why);
            EXPECT_EQ(found->trustee, c.trustee);
        }
    }
}

// Each well-known SID, as the owner and as a trustee that may change the folder or what is
// made in it: only Administrators, SYSTEM and TrustedInstaller are let be, and CREATOR OWNER
// only where it lends its rights to the maker of what is inside.
TEST(ObjectRights, EveryOtherWellKnownSidIsAnOutsider) {
    for (const documented_sid::Named& known : documented_sid::kAll) {
        SCOPED_TRACE(known.name);
        const bool trusted = IsTrusted(known.sid);

        std::optional<Outsider> owner =
            FindOutsiderWhoCanChange({known.sid, true, UnderProgramFiles()}, "");
        ASSERT_EQ(owner.has_value(), !trusted);
        if (owner) {
            EXPECT_EQ(owner->why, Why::owns);
            EXPECT_EQ(owner->trustee, known.sid);
        }

        for (bool inheritOnly : {false, true}) {
            SCOPED_TRACE(inheritOnly ? "on what is made inside" : "on the folder");
            const bool lent = inheritOnly && std::string_view(known.sid) == sid::kCreatorOwner;
            std::optional<Outsider> writer = FindOutsiderWhoCanChange(
                {sid::kAdministrators, true,
                 With(UnderProgramFiles(), Allow(known.sid, kModify, inheritOnly))},
                "");
            ASSERT_EQ(writer.has_value(), !trusted && !lent);
            if (writer) {
                EXPECT_EQ(writer->why, Why::mayWrite);
                EXPECT_EQ(writer->trustee, known.sid);
            }
        }
    }
}

TEST(ObjectRights, EachRightThatChangesAFileOrAFolderCounts) {
    const std::uint32_t changes[] = {bits::kWriteData,  bits::kAppendData,  bits::kDeleteChild,
                                     bits::kDelete,     bits::kWriteDac,    bits::kWriteOwner,
                                     bits::kGenericAll, bits::kGenericWrite};
    for (std::uint32_t mask : changes) {
        SCOPED_TRACE(mask);
        ObjectRights rights{sid::kAdministrators, true,
                            With(UnderProgramFiles(), Allow(sid::kUsers, kReadExecute | mask))};
        std::optional<Outsider> found = FindOutsiderWhoCanChange(rights, "");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->trustee, sid::kUsers);
    }
}

} // namespace
