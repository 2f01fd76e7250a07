// Windows' well-known SIDs, typed from Microsoft's documentation of well-known security
// identifiers, for the tests of code that judges owners and permissions. A test takes every
// SID from here and never from the constants of the code it tests: expected rights built from
// the code's own constant agree with it even when the constant is wrong.
#pragma once

namespace documented_sid {

// Universal SIDs.
inline constexpr const char* kNobody = "S-1-0-0";
inline constexpr const char* kEveryone = "S-1-1-0";
inline constexpr const char* kLocal = "S-1-2-0";
inline constexpr const char* kConsoleLogon = "S-1-2-1";
inline constexpr const char* kCreatorOwner = "S-1-3-0"; // replaced by the maker on inheritance
inline constexpr const char* kCreatorGroup = "S-1-3-1";
inline constexpr const char* kOwnerRights = "S-1-3-4"; // the current owner, whoever that is

// NT AUTHORITY.
inline constexpr const char* kDialup = "S-1-5-1";
inline constexpr const char* kNetwork = "S-1-5-2";
inline constexpr const char* kBatch = "S-1-5-3";
inline constexpr const char* kInteractive = "S-1-5-4";
inline constexpr const char* kService = "S-1-5-6";
inline constexpr const char* kAnonymous = "S-1-5-7";
inline constexpr const char* kPrincipalSelf = "S-1-5-10";
inline constexpr const char* kAuthenticatedUsers = "S-1-5-11";
inline constexpr const char* kRestrictedCode = "S-1-5-12";
inline constexpr const char* kTerminalServerUser = "S-1-5-13";
inline constexpr const char* kRemoteInteractiveLogon = "S-1-5-14";
inline constexpr const char* kThisOrganization = "S-1-5-15";
inline constexpr const char* kIusr = "S-1-5-17";
inline constexpr const char* kLocalSystem = "S-1-5-18";
inline constexpr const char* kLocalService = "S-1-5-19";
inline constexpr const char* kNetworkService = "S-1-5-20";
inline constexpr const char* kWriteRestrictedCode = "S-1-5-33";
inline constexpr const char* kLocalAccount = "S-1-5-113";
inline constexpr const char* kLocalAdministratorAccount = "S-1-5-114";
inline constexpr const char* kAllServices = "S-1-5-80-0";
inline constexpr const char* kTrustedInstaller =
    "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// BUILTIN.
inline constexpr const char* kAdministrators = "S-1-5-32-544";
inline constexpr const char* kUsers = "S-1-5-32-545";
inline constexpr const char* kGuests = "S-1-5-32-546";
inline constexpr const char* kPowerUsers = "S-1-5-32-547";
inline constexpr const char* kAccountOperators = "S-1-5-32-548";
inline constexpr const char* kServerOperators = "S-1-5-32-549";
inline constexpr const char* kPrintOperators = "S-1-5-32-550";
inline constexpr const char* kBackupOperators = "S-1-5-32-551";
inline constexpr const char* kReplicator = "S-1-5-32-552";
inline constexpr const char* kRemoteDesktopUsers = "S-1-5-32-555";
inline constexpr const char* kNetworkConfigurationOperators = "S-1-5-32-556";
inline constexpr const char* kPerformanceMonitorUsers = "S-1-5-32-558";
inline constexpr const char* kPerformanceLogUsers = "S-1-5-32-559";
inline constexpr const char* kDistributedComUsers = "S-1-5-32-562";
inline constexpr const char* kIisIusrs = "S-1-5-32-568";
inline constexpr const char* kCryptographicOperators = "S-1-5-32-569";
inline constexpr const char* kEventLogReaders = "S-1-5-32-573";
inline constexpr const char* kRemoteManagementUsers = "S-1-5-32-580";

// APPLICATION PACKAGE AUTHORITY.
inline constexpr const char* kAllApplicationPackages = "S-1-15-2-1";
inline constexpr const char* kAllRestrictedApplicationPackages = "S-1-15-2-2";

// Mandatory labels.
inline constexpr const char* kLowLabel = "S-1-16-4096";
inline constexpr const char* kMediumLabel = "S-1-16-8192";
inline constexpr const char* kHighLabel = "S-1-16-12288";
inline constexpr const char* kSystemLabel = "S-1-16-16384";

struct Named {
    const char* name;
    const char* sid;
};

// Every SID above with its name, for tests that go through all of them.
inline constexpr Named kAll[] = {
    {"Nobody", kNobody},
    {"Everyone", kEveryone},
    {"LOCAL", kLocal},
    {"CONSOLE LOGON", kConsoleLogon},
    {"CREATOR OWNER", kCreatorOwner},
    {"CREATOR GROUP", kCreatorGroup},
    {"OWNER RIGHTS", kOwnerRights},
    {"DIALUP", kDialup},
    {"NETWORK", kNetwork},
    {"BATCH", kBatch},
    {"INTERACTIVE", kInteractive},
    {"SERVICE", kService},
    {"ANONYMOUS LOGON", kAnonymous},
    {"SELF", kPrincipalSelf},
    {"Authenticated Users", kAuthenticatedUsers},
    {"RESTRICTED", kRestrictedCode},
    {"TERMINAL SERVER USER", kTerminalServerUser},
    {"REMOTE INTERACTIVE LOGON", kRemoteInteractiveLogon},
    {"This Organization", kThisOrganization},
    {"IUSR", kIusr},
    {"SYSTEM", kLocalSystem},
    {"LOCAL SERVICE", kLocalService},
    {"NETWORK SERVICE", kNetworkService},
    {"WRITE RESTRICTED", kWriteRestrictedCode},
    {"Local account", kLocalAccount},
    {"Local account and member of Administrators group", kLocalAdministratorAccount},
    {"ALL SERVICES", kAllServices},
    {"TrustedInstaller", kTrustedInstaller},
    {"Administrators", kAdministrators},
    {"Users", kUsers},
    {"Guests", kGuests},
    {"Power Users", kPowerUsers},
    {"Account Operators", kAccountOperators},
    {"Server Operators", kServerOperators},
    {"Print Operators", kPrintOperators},
    {"Backup Operators", kBackupOperators},
    {"Replicator", kReplicator},
    {"Remote Desktop Users", kRemoteDesktopUsers},
    {"Network Configuration Operators", kNetworkConfigurationOperators},
    {"Performance Monitor Users", kPerformanceMonitorUsers},
    {"Performance Log Users", kPerformanceLogUsers},
    {"Distributed COM Users", kDistributedComUsers},
    {"IIS_IUSRS", kIisIusrs},
    {"Cryptographic Operators", kCryptographicOperators},
    {"Event Log Readers", kEventLogReaders},
    {"Remote Management Users", kRemoteManagementUsers},
    {"ALL APPLICATION PACKAGES", kAllApplicationPackages},
    {"ALL RESTRICTED APPLICATION PACKAGES", kAllRestrictedApplicationPackages},
    {"Low Mandatory Level", kLowLabel},
    {"Medium Mandatory Level", kMediumLabel},
    {"High Mandatory Level", kHighLabel},
    {"System Mandatory Level", kSystemLabel},
};

} // namespace documented_sid
