// The agent under the Windows service manager: installing and removing the service
// ClumaDeckAgent, and the service's own work, which serves the probe until it is stopped.
#include "agent/agent_serve.h"
#include "agent/agent_service.h"
#include "agent/bounded_log.h"
#include "agent/pc_actions.h"
#include "node/console_key_setting.h"
#include "node/console_state.h"
#include "node/node_settings_win32.h"
#include "node/service_host_win32.h"
#include "node/service_install_win32.h"
#include "node/state_folder_win32.h"
#include "platform/net.h"
#include "platform/owners_win32.h"
#include "room/room_protocol.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <windows.h>

namespace {

// The service runs as LocalService: it needs no more than to listen on one port and to write
// one small file, and LocalService has no rights on other machines and few on this one.
constexpr const char* kServiceAccount = "NT AUTHORITY\\LocalService";
constexpr const char* kServiceDescription =
    "Lets the presenter's ClumaDeck console find this computer and lets its users ask the "
    "presenter to look at their screen.";
constexpr std::size_t kLogLimitBytes = 64 * 1024;

ServiceDefinition Definition() {
    return {"cluma-agent",
            "the agent",
            kServiceName,
            kServiceDisplayName,
            kServiceDescription,
            kServiceAccount,
            " The remembered console and the log stay in " + DefaultStateFolder() + "."};
}

// The room's console key given to service install, as the service's command line carries it
// to service run; empty: the default file, when it is there.
std::string givenConsoleKeyPath;

int Install(const AgentOptions& options, std::ostream& out, std::ostream& err) {
    std::string runArguments;
    if (!options.consoleKeyPath.empty()) {
        // Checked now, by the administrator who gives it, rather than found wrong at each start;
        // the service starts in another folder, so the path is made whole.
        std::error_code failed;
        const std::string path = std::filesystem::absolute(options.consoleKeyPath, failed).string();
        std::optional<keyed::PublicKey> key;
        std::string error;
        if (failed || !ReadConsoleKeySetting(path, true, key, error)) {
            err << "cluma-agent: the service was not installed: "
                << (failed ? "cannot find " + options.consoleKeyPath : error) << "\n";
            return 1;
        }
        runArguments = " --console-key \"" + path + "\"";
    }
    bool updated = false;
    if (!InstallService(Definition(), updated, err, runArguments)) {
        return 1;
    }
    std::string error;
    NodeSettingsChange change{options.nameGiven, options.name, options.console, options.bindAddress,
                              options.port};
    if (!WriteNodeSettings(change, error)) {
        err << "cluma-agent: cannot store the service's settings under HKLM\\"
            << kServiceParametersKey << ": " << error << "\n";
        return 1;
    }
    if (!PrepareStateFolder(StateFolderClaim::always, error)) {
        err << "cluma-agent: " << error << "\n";
        return 1;
    }
    out << "cluma-agent: " << (updated ? "updated" : "installed") << " the service " << kServiceName
        << " (\"" << kServiceDisplayName << "\"), started with Windows as LocalService.\n"
        << "Start it now with: net start " << kServiceName << "\n";
    return 0;
}

// The service's work: serves the probe until the service is stopped; the serving loop looks
// at the stop flag every half second.
DWORD Serve(const ServiceSignals& signals) {
    // Running from the start: the agent may wait long for its address (at boot, before the
    // network is up), and a service still "start pending" takes no stop; an upgrade's stop
    // would wait for it and roll back. The serving loop looks at the stop flag while it waits.
    signals.reportRunning();
    std::string folderError;
    bool folderReady = PrepareStateFolder(StateFolderClaim::whenCreated, folderError);
    BoundedLog log(DefaultStateFolder() + "\\agent-log.txt", kLogLimitBytes);
    if (!folderReady) {
        log << "cluma-agent: " << folderError << "\n";
    }
    NodeSettings node = ReadNodeSettings(log);
    ServeSettings settings;
    settings.name = node.name;
    settings.bindAddress = node.bindAddress;
    settings.port = node.port;
    settings.pinnedConsole = node.pinnedConsole;
    settings.statePath = DefaultConsoleStatePath();
    settings.keyPort = kKeyPort;
    // The system's own calls: the service never writes them to a record instead.
    const std::unique_ptr<PcActions> actions = MakeSystemPcActions("");
    settings.actions = actions.get();
    std::string keyError;
    settings.consoleKeyGiven = !givenConsoleKeyPath.empty();
    settings.consoleKeyPath =
        settings.consoleKeyGiven ? givenConsoleKeyPath : DefaultConsoleKeyPath();
    if (!ReadConsoleKeySetting(settings.consoleKeyPath, settings.consoleKeyGiven,
                               settings.consoleKey, keyError)) {
        log << "cluma-agent: " << keyError << "\n";
        return 78; // sysexits' "configuration error"
    }
    int code = 1;
    if (platform::StartNetworking(2, 2)) {
        code = ServeProbes(settings, signals.stop, log, log);
        platform::StopNetworking();
    } else {
        log << "cluma-agent: the network could not be started on this machine\n";
    }
    return static_cast<DWORD>(code);
}

int Run(std::ostream& err) {
    static const ServiceBody body{kServiceName, false, Serve};
    DWORD exitCode = 0;
    DWORD error = ERROR_SUCCESS;
    if (!RunAsService(body, exitCode, error)) {
        if (error == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
            err << "cluma-agent: 'service run' is for the Windows service manager; to run the "
                   "agent by hand, use 'cluma-agent serve'.\n";
            return 64;
        }
        err << "cluma-agent: cannot start as a service: " << platform::ErrorText(error) << "\n";
        return 1;
    }
    return static_cast<int>(exitCode);
}

} // namespace

int RunServiceCommand(const AgentOptions& options, std::ostream& out, std::ostream& err) {
    switch (options.mode) {
    case AgentMode::serviceInstall:
        return Install(options, out, err);
    case AgentMode::serviceRemove:
        return RemoveService(Definition(), out, err);
    default:
        givenConsoleKeyPath = options.consoleKeyPath;
        return Run(err);
    }
}
