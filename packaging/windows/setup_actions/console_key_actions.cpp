// The room's console key, as the packages put it in place.
//
// The console's package makes the key pair at its first installation (or imports the pair of
// another presenter's PC of the same room, CONSOLEKEYFILE, read once by the installing
// user) into %ProgramData%\ClumaDeck:
// console-secret-key, readable by SYSTEM, the administrators and the presenters' group alone,
// and console-key, its public half, for the room's PCs. The group (PRESENTERS, "ClumaDeck
// presenters" by default, made when missing) gets the installing user; the console runs as the
// presenter, who need not be an administrator. An upgrade keeps the key: a new key would lock
// the console out of every PC that trusts the old one.
//
// The agent's package writes the room's public console key (CONSOLEKEY, the line of that
// console-key file, or CONSOLEKEYFILE, a copy of the file) into the same folder on each PC,
// where the agent and the screen server read it.
//
// Every file is made by the system account in a folder that no user below an administrator
// controls (msi_session.h), with its permissions given at creation.
#include <windows.h>

#include <lm.h>
#include <sddl.h>

#include <optional>
#include <string>
#include <vector>

#include "keyed/key_file.h"
#include "keyed/key_file_win32.h"
#include "keyed/signing_keys.h"
#include "platform/owners_win32.h"
#include "setup_actions/msi_session.h"

