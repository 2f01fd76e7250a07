#include "setup_actions/msi_session.h"

#include <aclapi.h>
#include <msiquery.h>
#include <sddl.h>

#include "setup_actions/install_folder_check.h"

namespace {

// Windows Installer's handles are this file's alone, so their owner lives here.
struct MsiHandleReleaser {
    bool operator()(MSIHANDLE handle) const { return MsiCloseHandle(handle) == ERROR_SUCCESS; }
};
using MsiRecord = platform::Owner<MSIHANDLE, 0, MsiHandleReleaser>;

} // namespace

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
    DWORD size = 0;
    wchar_t empty[1] = L"";
    if (MsiGetPropertyW(install, name, empty, &size) != ERROR_MORE_DATA) {
        return std::wstring();
    }
    std::wstring value(size + 1, L'\0');
    size = static_cast<DWORD>(value.size());
    if (MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) {
        return std::wstring();
    }
    value.resize(size);
    return value;
}

// One line in the installer's log; with error set, also the message a user sees when the
// install has a user interface.
void Report(MSIHANDLE install, const std::wstring& text, bool error) {
    MsiRecord record(MsiCreateRecord(1));
    MsiRecordSetStringW(record.Get(), 0, text.c_str());
    MsiProcessMessage(install,
                      error ? INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK) : INSTALLMESSAGE_INFO,
                      record.Get());
}

void Warn(MSIHANDLE install, const std::wstring& text) {
    Report(install, text, false);
    MsiRecord record(MsiCreateRecord(1));
    MsiRecordSetStringW(record.Get(), 0, text.c_str());
    MsiProcessMessage(install, INSTALLMESSAGE(INSTALLMESSAGE_WARNING | MB_OK | MB_ICONWARNING),
                      record.Get());
}

std::wstring SystemMessage(DWORD code) {
    return L"(system error " + std::to_wstring(code) + L")";
}

namespace {

std::string SidText(PSID sid) {
    platform::LocalMemory text;
    if (sid == nullptr || !ConvertSidToStringSidA(sid, reinterpret_cast<char**>(text.Out()))) {
        return std::string();
    }
    return static_cast<const char*>(text.Get());
}

// The account this action runs as: the system account on Windows.
std::string InstallingAccount() {
    platform::OwnedHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Out())) {
        return std::string();
    }
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    if (!GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &size)) {
        return std::string();
    }
    return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

} // namespace

std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

bool NarrowAscii(const std::wstring& text, std::string& narrow) {
    narrow.clear();
    bool ascii = true;
    for (wchar_t c : text) {
        ascii = ascii && c > 0 && c < 0x80;
        narrow.push_back(static_cast<char>(c));
    }
    return ascii;
}

bool CheckInstallFolder(MSIHANDLE install, const std::wstring& what, const std::wstring& folder,
                        platform::OwnedHandle& held) {
    std::wstring name = folder;
    while (name.size() > 3 && name.back() == L'\\') {
        name.pop_back(); // "C:\x\link\" would be looked up through the link
    }
    held = platform::OwnedHandle(
        CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!held) {
        Report(install,
               what + L": the folder cannot be opened: " + folder + L" " +
                   SystemMessage(GetLastError()),
               true);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    DWORD byName = GetFileAttributesW(name.c_str());
    bool reparse = !GetFileInformationByHandle(held.Get(), &information) ||
                   (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
                   byName == INVALID_FILE_ATTRIBUTES ||
                   (byName & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    PSID owner = nullptr;
    platform::LocalMemory descriptor;
    std::string ownerText;
    if (GetSecurityInfo(held.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, descriptor.Out()) == ERROR_SUCCESS) {
        ownerText = SidText(owner);
    }
    switch (JudgeInstallFolder(reparse, ownerText, InstallingAccount())) {
    case InstallFolderVerdict::usable:
        return true;
    case InstallFolderVerdict::reparsePoint:
        Report(install,
               what + L" is not made: the folder " + folder +
                   L" is a link or junction to another place (a reparse point). Install into "
                   L"a real folder, such as the default one under Program Files.",
               true);
        return false;
    case InstallFolderVerdict::foreignOwner:
        Report(install,
               what + L" is not made: the folder " + folder + L" is owned by " +
                   (ownerText.empty() ? std::wstring(L"an unknown account") : Widen(ownerText)) +
                   L", not by the administrators, so that account could change what the "
                   L"system writes there. Install into a folder that only administrators "
                   L"control, such as the default one under Program Files.",
               true);
        return false;
    }
    return false;
}
