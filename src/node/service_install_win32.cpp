#include "node/service_install_win32.h"

#include "node/object_rights_win32.h"
#include "platform/module_path.h"
#include "platform/owners_win32.h"

#include <iterator>
#include <optional>
#include <ostream>
#include <utility>

namespace {

constexpr DWORD kStopWaitMs = 10000;
constexpr DWORD kRestartDelayMs = 5000;
constexpr DWORD kFailureCountResetS = 24 * 60 * 60;

// A service that fails is started again 5 s later, three times within a day; the service
// manager repeats the last action for every later failure, so the fourth does nothing. The flag
// makes a stop with an exit code count as a failure: without it only a crash does.
bool SetRestartAfterFailure(SC_HANDLE service, std::string& error) {
    SC_ACTION restart{SC_ACTION_RESTART, kRestartDelayMs};
    SC_ACTION actions[] = {restart, restart, restart, {SC_ACTION_NONE, 0}};
    SERVICE_FAILURE_ACTIONSA failureActions{};
    failureActions.dwResetPeriod = kFailureCountResetS;
    failureActions.cActions = static_cast<DWORD>(std::size(actions));
    failureActions.lpsaActions = actions;
    SERVICE_FAILURE_ACTIONS_FLAG onExitCodes{TRUE};
    if (!::ChangeServiceConfig2A(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failureActions) ||
        !::ChangeServiceConfig2A(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &onExitCodes)) {
        error = platform::ErrorText(::GetLastError());
        return false;
    }
    return true;
}

// The refusal of a program that someone besides administrators may change, with what to do.
void ExplainChangeableProgram(const ServiceDefinition& service, const std::string& path,
                              const std::string& folder, const Outsider& outsider,
                              std::ostream& err) {
    err << service.program << ": the service was not installed, because ";
    switch (outsider.why) {
    case Outsider::Why::owns:
        err << TrusteeText(outsider.trustee) << " owns " << path;
        break;
    case Outsider::Why::mayWrite:
        err << TrusteeText(outsider.trustee) << " may change " << path;
        break;
    case Outsider::Why::noDacl:
        err << path << " has no permissions set, so everyone may change it";
        break;
    }
    err << ", and so someone who is not an administrator could replace the program that Windows "
           "starts as a service: install "
        << service.what
        << " under Program Files, or give its folder to administrators with these two commands "
           "and install again:\n"
        << "icacls \"" << folder << "\" /setowner *S-1-5-32-544 /T /C\n"
        << "icacls \"" << folder << "\" /inheritance:r /grant:r \"*S-1-5-32-544:(OI)(CI)F\" "
        << "\"*S-1-5-18:(OI)(CI)F\" \"*S-1-5-32-545:(OI)(CI)RX\" /T /C\n";
}

// The service runs this program: it, and the folder it loads its libraries from, must be
// administrators' alone.
bool ProgramIsAdministratorsOnly(const ServiceDefinition& service, std::ostream& err) {
    const std::string program = platform::ModuleFilePath();
    const std::string folder = platform::ModuleFolder();
    const std::string installer = ProcessUserSid();
    for (const std::string& path : {program, folder}) {
        ObjectRights rights;
        DWORD error = ERROR_SUCCESS;
        if (!ReadObjectRights(path, rights, error)) {
            err << service.program
                << ": the service was not installed: cannot read the permissions of " << path
                << ": " << platform::ErrorText(error) << "\n";
            return false;
        }
        if (std::optional<Outsider> outsider = FindOutsiderWhoCanChange(rights, installer)) {
            ExplainChangeableProgram(service, path, folder, *outsider, err);
            return false;
        }
    }
    return true;
}

bool WaitStopped(SC_HANDLE service) {
    for (DWORD waited = 0; waited < kStopWaitMs; waited += 100) {
        SERVICE_STATUS status{};
        if (!::QueryServiceStatus(service, &status) || status.dwCurrentState == SERVICE_STOPPED) {
            return true;
        }
        ::Sleep(100);
    }
    return false;
}

} // namespace

void ExplainNoRights(const ServiceDefinition& service, const char* action, std::ostream& err) {
    err << service.program << ": " << action
        << " the service needs administrator rights: open the command prompt with \"Run as "
           "administrator\" and try again.\n";
}

bool InstallService(const ServiceDefinition& definition, bool& updated, std::ostream& err,
                    const std::string& runArguments) {
    updated = false;
    platform::ServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    if (!manager) {
        DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            ExplainNoRights(definition, "installing", err);
        } else {
            err << definition.program
                << ": cannot reach the service manager: " << platform::ErrorText(error) << "\n";
        }
        return false;
    }
    if (!ProgramIsAdministratorsOnly(definition, err)) {
        return false;
    }
    std::string command = "\"" + platform::ModuleFilePath() + "\" service run" + runArguments;
    platform::ServiceHandle service(
        ::CreateServiceA(manager.Get(), definition.name, definition.displayName, SERVICE_ALL_ACCESS,
                         SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                         command.c_str(), nullptr, nullptr, nullptr, definition.account, nullptr));
    platform::ServiceHandle existing;
    if (!service && ::GetLastError() == ERROR_SERVICE_EXISTS) {
        // Installing again brings the service up to date: this program, its settings.
        existing = platform::ServiceHandle(
            ::OpenServiceA(manager.Get(), definition.name, SERVICE_ALL_ACCESS));
        if (existing &&
            ::ChangeServiceConfigA(existing.Get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                   SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr,
                                   definition.account, nullptr, definition.displayName)) {
            updated = true;
        }
    }
    if (!service && !updated) {
        DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            ExplainNoRights(definition, "installing", err);
        } else {
            err << definition.program << ": cannot install the service " << definition.name << ": "
                << platform::ErrorText(error) << "\n";
        }
        return false;
    }
    if (service) {
        SERVICE_DESCRIPTIONA description{const_cast<char*>(definition.description)};
        ::ChangeServiceConfig2A(service.Get(), SERVICE_CONFIG_DESCRIPTION, &description);
    }
    std::string error;
    if (!SetRestartAfterFailure(updated ? existing.Get() : service.Get(), error)) {
        // The service runs all the same; only a failed start is not tried again.
        err << definition.program
            << ": Windows will not restart the service after it fails: " << error << "\n";
    }
    return true;
}

int RemoveService(const ServiceDefinition& definition, std::ostream& out, std::ostream& err) {
    platform::ServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    platform::ServiceHandle service(
        manager ? ::OpenServiceA(manager.Get(), definition.name,
                                 SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE)
                : nullptr);
    if (!service) {
        DWORD error = ::GetLastError();
        if (error == ERROR_SERVICE_DOES_NOT_EXIST) {
            out << definition.program << ": the service " << definition.name
                << " is not installed.\n";
            return 0;
        }
        if (error == ERROR_ACCESS_DENIED) {
            ExplainNoRights(definition, "removing", err);
        } else {
            err << definition.program << ": cannot reach the service " << definition.name << ": "
                << platform::ErrorText(error) << "\n";
        }
        return 1;
    }
    SERVICE_STATUS status{};
    if (::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status) &&
        !WaitStopped(service.Get())) {
        err << definition.program << ": the service " << definition.name
            << " did not stop; it is removed once it has.\n";
    }
    if (!::DeleteService(service.Get())) {
        DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            ExplainNoRights(definition, "removing", err);
        } else {
            err << definition.program << ": cannot remove the service " << definition.name << ": "
                << platform::ErrorText(error) << "\n";
        }
        return 1;
    }
    out << definition.program << ": removed the service " << definition.name << "."
        << definition.removedNote << "\n";
    return 0;
}
