// The skeleton every service of a student's PC shares: connecting to the service manager,
// reporting start, running and stop with their check points, and turning its stop, shutdown
// and session-change controls into signals the service's work waits on. One service a process.
#pragma once

#include <atomic>
#include <functional>

#include <windows.h>

// What the service's work is given: its stop signal as a flag (for loops that look every few
// hundred milliseconds) and as an event (for waits), the session-change event, and the call
// that reports the service running once it serves.
struct ServiceSignals {
    const std::atomic<bool>& stop;
    HANDLE stopEvent;     // manual reset: stays set
    HANDLE sessionChange; // automatic reset: log-on, log-off, console switches
    std::function<void()> reportRunning;
};

struct ServiceBody {
    const char* name;
    bool followsSessions = false; // whether session changes are asked for
    // The service's work, on the service's thread; the exit code it gives (0: stopped as asked)
    // is reported to the service manager with the stop.
    std::function<DWORD(const ServiceSignals&)> run;
};

// Connects this process to the service manager and runs body until it returns. False, with
// the dispatcher's error, when the process was not started by the service manager
// (ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) or the connection failed; otherwise exitCode is
// the work's.
bool RunAsService(const ServiceBody& body, DWORD& exitCode, DWORD& error);