namespace {

constexpr wchar_t kMakeAction[] = L"MakeConsoleKey";
constexpr wchar_t kWriteAction[] = L"WriteRoomConsoleKey";
constexpr wchar_t kGroupComment[] = L"May use the ClumaDeck console's key on this PC";
// Windows' own codes for a group or member that is there already, and a group that is no
// local group (a domain's).
constexpr NET_API_STATUS kAliasExists = 1379;
constexpr NET_API_STATUS kMemberInAlias = 1378;
constexpr NET_API_STATUS kGroupNotFound = 2220;

std::string Narrow(const std::wstring& text) {
    std::string narrow;
    NarrowAscii(text, narrow);
    return narrow;
}

// The data a deferred action gets, as count fields split by line ends: only the last, a key's
// text, may hold one.
std::vector<std::wstring> Fields(const std::wstring& data, std::size_t count) {
    std::vector<std::wstring> fields(1);
    for (wchar_t c : data) {
        if (c == L'\n' && fields.size() < count) {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

// A key file's text as the installing user reads it (a copy on a stick or a share).
std::optional<std::string> ReadGivenFile(MSIHANDLE install, const std::wstring& property,
                                         const std::wstring& path) {
    bool missing = false;
    std::string error;
    std::optional<std::string> text = keyed::ReadKeyFile(Narrow(path), missing, error);
    if (!text) {
        Report(install, property + L" cannot be read: " + Widen(error), true);
    }
    return text;
}

std::string SidOf(const std::wstring& account, DWORD& failure) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof sid;
    wchar_t domain[256];
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    failure = ERROR_SUCCESS;
    if (!LookupAccountNameW(nullptr, account.c_str(), sid, &sidSize, domain, &domainSize, &use)) {
        failure = GetLastError();
        return std::string();
    }
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) {
        failure = GetLastError();
        return std::string();
    }
    platform::LocalMemory owned(text);
    return text;
}

// The presenters' group's SID, the group made when no account has its name, with the
// installing user in it when it is a group of this PC. Empty when it cannot be had.
std::string PresentersGroup(MSIHANDLE install, const std::wstring& group,
                            const std::wstring& userSid) {
    DWORD failure = ERROR_SUCCESS;
    std::string sid = SidOf(group, failure);
    if (sid.empty() && failure == ERROR_NONE_MAPPED) {
        LOCALGROUP_INFO_1 info{const_cast<wchar_t*>(group.c_str()),
                               const_cast<wchar_t*>(kGroupComment)};
        NET_API_STATUS made = NetLocalGroupAdd(nullptr, 1, reinterpret_cast<BYTE*>(&info), nullptr);
        if (made != NERR_Success && made != kAliasExists) {
            failure = made;
        } else {
            sid = SidOf(group, failure);
        }
    }
    if (sid.empty()) {
        Report(install,
               L"The console's key is not made: the presenters' group \"" + group +
                   L"\" can be neither found nor made " + SystemMessage(failure) +
                   L". Name an existing group with PRESENTERS.",
               true);
        return std::string();
    }
    PSID user = nullptr;
    if (userSid.empty() || !ConvertStringSidToSidW(userSid.c_str(), &user)) {
        Report(install,
               L"The installing user is not known, so nobody was added to \"" + group +
                   L"\": an administrator adds the presenters.",
               false);
        return sid;
    }
    platform::LocalMemory ownedUser(user);
    LOCALGROUP_MEMBERS_INFO_0 member{user};
    NET_API_STATUS added =
        NetLocalGroupAddMembers(nullptr, group.c_str(), 0, reinterpret_cast<BYTE*>(&member), 1);
    if (added == kGroupNotFound) {
        Report(install,
               L"\"" + group +
                   L"\" is not a group of this PC: its members are set "
                   L"where it is kept.",
               false);
    } else if (added != NERR_Success && added != kMemberInAlias) {
        Report(install,
               L"The installing user could not be added to \"" + group + L"\" " +
                   SystemMessage(added) + L": an administrator adds the presenters.",
               false);
    } else {
        Report(install,
               L"The installing user is one of \"" + group +
                   L"\" (from their next "
                   L"logon).",
               false);
    }
    return sid;
}

bool WriteFileText(MSIHANDLE install, const std::string& path, const std::string& text,
                   const std::string& readerSid) {
    std::string error;
    bool made = readerSid.empty()
                    ? keyed::CreateKeyFile(path, text, keyed::KeyFileReaders::everyone, error)
                    : keyed::CreateKeyFileReadableBy(path, text, readerSid, error);
    if (!made) {
        Report(install, L"The console's key: " + Widen(error), true);
    }
    return made;
}

// Puts text in path unless the file holds it already; a file that holds something else is
// replaced only when replace is set.
enum class Placed { kept, written, failed };
Placed PlaceKeyFile(MSIHANDLE install, const std::string& path, const std::string& text,
                    const std::string& readerSid, bool replace) {
    bool missing = false;
    std::string error;
    std::optional<std::string> there = keyed::ReadKeyFile(path, missing, error);
    if (there && (*there == text || !replace)) {
        return Placed::kept;
    }
    if (!there && !missing) {
        Report(install, L"The console's key: " + Widen(error), true);
        return Placed::failed;
    }
    if (there && !keyed::RemoveKeyFile(path, error)) {
        Report(install, L"The console's key: " + Widen(error), true);
        return Placed::failed;
    }
    return WriteFileText(install, path, text, readerSid) ? Placed::written : Placed::failed;
}

// The key pair in an imported file; nullopt, said, when it holds none.
std::optional<keyed::SecretKey> ImportedKey(MSIHANDLE install, const std::wstring& file) {
    std::optional<std::string> text = ReadGivenFile(install, L"CONSOLEKEYFILE", file);
    if (!text) {
        return std::nullopt;
    }
    std::optional<keyed::SecretKey> key = keyed::ParseSecretKey(keyed::KeyRole::console, *text);
    if (!key) {
        Report(install,
               L"CONSOLEKEYFILE must be a copy of another presenter's PC's console-secret-key, "
               L"not " +
                   file + L".",
               true);
    }
    return key;
}

} // namespace

// Immediate, before anything changes, as the installing user (or, under Group Policy, the
// computer's account): reads an imported key pair (CONSOLEKEYFILE) once, from wherever that
// account can read it (a share the system account may not reach), and hands the deferred
// action the folder, the group, the user and the pair itself. The pair travels only in the
// deferred action's data, which the package hides from every log (MsiHiddenProperties and the
// action's hidden target).
extern "C" UINT __stdcall CheckConsoleKeyImport(MSIHANDLE install) {
    std::wstring file = Property(install, L"CONSOLEKEYFILE");
    std::wstring pair;
    if (!file.empty()) {
        std::optional<keyed::SecretKey> key = ImportedKey(install, file);
        if (!key) {
            return ERROR_INSTALL_FAILURE;
        }
        pair = Widen(keyed::FormatSecretKey(keyed::KeyRole::console, *key));
    }
    std::wstring data = Property(install, L"KEYFOLDER") + L"\n" + Property(install, L"PRESENTERS") +
                        L"\n" + Property(install, L"UserSID") + L"\n" + pair;
    return MsiSetPropertyW(install, kMakeAction, data.c_str()) == ERROR_SUCCESS
               ? ERROR_SUCCESS
               : ERROR_INSTALL_FAILURE;
}

// Deferred, as the system account, on the first installation (and a major upgrade): makes
// the group and the key pair, or keeps the pair that is there; an imported pair replaces it.
extern "C" UINT __stdcall MakeConsoleKey(MSIHANDLE install) {
    std::vector<std::wstring> fields = Fields(Property(install, L"CustomActionData"), 4);
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty()) {
        Report(install, L"The console's key: the installer passed no folder or group.", true);
        return ERROR_INSTALL_FAILURE;
    }
    const std::wstring& folder = fields[0];
    platform::OwnedHandle held;
    if (!CheckInstallFolder(install, L"The console's key", folder, held)) {
        return ERROR_INSTALL_FAILURE;
    }
    std::string group = PresentersGroup(install, fields[1], fields[2]);
    if (group.empty()) {
        return ERROR_INSTALL_FAILURE;
    }
    const std::string secretPath = Narrow(folder) + "console-secret-key";
    const std::string publicPath = Narrow(folder) + "console-key";
    std::optional<keyed::SecretKey> key;
    const bool imported = !fields[3].empty();
    if (imported) {
        // The pair the immediate action read and checked; never the file again, which the
        // system account may not be able to read, or which may have changed since.
        std::string text;
        if (NarrowAscii(fields[3], text)) {
            key = keyed::ParseSecretKey(keyed::KeyRole::console, text);
        }
        if (!key) {
            Report(install, L"The console's key: the installer passed no imported key.", true);
            return ERROR_INSTALL_FAILURE;
        }
    } else {
        bool missing = false;
        std::string error;
        if (std::optional<std::string> there = keyed::ReadKeyFile(secretPath, missing, error)) {
            key = keyed::ParseSecretKey(keyed::KeyRole::console, *there);
            if (!key) {
                Report(install,
                       L"The console's key: " + Widen(secretPath) +
                           L" holds no key. An administrator removes it (and console-key "
                           L"beside it) for a new key, or installs with CONSOLEKEYFILE.",
                       true);
                return ERROR_INSTALL_FAILURE;
            }
        } else {
            key = keyed::GenerateSecretKey();
        }
    }
    if (!key) {
        Report(install, L"The console's key cannot be made: the crypto library did not start.",
               true);
        return ERROR_INSTALL_FAILURE;
    }
    Placed secret =
        PlaceKeyFile(install, secretPath, keyed::FormatSecretKey(keyed::KeyRole::console, *key),
                     group, imported);
    if (secret == Placed::failed ||
        PlaceKeyFile(install, publicPath,
                     keyed::FormatPublicKey(keyed::KeyRole::console, key->Public()), std::string(),
                     true) == Placed::failed) {
        return ERROR_INSTALL_FAILURE;
    }
    Report(install,
           std::wstring(secret == Placed::kept ? L"The room's console key is kept: "
                                               : L"The room's console key is in place: ") +
               Widen(secretPath) + L", readable by the system, the administrators and \"" +
               fields[1] + L"\" (" + Widen(group) + L") alone; give the room's PCs " +
               Widen(publicPath) + L" (fingerprint " + Widen(keyed::Fingerprint(key->Public())) +
               L").",
           false);
    return ERROR_SUCCESS;
}

