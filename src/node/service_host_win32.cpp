#include "node/service_host_win32.h"

#include "platform/owners_win32.h"

namespace {

// The service manager calls ServiceMain and the control handler without a context of ours:
// the one service of the process is kept here.
const ServiceBody* g_body = nullptr;
SERVICE_STATUS_HANDLE g_status = nullptr;
std::atomic<bool> g_stop{false};
platform::OwnedHandle g_stopEvent;
platform::OwnedHandle g_sessionChange;
// Stepped by the service's thread while it starts and by the control handler's thread when
// it is asked to stop.
std::atomic<DWORD> g_checkPoint{0};
DWORD g_exitCode = 0;

constexpr DWORD kPendingWaitHintMs = 3000;

void Report(DWORD state, DWORD exitCode = NO_ERROR) {
    SERVICE_STATUS status{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    if (state == SERVICE_RUNNING) {
        status.dwControlsAccepted = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN;
        if (g_body->followsSessions) {
            status.dwControlsAccepted |= SERVICE_ACCEPT_SESSIONCHANGE;
        }
    }
    if (exitCode != NO_ERROR) {
        status.dwWin32ExitCode = ERROR_SERVICE_SPECIFIC_ERROR;
        status.dwServiceSpecificExitCode = exitCode;
    }
    const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
    status.dwCheckPoint = pending ? ++g_checkPoint : 0;
    status.dwWaitHint = pending ? kPendingWaitHintMs : 0;
    ::SetServiceStatus(g_status, &status);
}

DWORD WINAPI OnControl(DWORD control, DWORD, void*, void*) {
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        Report(SERVICE_STOP_PENDING);
        g_stop.store(true);
        ::SetEvent(g_stopEvent.Get());
        return NO_ERROR;
    case SERVICE_CONTROL_SESSIONCHANGE:
        ::SetEvent(g_sessionChange.Get());
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

void WINAPI ServiceMain(DWORD, char**) {
    g_status = ::RegisterServiceCtrlHandlerExA(g_body->name, OnControl, nullptr);
    if (g_status == nullptr) {
        return;
    }
    Report(SERVICE_START_PENDING);
    ServiceSignals signals{g_stop, g_stopEvent.Get(), g_sessionChange.Get(),
                           [] { Report(SERVICE_RUNNING); }};
    g_exitCode = g_body->run(signals);
    Report(SERVICE_STOPPED, g_exitCode);
}

} // namespace

bool RunAsService(const ServiceBody& body, DWORD& exitCode, DWORD& error) {
    g_body = &body;
    // Made before the dispatcher starts, so that a control can never find them missing.
    g_stopEvent = platform::OwnedHandle(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    g_sessionChange = platform::OwnedHandle(::CreateEventA(nullptr, FALSE, FALSE, nullptr));
    SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>(body.name), ServiceMain},
                                    {nullptr, nullptr}};
    if (!g_stopEvent || !g_sessionChange || !::StartServiceCtrlDispatcherA(table)) {
        error = ::GetLastError();
        return false;
    }
    exitCode = g_exitCode;
    return true;
}
