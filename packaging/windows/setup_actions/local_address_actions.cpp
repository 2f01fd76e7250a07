// The console's installer runs these two actions to make localIp.txt beside ClumaDeck.exe:
// the presenter's "set ip" rewrites that file without administrator rights, so it is made by
// these actions rather than installed as a package file, and every user of the PC may rewrite
// it. A localIp.txt that is there already is the room's own: an upgrade leaves its bytes and
// its permissions exactly as they are, a repair does not run these actions at all, and an
// uninstall leaves the file behind. The file is made as the system account, so it is made
// only in a folder that no user below an administrator controls (install_folder_check.h),
// with its permissions given at creation, never set by name afterwards.
#include <windows.h>

#include <sddl.h>

#include <string>

#include "platform/owners_win32.h"
#include "setup_actions/local_address_text.h"
#include "setup_actions/msi_session.h"

namespace {

// The deferred action's name: Windows Installer hands it the property of the same name.
constexpr wchar_t kWriteAction[] = L"WriteLocalAddressFile";
// Users (every local and domain account) may read and rewrite the file, the system and the
// administrators do anything; nothing inherited, so the folder's rights cannot add to it.
constexpr wchar_t kUsersMayRewrite[] = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FRFW;;;BU)";

} // namespace

// Immediate, before the install begins: checks LOCALIP and tells the deferred action where
// the file goes and what it holds. A LOCALIP that is not an address stops the install before
// anything is changed.
extern "C" UINT __stdcall CheckLocalAddress(MSIHANDLE install) {
    std::wstring property = Property(install, L"LOCALIP");
    std::string narrow;
    std::optional<std::string> text =
        NarrowAscii(property, narrow) ? LocalAddressFileText(narrow) : std::nullopt;
    if (!text) {
        Report(install,
               L"LOCALIP must be the console's own address as four numbers from 0 to 255, "
               L"such as 192.168.1.10, not \"" +
                   property + L"\".",
               true);
        return ERROR_INSTALL_FAILURE;
    }
    std::wstring data = Property(install, L"INSTALLDIR") + L"localIp.txt|" +
                        std::wstring(text->begin(), text->end());
    return MsiSetPropertyW(install, kWriteAction, data.c_str()) == ERROR_SUCCESS
               ? ERROR_SUCCESS
               : ERROR_INSTALL_FAILURE;
}

namespace {

bool IsPort(const std::wstring& text) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    unsigned long value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(c - L'0');
    }
    return value >= 1 && value <= 65535;
}

} // namespace

// Immediate, in the agent's package, before anything changes: the settings given on the
// command line must be what the agent can use (the values an upgrade keeps are not looked at).
extern "C" UINT __stdcall CheckAgentSettings(MSIHANDLE install) {
    const std::wstring console = Property(install, L"CONSOLE");
    std::string narrow;
    if (!console.empty() && !(NarrowAscii(console, narrow) && LocalAddressFileText(narrow))) {
        Report(install,
               L"CONSOLE must be the console's address as four numbers from 0 to 255, such as "
               L"192.168.1.10, not \"" +
                   console + L"\".",
               true);
        return ERROR_INSTALL_FAILURE;
    }
    for (const wchar_t* name : {L"PORT", L"SCREENPORT"}) {
        const std::wstring port = Property(install, name);
        if (!port.empty() && !IsPort(port)) {
            Report(install,
                   std::wstring(name) + L" must be a port number from 1 to 65535, not \"" + port +
                       L"\".",
                   true);
            return ERROR_INSTALL_FAILURE;
        }
    }
    const std::wstring name = Property(install, L"AGENTNAME");
    // The name travels as at most 63 bytes of the PC's code page; an ASCII name is checked here,
    // any other is the agent's to cut.
    if (NarrowAscii(name, narrow) && narrow.size() > 63) {
        Report(install,
               L"AGENTNAME must be at most 63 characters, not \"" + name + L"\" (" +
                   std::to_wstring(name.size()) + L").",
               true);
        return ERROR_INSTALL_FAILURE;
    }
    return ERROR_SUCCESS;
}

// Immediate, in both packages, before anything changes: FIREWALL is 1 (make the rules) or 0.
extern "C" UINT __stdcall CheckFirewallSetting(MSIHANDLE install) {
    std::wstring property = Property(install, L"FIREWALL");
    if (property == L"0" || property == L"1") {
        return ERROR_SUCCESS;
    }
    Report(install,
           L"FIREWALL must be 1 (make the firewall rules) or 0 (make none), not \"" + property +
               L"\".",
           true);
    return ERROR_INSTALL_FAILURE;
}

// Deferred, as the system account, once the program's files are in place, on the first
// installation only: makes the file when it is missing.
extern "C" UINT __stdcall WriteLocalAddressFile(MSIHANDLE install) {
    std::wstring data = Property(install, L"CustomActionData");
    std::size_t bar = data.rfind(L'|');
    std::size_t slash = data.rfind(L'\\', bar);
    if (bar == std::wstring::npos || slash == std::wstring::npos) {
        Report(install, L"localIp.txt: the installer passed no file name.", true);
        return ERROR_INSTALL_FAILURE;
    }
    std::wstring path = data.substr(0, bar);
    std::wstring folder = data.substr(0, slash + 1);
    std::string text(data.begin() + static_cast<std::ptrdiff_t>(bar) + 1, data.end());

    platform::OwnedHandle held;
    if (!CheckInstallFolder(install, L"localIp.txt", folder, held)) {
        return ERROR_INSTALL_FAILURE;
    }
    platform::LocalMemory descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kUsersMayRewrite, SDDL_REVISION_1,
                                                              descriptor.Out(), nullptr)) {
        Report(install, L"localIp.txt: no permissions to give it " + SystemMessage(GetLastError()),
               true);
        return ERROR_INSTALL_FAILURE;
    }
    SECURITY_ATTRIBUTES security{sizeof security, descriptor.Get(), FALSE};
    // CREATE_NEW never opens what is there, a link included; the permissions come with the
    // file, so there is no moment in which it exists without them.
    platform::OwnedHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, &security, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS) {
            Report(install, L"localIp.txt is there already and is kept as it is: " + path, false);
            return ERROR_SUCCESS;
        }
        Report(install, L"localIp.txt cannot be made: " + path + L" " + SystemMessage(error), true);
        return ERROR_INSTALL_FAILURE;
    }
    DWORD written = 0;
    bool ok = text.empty() || (WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()),
                                         &written, nullptr) &&
                               written == text.size());
    if (!ok) {
        DWORD error = GetLastError();
        // Half made, the file would be kept by every later upgrade: it goes when closed.
        FILE_DISPOSITION_INFO remove{TRUE};
        SetFileInformationByHandle(file.Get(), FileDispositionInfo, &remove, sizeof remove);
        Report(install, L"localIp.txt cannot be written: " + path + L" " + SystemMessage(error),
               true);
        return ERROR_INSTALL_FAILURE;
    }
    Report(install, L"localIp.txt made, rewritable by every user: " + path, false);
    return ERROR_SUCCESS;
}