// Immediate, before anything changes: the agent's package checks the room's console key
// (CONSOLEKEY or CONSOLEKEYFILE) and hands it to the deferred action.
extern "C" UINT __stdcall CheckRoomConsoleKey(MSIHANDLE install) {
    std::wstring given = Property(install, L"CONSOLEKEY");
    std::wstring file = Property(install, L"CONSOLEKEYFILE");
    if (!given.empty() && !file.empty()) {
        Report(install, L"Give the console's key once: CONSOLEKEY or CONSOLEKEYFILE, not both.",
               true);
        return ERROR_INSTALL_FAILURE;
    }
    std::string text;
    if (!file.empty()) {
        std::optional<std::string> read = ReadGivenFile(install, L"CONSOLEKEYFILE", file);
        if (!read) {
            return ERROR_INSTALL_FAILURE;
        }
        text = *read;
    } else if (!NarrowAscii(given, text)) {
        text.clear();
    }
    std::optional<keyed::PublicKey> key = keyed::ParsePublicKey(keyed::KeyRole::console, text);
    if (!key) {
        Report(install,
               (file.empty() ? L"CONSOLEKEY must be the line of the console's console-key file"
                             : L"CONSOLEKEYFILE must be a copy of the console's console-key "
                               L"file") +
                   std::wstring(L" (\"cluma-console-key\", a space and 64 hex digits), not \"") +
                   (file.empty() ? given : file) + L"\".",
               true);
        return ERROR_INSTALL_FAILURE;
    }
    std::wstring data = Property(install, L"STATEFOLDER") + L"\n" +
                        Widen(keyed::FormatPublicKey(keyed::KeyRole::console, *key));
    return MsiSetPropertyW(install, kWriteAction, data.c_str()) == ERROR_SUCCESS
               ? ERROR_SUCCESS
               : ERROR_INSTALL_FAILURE;
}

// Deferred, as the system account: the room's console key where the agent reads it, replacing
// the key an earlier installation gave.
extern "C" UINT __stdcall WriteRoomConsoleKey(MSIHANDLE install) {
    std::vector<std::wstring> fields = Fields(Property(install, L"CustomActionData"), 2);
    if (fields.size() != 2 || fields[0].empty()) {
        Report(install, L"The console's key: the installer passed no folder.", true);
        return ERROR_INSTALL_FAILURE;
    }
    platform::OwnedHandle held;
    if (!CheckInstallFolder(install, L"The console's key", fields[0], held)) {
        return ERROR_INSTALL_FAILURE;
    }
    const std::string path = Narrow(fields[0]) + "console-key";
    if (PlaceKeyFile(install, path, Narrow(fields[1]), std::string(), true) == Placed::failed) {
        return ERROR_INSTALL_FAILURE;
    }
    Report(install, L"The room's console key is in place: " + Widen(path), false);
    return ERROR_SUCCESS;
}
