// cluma-agent: the node agent. Answers the console's probe with this machine's display name,
// remembers that console, and sends screen-push requests to it.
#include "agent/agent_ask.h"
#include "agent/agent_options.h"
#include "agent/agent_serve.h"
#include "agent/agent_service.h"
#include "agent/pc_actions.h"
#include "agent/serve_privilege.h"
#include "node/console_key_setting.h"
#include "node/console_key_trust.h"
#include "node/console_state.h"
#include "platform/net.h"
#include "platform/stop_request.h"
#include "room/room_protocol.h"

#include <atomic>
#include <iostream>
#include <memory>

// Each mode returns from its own branch: help, open, the service commands and the trust reset come
// before networking starts, and only serving meets the refusal check and the console key.
int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    std::string error;
    AgentOptions options = ParseAgentOptions(words, error);
    if (!error.empty()) {
        std::cerr << "cluma-agent: " << error << "\n\n" << AgentUsage();
        return 64;
    }
    if (options.mode == AgentMode::help) {
        std::cout << AgentUsage();
        return 0;
    }
    if (options.mode == AgentMode::open) {
        // The opener's result is returned unchanged as the exit code.
        return OpenWebAddressHere(options.webAddress, std::cerr);
    }
    if (options.mode == AgentMode::serviceInstall || options.mode == AgentMode::serviceRemove ||
        options.mode == AgentMode::serviceRun) {
        return RunServiceCommand(options, std::cout, std::cerr);
    }
    if (options.mode == AgentMode::trustReset) {
        // Forgetting only touches the state file, so no network is needed; an empty path falls
        // back to the default, as serving does.
        std::string statePath =
            options.statePath.empty() ? DefaultConsoleStatePath() : options.statePath;
        std::string error;
        if (!ForgetConsole(statePath, error)) {
            std::cerr << "cluma-agent: " << error << "\n";
            return 1;
        }
        std::cout << "cluma-agent: forgot the console (its key and its address); this PC keeps "
                     "its own key, and the next console that proves itself is trusted\n";
        return 0;
    }
    if (!platform::StartNetworking(2, 2)) {
        std::cerr << "cluma-agent: the network could not be started on this machine\n";
        return 1;
    }
    if (options.mode == AgentMode::ask) {
        AskSettings ask;
        ask.console = options.console;
        ask.bind = options.bindAddress;
        ask.statePath = options.statePath;
        // A port of 0 means none was given, so the push port is used.
        ask.port = options.port != 0 ? options.port : kPushPort;
        ask.reason = options.reason;
        return AskForAttention(ask, std::cout, std::cerr);
    }
    // Checked after ask, which does not need it, and before any serving setting is read.
    if (std::string refusal = RefusalToServe(); !refusal.empty()) {
        std::cerr << refusal << "\n";
        return 77; // sysexits' "permission denied", as 64 is its "usage"
    }
    ServeSettings serve;
    // The host name is used only when no name was given.
    serve.name = options.nameGiven ? options.name : platform::LocalHostName();
    serve.bindAddress = options.bindAddress;
    serve.port = options.port != 0 ? options.port : kProbePort;
    serve.verbose = options.verbose;
    serve.statePath = options.statePath.empty() ? DefaultConsoleStatePath() : options.statePath;
    serve.pinnedConsole = options.console;
    serve.keyPort = kKeyPort;
    // actions owns the implementation and serve.actions only borrows it; both live until main
    // returns, so the pointer outlasts ServeProbes.
    const std::unique_ptr<PcActions> actions = MakeSystemPcActions(options.powerRecord);
    serve.actions = actions.get();
    // Without a relay port, both screen ports keep ServeSettings' own values.
    if (options.relayScreen != 0) {
        serve.screenPort = kScreenPort;
        serve.screenRelayPort = options.relayScreen;
    }
    std::string keyError;
    serve.consoleKeyGiven = !options.consoleKeyPath.empty();
    serve.consoleKeyPath = serve.consoleKeyGiven ? options.consoleKeyPath : DefaultConsoleKeyPath();
    // ReadConsoleKeySetting is told whether the path was given or defaulted; a failed read ends
    // the agent before it serves.
    if (!ReadConsoleKeySetting(serve.consoleKeyPath, serve.consoleKeyGiven, serve.consoleKey,
                               keyError)) {
        std::cerr << "cluma-agent: " << keyError << "\n";
        return 78; // sysexits' "configuration error"
    }
    // Static storage keeps the flag at one address for the whole program, so the stop handler
    // holding that address never points into a frame that has ended.
    static std::atomic<bool> stop{false};
    platform::InstallStopRequestHandler(&stop);
    // The stop flag goes along so that a stop request reaches serving; its result is the exit
    // code.
    return ServeProbes(serve, stop, std::cout, std::cerr);
}
