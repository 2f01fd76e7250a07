/*
 * Lets the launcher act in the console's active session. OpenAsStudent takes that session's user
 * token and refuses it if it belongs to a service account. With that token it starts the agent's
 * program beside this executable and waits for the program's exit code or for stop. LogStudentOff
 * asks Windows to log the same session off. AgentProgramPath and OwnFolder locate the program, and
 * Utf8 converts wide text for the messages.
 */
#include "screen/student_actions_win32.h"

#include "node/student_actions.h"
#include "platform/owners_win32.h"
#include "screen/session_process_win32.h"

#include <vector>

#include <userenv.h>
#include <wtsapi32.h>

namespace {

constexpr const char* kNobody = "nobody is logged on";

std::wstring OwnFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    // GetModuleFileNameW returns the buffer's full size when the path was cut short, so the buffer
    // doubles: 260, 520, and so on up to 16640. The next doubling, to 33280, passes the bound, and
    // the function gives up with an empty result.
    while (buffer.size() <= 32768) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::wstring();
        }
        if (length < buffer.size()) {
            std::wstring path(buffer.data(), length);
            return path.substr(0, path.find_last_of(L'\\'));
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::wstring();
}

} // namespace

std::wstring AgentProgramPath() {
    const std::wstring folder = OwnFolder();
    return folder.empty() ? folder : folder + L"\\cluma-agent.exe";
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    // If the size query fails, size is 0: the result is then empty, and the second call with a
    // size of 0 only measures again.
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                          size, nullptr, nullptr);
    return narrow;
}

bool IsServiceAccountToken(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    // A token whose user cannot be read counts as a service account's, so it is refused.
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        return true; // not known to be the student's
    }
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
    return ::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinLocalServiceSid) ||
           ::IsWellKnownSid(sid, WinNetworkServiceSid);
}

std::string OpenAsStudent(const std::string& address, HANDLE stop) {
    const DWORD session = ActiveConsoleSession();
    platform::OwnedHandle token;
    if (session == kNoSession || !::WTSQueryUserToken(session, token.Out())) {
        // A missing active session is mapped to ERROR_NO_TOKEN, the code WTSQueryUserToken gives
        // when nobody is logged on, so both cases report kNobody.
        const DWORD code = session == kNoSession ? ERROR_NO_TOKEN : ::GetLastError();
        return code == ERROR_NO_TOKEN ? kNobody
                                      : "cannot act as the student: " + platform::ErrorText(code);
    }
    if (IsServiceAccountToken(token.Get())) {
        return "the session's token is not the student's";
    }
    const std::wstring program = AgentProgramPath();
    if (program.empty()) {
        return "cannot find the agent's program: " + platform::ErrorText(::GetLastError());
    }
    // One quoted argument: a web address holds no quote, space or backslash.
    std::wstring command = L"\"" + program + L"\" open \"" + platform::Utf16(address) + L"\"";
    // CreateProcessAsUserW may write into the command line, so it gets a writable, terminated copy
    // rather than the string's own buffer.
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    void* environment = nullptr;
    if (!::CreateEnvironmentBlock(&environment, token.Get(), FALSE)) {
        environment = nullptr; // the system's environment serves as well
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // STARTUPINFOW's desktop field is not const, hence a local array rather than a literal.
    wchar_t desktop[] = L"winsta0\\default";
    startup.lpDesktop = desktop;
    PROCESS_INFORMATION process{};
    const BOOL created = ::CreateProcessAsUserW(
        token.Get(), program.c_str(), line.data(), nullptr, nullptr, FALSE,
        CREATE_NO_WINDOW | (environment != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0), environment,
        nullptr, &startup, &process);
    // Read before DestroyEnvironmentBlock, which could replace the last error.
    const DWORD code = ::GetLastError();
    if (environment != nullptr) {
        ::DestroyEnvironmentBlock(environment);
    }
    if (!created) {
        return "cannot start a program as the student: " + platform::ErrorText(code);
    }
    // Owning both handles closes them on every return below; closing them does not end the child,
    // which keeps running after a timeout.
    platform::OwnedHandle child(process.hProcess);
    platform::OwnedHandle thread(process.hThread);
    HANDLE waits[2] = {child.Get(), stop};
    // Without a stop event only the child is waited on; a timeout or a failed wait falls to the
    // "did not answer in time" text.
    const DWORD woke = ::WaitForMultipleObjects(stop != nullptr ? 2 : 1, waits, FALSE,
                                                static_cast<DWORD>(kStudentOpenWaitMs));
    if (woke != WAIT_OBJECT_0) {
        return woke == WAIT_OBJECT_0 + 1 ? "the screen server's service is stopping"
                                         : "the student's session did not answer in time";
    }
    // Starts at 1 so that a failed GetExitCodeProcess counts as the browser not starting; a
    // nonzero exit code is then described as a Windows error code.
    DWORD exitCode = 1;
    ::GetExitCodeProcess(child.Get(), &exitCode);
    if (exitCode != 0) {
        return "the browser could not be started: " + platform::ErrorText(exitCode);
    }
    return std::string();
}

std::string LogStudentOff() {
    const DWORD session = ActiveConsoleSession();
    if (session == kNoSession) {
        return kNobody;
    }
    // FALSE makes the call return once Windows has accepted the logoff, before the session has
    // ended.
    if (!::WTSLogoffSession(WTS_CURRENT_SERVER_HANDLE, session, FALSE)) {
        return "Windows refused to log the session off: " + platform::ErrorText(::GetLastError());
    }
    return std::string();
}
