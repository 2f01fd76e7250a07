#include "screen/session_process_win32.h"

#include "platform/owners_win32.h"

#include <sddl.h>
#include <userenv.h>
#include <wtsapi32.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// A security descriptor made from SDDL text, freed when it goes out of scope.
struct Security {
    platform::LocalMemory memory;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};

    bool Make(const char* sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1,
                                                                    &descriptor, nullptr)) {
            return false;
        }
        memory = platform::LocalMemory(descriptor);
        attributes.lpSecurityDescriptor = descriptor;
        return true;
    }
};

// A job that ends its processes when its last handle closes: the launcher's, so the server
// cannot outlive the launcher. Its processes may not break away from it.
platform::OwnedHandle MakeKillOnCloseJob() {
    platform::OwnedHandle job(::CreateJobObjectA(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job && !::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                                          sizeof limits)) {
        job.Close();
    }
    return job;
}

// The handles a started program inherits, named one by one, so that no other inheritable
// handle of this process goes with them; none at all when none is given.
class InheritedHandles {
public:
    ~InheritedHandles() {
        if (list_ != nullptr) {
            ::DeleteProcThreadAttributeList(list_);
        }
    }
    InheritedHandles() = default;
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    // Names the given handles (nullptr and repeats left out); false when the list cannot be made.
    bool Name(std::initializer_list<HANDLE> handles) {
        for (HANDLE handle : handles) {
            if (handle != nullptr &&
                std::find(handles_.begin(), handles_.end(), handle) == handles_.end()) {
                handles_.push_back(handle);
            }
        }
        if (handles_.empty()) {
            return true;
        }
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        memory_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(memory_.data());
        if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) {
            return false;
        }
        list_ = list;
        return ::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                           handles_.data(), handles_.size() * sizeof(HANDLE),
                                           nullptr, nullptr) != 0;
    }
    bool Any() const { return !handles_.empty(); }
    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<char> memory_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

} // namespace

DWORD ActiveConsoleSession() {
    return ::WTSGetActiveConsoleSessionId();
}

SessionProcess StartInSession(DWORD session, const std::string& commandLine,
                              const std::string& folder, HANDLE output, HANDLE alsoInherited,
                              std::string& error) {
    HANDLE rawToken = nullptr;
    // Whether someone is logged on there; needs the right to act as part of the system, which
    // LocalSystem has. The user's token itself is not used.
    if (session == kNoSession || !::WTSQueryUserToken(session, &rawToken)) {
        DWORD code = session == kNoSession ? ERROR_NO_TOKEN : ::GetLastError();
        error = code == ERROR_NO_TOKEN
                    ? "nobody is logged on at the console"
                    : "cannot take the user's token: " + platform::ErrorText(code);
        return SessionProcess();
    }
    platform::OwnedHandle userToken(rawToken);
    // The server runs as this service's own account (SYSTEM) in the user's session: only then
    // may it read this PC's key, and the user can neither end it nor read into it.
    platform::OwnedHandle own;
    HANDLE rawCopy = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(),
                            TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY, own.Out()) ||
        !::DuplicateTokenEx(own.Get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                            TokenPrimary, &rawCopy)) {
        error = "cannot copy the service's token: " + platform::ErrorText(::GetLastError());
        return SessionProcess();
    }
    platform::OwnedHandle token(rawCopy);
    DWORD current = kNoSession;
    DWORD size = 0;
    if (!::GetTokenInformation(token.Get(), TokenSessionId, &current, sizeof current, &size) ||
        (current != session &&
         !::SetTokenInformation(token.Get(), TokenSessionId, &session, sizeof session))) {
        error = "cannot move the service's token to session " + std::to_string(session) + ": " +
                platform::ErrorText(::GetLastError());
        return SessionProcess();
    }
    return StartAsUser(token.Get(), commandLine, folder, output, alsoInherited, error);
}

SessionProcess StartAsUser(HANDLE token, const std::string& commandLine, const std::string& folder,
                           HANDLE output, HANDLE alsoInherited, std::string& error) {
    Security processSecurity;
    Security threadSecurity;
    if (!processSecurity.Make(kServerProcessSecurity) ||
        !threadSecurity.Make(kServerThreadSecurity)) {
        error = "cannot build the screen server's permissions: " +
                platform::ErrorText(::GetLastError());
        return SessionProcess();
    }
    // Made first: a program that could not be put in a job is not started at all.
    SessionProcess started;
    started.job = MakeKillOnCloseJob();
    if (!started.job) {
        error =
            "cannot make a job for " + commandLine + ": " + platform::ErrorText(::GetLastError());
        return SessionProcess();
    }
    InheritedHandles inherited;
    if (!inherited.Name({output, alsoInherited})) {
        error = "cannot name the handles " + commandLine +
                " inherits: " + platform::ErrorText(::GetLastError());
        return SessionProcess();
    }
    // The token's own environment (for a user's token, their %TEMP% and %APPDATA%).
    void* environment = nullptr;
    if (!::CreateEnvironmentBlock(&environment, token, FALSE)) {
        environment = nullptr; // the system's environment serves as well
    }
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    char desktop[] = "winsta0\\default";
    startup.StartupInfo.lpDesktop = desktop;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = output;
    startup.lpAttributeList = inherited.List();
    std::vector<char> command(commandLine.begin(), commandLine.end());
    command.push_back('\0');
    PROCESS_INFORMATION process{};
    // Suspended until it is in the job: it runs no instruction outside it.
    BOOL created = ::CreateProcessAsUserA(
        token, nullptr, command.data(), &processSecurity.attributes, &threadSecurity.attributes,
        inherited.Any(),
        CREATE_SUSPENDED | CREATE_NO_WINDOW | (inherited.Any() ? EXTENDED_STARTUPINFO_PRESENT : 0) |
            (environment != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0),
        environment, folder.c_str(), &startup.StartupInfo, &process);
    DWORD code = ::GetLastError();
    if (environment != nullptr) {
        ::DestroyEnvironmentBlock(environment);
    }
    if (!created) {
        error = "cannot start " + commandLine + ": " + platform::ErrorText(code);
        return SessionProcess();
    }
    started.process = platform::OwnedHandle(process.hProcess);
    started.threadId = process.dwThreadId;
    platform::OwnedHandle thread(process.hThread);
    const char* step = nullptr;
    if (!::AssignProcessToJobObject(started.job.Get(), started.process.Get())) {
        step = "put in its job";
    } else if (::ResumeThread(thread.Get()) == static_cast<DWORD>(-1)) {
        step = "let run";
    }
    if (step != nullptr) {
        code = ::GetLastError();
        ::TerminateProcess(started.process.Get(), 1);
        error = commandLine + " could not be " + step + ": " + platform::ErrorText(code);
        return SessionProcess();
    }
    return started;
}
