#include "agent/launcher_pipe_win32.h"

#include "platform/owners_win32.h"

#include <chrono>
#include <vector>

#include <windows.h>

static_assert(kStudentActionClientRights ==
              (FILE_READ_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
               SYNCHRONIZE));

namespace {

constexpr const char* kNotRunning = "the screen server's service is not running";
constexpr const char* kGarbled =
    "the screen server's service gave an answer the agent does not know";
constexpr DWORD kStopLookMs = 100;
using Clock = std::chrono::steady_clock;

std::string Unreachable(DWORD code) {
    if (code == ERROR_FILE_NOT_FOUND) {
        return kNotRunning;
    }
    if (code == ERROR_ACCESS_DENIED) {
        return "the screen server's service does not let the agent in";
    }
    return "cannot reach the screen server's service: " + platform::ErrorText(code);
}

std::string Failed(DWORD code) {
    if (code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED || code == ERROR_NO_DATA) {
        return "the screen server's service did not take the agent's request";
    }
    if (code == ERROR_MORE_DATA) {
        return kGarbled;
    }
    return "the screen server's service's pipe failed: " + platform::ErrorText(code);
}

// Waits for one overlapped call on pipe until deadline or stop; false with why when it did not
// end well (a call still under way is cancelled, and its end awaited).
bool Finish(HANDLE pipe, OVERLAPPED& overlapped, BOOL started, const std::atomic<bool>& stop,
            Clock::time_point deadline, DWORD& bytes, std::string& why) {
    const DWORD code = started ? ERROR_SUCCESS : ::GetLastError();
    if (!started && code != ERROR_IO_PENDING) {
        why = Failed(code);
        return false;
    }
    while (!started && ::WaitForSingleObject(overlapped.hEvent, kStopLookMs) != WAIT_OBJECT_0) {
        if (stop.load() || Clock::now() >= deadline) {
            ::CancelIoEx(pipe, &overlapped);
            ::GetOverlappedResult(pipe, &overlapped, &bytes, TRUE);
            why = stop.load() ? "the agent is stopping"
                              : "the screen server's service did not answer in time";
            return false;
        }
    }
    if (!::GetOverlappedResult(pipe, &overlapped, &bytes, FALSE)) {
        why = Failed(::GetLastError());
        return false;
    }
    return true;
}

} // namespace

std::string LauncherAbsence() {
    // The pipe is there (waited for or not) unless nothing serves its name.
    if (!::WaitNamedPipeW(kStudentActionPipe, 1) && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        return kNotRunning;
    }
    return std::string();
}

std::string AskLauncher(const StudentActionRequest& request, const std::atomic<bool>& stop) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kStudentAnswerWaitMs);
    platform::OwnedHandle pipe;
    while (true) {
        // Only the rights the pipe grants the agent's account (GENERIC_WRITE asks for more).
        // Identification only: the launcher may learn who asks, never act as the agent.
        pipe = platform::OwnedHandle(::CreateFileW(
            kStudentActionPipe, kStudentActionClientRights, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe) {
            break;
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_PIPE_BUSY) {
            return Unreachable(code);
        }
        // Another request is being carried out: the launcher takes one at a time.
        if (stop.load()) {
            return "the agent is stopping";
        }
        if (Clock::now() >= deadline) {
            return "the screen server's service did not answer in time";
        }
        ::WaitNamedPipeW(kStudentActionPipe, kStopLookMs);
    }
    // The launcher is a service like the agent, in the same session (0); a pipe of that name
    // served from another session (a student's program's, while the service is stopped) may
    // not hear the agent's requests nor answer for the service.
    ULONG serverSession = 0;
    DWORD ownSession = 0;
    if (!::GetNamedPipeServerSessionId(pipe.Get(), &serverSession) ||
        !::ProcessIdToSessionId(::GetCurrentProcessId(), &ownSession) ||
        serverSession != ownSession) {
        return "the screen server's service's pipe is served from another session";
    }
    DWORD mode = PIPE_READMODE_MESSAGE;
    if (!::SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr)) {
        return "cannot read the screen server's service's answers: " +
               platform::ErrorText(::GetLastError());
    }
    platform::OwnedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.Get();
    const std::string text = EncodeStudentActionRequest(request);
    DWORD bytes = 0;
    std::string why;
    const BOOL written =
        ::WriteFile(pipe.Get(), text.data(), static_cast<DWORD>(text.size()), nullptr, &overlapped);
    if (!Finish(pipe.Get(), overlapped, written, stop, deadline, bytes, why)) {
        return why;
    }
    std::vector<char> answer(kMaxStudentActionBytes + 1);
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event.Get();
    const BOOL read = ::ReadFile(pipe.Get(), answer.data(), static_cast<DWORD>(answer.size()),
                                 nullptr, &overlapped);
    if (!Finish(pipe.Get(), overlapped, read, stop, deadline, bytes, why)) {
        return why;
    }
    const auto launcherWhy = StudentActionWhy(std::string_view(answer.data(), bytes));
    return launcherWhy ? *launcherWhy : kGarbled;
}
