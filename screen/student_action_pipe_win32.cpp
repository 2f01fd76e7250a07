#include "screen/student_action_pipe_win32.h"

#include "node/student_actions.h"
#include "screen/student_actions_win32.h"

#include <sddl.h>

#include <vector>

namespace {

// One overlapped call on pipe, waited for at most ms or until stop; false with error set
// (ERROR_TIMEOUT, ERROR_OPERATION_ABORTED for the stop, or the call's own) when it did not end
// well. A call still under way when the wait ends is cancelled and its end awaited, so that the
// OVERLAPPED is free again.
bool Finish(HANDLE pipe, OVERLAPPED& overlapped, BOOL started, HANDLE stop, DWORD ms, DWORD& bytes,
            DWORD& error) {
    error = started ? ERROR_SUCCESS : ::GetLastError();
    if (!started && error != ERROR_IO_PENDING) {
        return false;
    }
    if (!started) {
        HANDLE waits[2] = {overlapped.hEvent, stop};
        const DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, ms);
        if (woke != WAIT_OBJECT_0) {
            ::CancelIoEx(pipe, &overlapped);
            ::GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
            error = woke == WAIT_OBJECT_0 + 1 ? ERROR_OPERATION_ABORTED : ERROR_TIMEOUT;
            return false;
        }
    }
    if (!::GetOverlappedResult(pipe, &overlapped, &bytes, FALSE)) {
        error = ::GetLastError();
        return false;
    }
    return true;
}

struct Overlapped {
    platform::OwnedHandle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    OVERLAPPED overlapped{};

    OVERLAPPED* Fresh() {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event.Get();
        return &overlapped;
    }
};

} // namespace

StudentActionPipe::StudentActionPipe(Log log)
    : log_(std::move(log)), stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(
            kStudentActionPipeSecurity, SDDL_REVISION_1, &descriptor, nullptr)) {
        log_("cannot build the agent's pipe's permissions: " +
             platform::ErrorText(::GetLastError()));
        return;
    }
    descriptor_ = platform::LocalMemory(descriptor);
    // The first instance before the service says it runs: the agent finds the pipe from then
    // on. It must be the first of its name, or another program serves it.
    waiting_ = MakeInstance(true);
    if (!waiting_) {
        log_("cannot offer the agent its pipe: " + platform::ErrorText(::GetLastError()));
        return;
    }
    thread_ = std::thread([this] { Serve(); });
}

platform::OwnedHandle StudentActionPipe::MakeInstance(bool first) {
    SECURITY_ATTRIBUTES security{sizeof security, descriptor_.Get(), FALSE};
    return platform::OwnedHandle(::CreateNamedPipeW(
        kStudentActionPipe,
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 2,
        kMaxStudentActionBytes, kMaxStudentActionBytes, 0, &security));
}

StudentActionPipe::~StudentActionPipe() {
    ::SetEvent(stop_.Get());
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool StudentActionPipe::IsAgent(HANDLE pipe, const std::wstring& agentProgram, std::string& what) {
    ULONG id = 0;
    if (!::GetNamedPipeClientProcessId(pipe, &id)) {
        what = "a program not known: " + platform::ErrorText(::GetLastError());
        return false;
    }
    platform::OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    std::vector<wchar_t> path(32768);
    DWORD size = static_cast<DWORD>(path.size());
    if (!process || !::QueryFullProcessImageNameW(process.Get(), 0, path.data(), &size)) {
        what = "process " + std::to_string(id) +
               ", whose program is not known: " + platform::ErrorText(::GetLastError());
        return false;
    }
    const std::wstring program(path.data(), size);
    what = Utf8(program);
    return !agentProgram.empty() &&
           ::CompareStringOrdinal(program.c_str(), static_cast<int>(program.size()),
                                  agentProgram.c_str(), static_cast<int>(agentProgram.size()),
                                  TRUE) == CSTR_EQUAL;
}

void StudentActionPipe::Serve() {
    platform::OwnedHandle waiting = std::move(waiting_);
    Overlapped connect;
    while (true) {
        if (!waiting) {
            log_("cannot offer the agent its pipe: " + platform::ErrorText(::GetLastError()));
            return;
        }
        DWORD bytes = 0;
        DWORD error = ERROR_SUCCESS;
        const BOOL connected = ::ConnectNamedPipe(waiting.Get(), connect.Fresh());
        if (!Finish(waiting.Get(), connect.overlapped, connected, stop_.Get(), INFINITE, bytes,
                    error) &&
            error != ERROR_PIPE_CONNECTED) {
            if (error == ERROR_NO_DATA) {
                // A client that came and went before it was seen: this instance serves again.
                ::DisconnectNamedPipe(waiting.Get());
                continue;
            }
            if (error != ERROR_OPERATION_ABORTED) {
                log_("the agent's pipe failed: " + platform::ErrorText(error));
            }
            return;
        }
        // The next instance at once, so that the name is never free for another program to serve.
        platform::OwnedHandle taken = std::move(waiting);
        waiting = MakeInstance(false);
        Answer(taken.Get());
        if (::WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0) {
            return;
        }
    }
}

void StudentActionPipe::Answer(HANDLE pipe) {
    std::string program;
    if (!IsAgent(pipe, AgentProgramPath(), program)) {
        log_("refused a request from " + program + ": it is not the agent beside this launcher");
        return;
    }
    Overlapped io;
    std::vector<char> buffer(kMaxStudentActionBytes + 1);
    DWORD bytes = 0;
    DWORD error = ERROR_SUCCESS;
    const BOOL read =
        ::ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr, io.Fresh());
    if (!Finish(pipe, io.overlapped, read, stop_.Get(), kStudentRequestWaitMs, bytes, error)) {
        if (error == ERROR_MORE_DATA) {
            log_("refused the agent's request: longer than " +
                 std::to_string(kMaxStudentActionBytes) + " bytes");
        } else if (error != ERROR_OPERATION_ABORTED) {
            log_("the agent's request did not arrive: " + platform::ErrorText(error));
        }
        return;
    }
    // A request that waited behind another one may have been given up by now: the agent then
    // said it failed, so it is not done.
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, nullptr, nullptr)) {
        log_("the agent gave up its request before it was carried out");
        return;
    }
    const std::string text(buffer.data(), bytes);
    const auto request = ParseStudentActionRequest(text);
    std::string why;
    if (!request) {
        why = kStudentActionRefused;
        log_("refused the agent's request: " + why);
    } else if (request->kind == StudentActionRequest::Kind::open) {
        why = OpenAsStudent(request->address, stop_.Get());
        log_(why.empty() ? "opened " + request->address + " in the student's session"
                         : "could not open " + request->address + ": " + why);
    } else {
        why = LogStudentOff();
        log_(why.empty() ? "logged the student off" : "could not log the student off: " + why);
    }
    const std::string answer = StudentActionAnswer(why).substr(0, kMaxStudentActionBytes);
    const BOOL written =
        ::WriteFile(pipe, answer.data(), static_cast<DWORD>(answer.size()), nullptr, io.Fresh());
    if (!Finish(pipe, io.overlapped, written, stop_.Get(), kStudentRequestWaitMs, bytes, error)) {
        return;
    }
    // The answer is the client's once it closes its end (a read then fails): closing this end
    // sooner could throw the unread answer away.
    char rest = 0;
    const BOOL more = ::ReadFile(pipe, &rest, 1, nullptr, io.Fresh());
    Finish(pipe, io.overlapped, more, stop_.Get(), kStudentRequestWaitMs, bytes, error);
}
