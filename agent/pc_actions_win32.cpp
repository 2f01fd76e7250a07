// Windows: the agent's service runs in session 0, where no student sees a window. The notice
// goes to the student's session with WTSSendMessageW (a message box that closes itself when
// the count-down ends); shutting down and restarting is InitiateShutdownW with a planned
// reason, which needs the shutdown privilege (held, disabled, by LocalService and SYSTEM);
// logging off is WTSLogoffSession of the console's active session. A web page is opened by
// `cluma-agent open ADDRESS` started in the student's session with the student's own token
// (WTSQueryUserToken), so the browser runs as the student and never as the service.
#include "agent/pc_actions.h"

#include "platform/owners_win32.h"

#include <chrono>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <vector>

// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <userenv.h>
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
constexpr DWORD kStopLookMs = 100;

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

// This program's own path, in UTF-16 as the system holds it (the ANSI code page may not hold
// the folder's name); empty when it cannot be learned.
std::wstring OwnPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            break;
        }
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::wstring();
}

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

// Whether token is one of the service accounts': the browser must never run with a service's
// rights, whatever the session handed back.
bool IsServiceAccount(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        return true; // not known to be the student's
    }
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    return ::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinLocalServiceSid) ||
           ::IsWellKnownSid(sid, WinNetworkServiceSid);
}

class WindowsPcActions : public PcActions {
public:
    explicit WindowsPcActions(std::string record) : record_(std::move(record)) {}

    std::string PowerRefusal(PowerAction action) override {
        if (action == PowerAction::logoff) {
            return ::WTSGetActiveConsoleSessionId() == kNoSession ? kNobody : "";
        }
        std::string why;
        return EnableShutdownPrivilege(why) ? "" : why;
    }

    bool ShowNotice(PowerAction action, int seconds, std::string& why) override {
        const DWORD session = ::WTSGetActiveConsoleSessionId();
        if (session == kNoSession) {
            return true; // nobody to tell
        }
        std::wstring title = Wide(kPowerNoticeTitle);
        std::wstring text = Wide(PowerNoticeText(action, seconds));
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
            const DWORD session = ::WTSGetActiveConsoleSessionId();
            if (session == kNoSession) {
                why = kNobody;
                return false;
            }
            if (Recorded("WTSLogoffSession session=" + std::to_string(session) + " wait=0")) {
                return true;
            }
            if (!::WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, session, FALSE)) {
                why = "Windows refused to log the session off: " +
                      platform::ErrorText(::GetLastError());
                return false;
            }
            return true;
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
    const DWORD session = ::WTSGetActiveConsoleSessionId();
    platform::OwnedHandle token;
    // The student's own token: needs the service to run as LocalSystem (SE_TCB_NAME).
    if (session == kNoSession || !::WTSQueryUserToken(session, token.Out())) {
        const DWORD code = session == kNoSession ? ERROR_NO_TOKEN : ::GetLastError();
        why = code == ERROR_NO_TOKEN ? kNobody
                                     : "cannot act as the student: " + platform::ErrorText(code);
        return false;
    }
    if (IsServiceAccount(token.Get())) {
        why = "the session's token is not the student's";
        return false;
    }
    const std::wstring program = OwnPath();
    // One quoted argument: a web address holds no quote, space or backslash.
    std::wstring command = L"\"" + program + L"\" open \"" + Wide(address) + L"\"";
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    void* environment = nullptr;
    if (!::CreateEnvironmentBlock(&environment, token.Get(), FALSE)) {
        environment = nullptr; // the system's environment serves as well
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    wchar_t desktop[] = L"winsta0\\default";
    startup.lpDesktop = desktop;
    PROCESS_INFORMATION process{};
    const BOOL created = ::CreateProcessAsUserW(
        token.Get(), program.c_str(), line.data(), nullptr, nullptr, FALSE,
        CREATE_NO_WINDOW | (environment != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0), environment,
        nullptr, &startup, &process);
    const DWORD code = ::GetLastError();
    if (environment != nullptr) {
        ::DestroyEnvironmentBlock(environment);
    }
    if (!created) {
        why = "cannot start a program as the student: " + platform::ErrorText(code);
        return false;
    }
    platform::OwnedHandle child(process.hProcess);
    platform::OwnedHandle thread(process.hThread);
    // Some time is left for the answer to reach the console; a stopping agent waits no longer.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenAnswerMs - 1000);
    while (::WaitForSingleObject(child.Get(), kStopLookMs) != WAIT_OBJECT_0) {
        if (stop.load() || std::chrono::steady_clock::now() >= until) {
            why = stop.load() ? "the agent is stopping"
                              : "the student's session did not answer in time";
            return false;
        }
    }
    DWORD exitCode = 1;
    ::GetExitCodeProcess(child.Get(), &exitCode);
    if (exitCode != 0) {
        why = "the browser could not be started: " + platform::ErrorText(exitCode);
        return false;
    }
    return true;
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
    std::wstring file = Wide(address);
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
