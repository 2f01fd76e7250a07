// Windows: the agent's service runs as LocalService in session 0, where no student sees a
// window. The notice goes to the student's session with WTSSendMessageW (a message box that
// closes itself when the count-down ends); shutting down and restarting is InitiateShutdownW with
// a planned reason, which needs the shutdown privilege (held, disabled, by LocalService). What
// LocalService may not do, the screen server's service (LocalSystem) does when the agent asks it
// over its pipe (agent/launcher_pipe_win32.h): logging the console's active session off
// (WTSLogoffSession of another session), and opening a web page as the student (which needs the
// student's token, WTSQueryUserToken: the launcher starts `cluma-agent open ADDRESS` with it, so
// the browser runs as the student and never as a service).
#include "agent/pc_actions.h"

#include "agent/launcher_pipe_win32.h"

#include "platform/owners_win32.h"

#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <wtsapi32.h>
// clang-format on

namespace {

constexpr DWORD kNoSession = 0xFFFFFFFF;
// Other (Planned): what the system's event log says of a shutdown the room asked for.
constexpr DWORD kPlannedReason =
    SHTDN_REASON_FLAG_PLANNED | SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_OTHER;
// The student's applications are closed even with unsaved work: the notice came first. A
// service's shutdown without SHUTDOWN_FORCE_OTHERS fails while a user is logged on.
constexpr DWORD kShutdownFlags = SHUTDOWN_POWEROFF | SHUTDOWN_FORCE_OTHERS;
constexpr DWORD kRestartFlags = SHUTDOWN_RESTART | SHUTDOWN_FORCE_OTHERS;
constexpr DWORD kNoticeStyle = MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND;
constexpr const char* kNobody = "nobody is logged on";

std::string Hex(DWORD value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// Switches on the shutdown privilege in the process's token; it is held switched off.
bool EnableShutdownPrivilege(std::string& why) {
    platform::OwnedHandle token;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                            token.Out()) ||
        !::LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid) ||
        !::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr)) {
        why = "the shutdown privilege cannot be switched on: " +
              platform::ErrorText(::GetLastError());
        return false;
    }
    if (::GetLastError() == ERROR_NOT_ALL_ASSIGNED) {
        why = "the agent's account does not hold the shutdown privilege";
        return false;
    }
    return true;
}

class WindowsPcActions : public PcActions {
public:
    explicit WindowsPcActions(std::string record) : record_(std::move(record)) {}

    std::string PowerRefusal(PowerAction action) override {
        if (action == PowerAction::logoff) {
            return ::WTSGetActiveConsoleSessionId() == kNoSession ? kNobody : LauncherAbsence();
        }
        std::string why;
        return EnableShutdownPrivilege(why) ? "" : why;
    }

    bool ShowNotice(PowerAction action, int seconds, std::string& why) override {
        const DWORD session = ::WTSGetActiveConsoleSessionId();
        if (session == kNoSession) {
            return true; // nobody to tell
        }
        std::wstring title = platform::Utf16(kPowerNoticeTitle);
        std::wstring text = platform::Utf16(PowerNoticeText(action, seconds));
        if (Recorded("WTSSendMessageW session=" + std::to_string(session) +
                     " style=" + Hex(kNoticeStyle) + " timeout=" + std::to_string(seconds) +
                     " wait=0 title=\"" + kPowerNoticeTitle + "\" message=\"" +
                     PowerNoticeText(action, seconds) + "\"")) {
            return true;
        }
        DWORD response = 0;
        // Not waited for: the box closes itself when the count-down ends.
        if (!::WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, session, title.data(),
                               static_cast<DWORD>(title.size() * sizeof(wchar_t)), text.data(),
                               static_cast<DWORD>(text.size() * sizeof(wchar_t)), kNoticeStyle,
                               static_cast<DWORD>(seconds), &response, FALSE)) {
            why = "Windows refused the message to session " + std::to_string(session) + ": " +
                  platform::ErrorText(::GetLastError());
            return false;
        }
        return true;
    }

    bool Power(PowerAction action, std::string& why) override {
        if (action == PowerAction::logoff) {
            if (::WTSGetActiveConsoleSessionId() == kNoSession) {
                why = kNobody;
                return false;
            }
            // Asked of the screen server's service with a record too (what it answers is
            // recorded): the test observes the whole way, and Wine logs nobody off.
            StudentActionRequest request;
            request.kind = StudentActionRequest::Kind::logoff;
            why = AskLauncher(request, std::atomic<bool>(false));
            Recorded("pipe: logoff -> " + StudentActionAnswer(why));
            return why.empty();
        }
        if (!EnableShutdownPrivilege(why)) {
            return false;
        }
        const DWORD flags = action == PowerAction::restart ? kRestartFlags : kShutdownFlags;
        if (Recorded("InitiateShutdownW grace=0 flags=" + Hex(flags) +
                     " reason=" + Hex(kPlannedReason))) {
            return true;
        }
        const DWORD result = ::InitiateShutdownW(nullptr, nullptr, 0, flags, kPlannedReason);
        if (result != ERROR_SUCCESS) {
            why = "Windows refused to shut down: " + platform::ErrorText(result);
            return false;
        }
        return true;
    }

    bool Open(const std::string& address, const std::atomic<bool>& stop, std::string& why) override;

private:
    // With a record, writes line to it instead of making the call; true then.
    bool Recorded(const std::string& line) {
        if (record_.empty()) {
            return false;
        }
        std::lock_guard<std::mutex> hold(recordLock_);
        std::ofstream(record_, std::ios::app) << line << "\n";
        return true;
    }

    std::string record_;
    std::mutex recordLock_;
};

bool WindowsPcActions::Open(const std::string& address, const std::atomic<bool>& stop,
                            std::string& why) {
    StudentActionRequest request;
    request.kind = StudentActionRequest::Kind::open;
    request.address = address;
    why = AskLauncher(request, stop);
    Recorded("pipe: open " + address + " -> " + StudentActionAnswer(why));
    return why.empty();
}

} // namespace

std::unique_ptr<PcActions> MakeSystemPcActions(const std::string& powerRecord) {
    return std::make_unique<WindowsPcActions>(powerRecord);
}

int OpenWebAddressHere(const std::string& address, std::ostream& err) {
    if (!IsWebAddress(address)) {
        err << "cluma-agent: not a web address: " << address << "\n";
        return ERROR_INVALID_PARAMETER;
    }
    // The shell's handlers may be COM objects: it asks for a single-threaded apartment.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::wstring file = platform::Utf16(address);
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = L"open";
    execute.lpFile = file.c_str();
    execute.nShow = SW_SHOWNORMAL;
    DWORD code = ERROR_SUCCESS;
    if (!::ShellExecuteExW(&execute)) {
        code = ::GetLastError();
        if (code == ERROR_SUCCESS) {
            code = ERROR_NO_ASSOCIATION;
        }
        err << "cluma-agent: cannot open " << address << ": " << platform::ErrorText(code) << "\n";
    }
    if (SUCCEEDED(com)) {
        ::CoUninitialize();
    }
    return static_cast<int>(code);
}
