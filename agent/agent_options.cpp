/*
 * Turns the words after the program name into AgentOptions and holds the --help text.
 * ParseAgentOptions reads the command word first, with 'service' taking a second word, then walks
 * the remaining words. For each option it asks Takes whether the command accepts it and hands its
 * value to SetValue, which checks and stores it. The first mistake stops parsing with a message in
 * error. For ask, the words left after the options are collected and joined into the reason.
 */
#include "agent/agent_options.h"

#include "node/option_words.h"

// A literal returned as is; the parser enforces the option lists through Takes, not through this
// text, so the two must be changed together.
const char* AgentUsage() {
    return "cluma-agent: lets the ClumaDeck console find this machine and lets its user ask the\n"
           "presenter to look at this screen.\n"
           "\n"
           "Usage:\n"
           "  cluma-agent serve [--name NAME] [--bind ADDRESS] [--port PORT] [--console ADDRESS]\n"
           "                    [--console-key FILE] [--relay-screen PORT] [--state FILE]\n"
           "                    [--verbose] [--power-record FILE]\n"
           "      Answer the console's search for machines (TCP port 12357) with NAME, the name\n"
           "      the presenter sees in the console's list. NAME defaults to this computer's\n"
           "      name; only its first 63 bytes are shown; an empty NAME sends nothing.\n"
           "      --bind limits the agent to one address of this machine (default: all).\n"
           "      On TCP port 12358 a console proves itself with the room's console key: the\n"
           "      one in FILE of --console-key (default: /etc/cluma-agent/console-key on\n"
           "      Linux, when there; read again at each proof, so a new key needs no\n"
           "      restart), else the first console key that proves itself, which is\n"
           "      kept beside the state file until 'trust-reset'. This PC's own key is made\n"
           "      there on the first start. Only a console that proved itself is remembered\n"
           "      in the state file, for 'ask': never one from this machine itself (unless\n"
           "      ADDRESS of --bind is a 127.x.x.x one), and another console only once the one\n"
           "      remembered has not proved itself for 70 seconds. The file is written at most\n"
           "      once a minute.\n"
           "      --console ADDRESS remembers only that console (others are still answered);\n"
           "      without a console key, the first key is kept only when it is proven from\n"
           "      ADDRESS. With neither, the agent is a trial room: it trusts the first\n"
           "      console that proves itself, from anywhere, and says so.\n"
           "      --relay-screen PORT takes the screen port 5900 and lets only a console that\n"
           "      proves itself through, sealed, to PORT on 127.0.0.1, where x11vnc serves\n"
           "      this screen (Linux).\n"
           "      A --bind ADDRESS not on this machine yet is tried again every 5 seconds.\n"
           "      --power-record FILE, a test aid, writes the notice and the shutdown calls a\n"
           "      console asks for (Windows) to FILE instead of making them, and what the screen\n"
           "      server's service answers to a log-off or a web page.\n"
           "      --verbose prints a line for every search answered. Runs until Ctrl+C or a\n"
           "      stop signal. On Linux it refuses to run as root: run it as an unprivileged\n"
           "      user, such as the package's cluma-agent.\n"
           "\n"
           "  cluma-agent ask [--console ADDRESS] [--bind ADDRESS] [--port PORT] [--state FILE]\n"
           "                  [--] REASON...\n"
           "      Ask the presenter to look at this screen: the console that last searched this\n"
           "      machine, or the one at ADDRESS (TCP port 12341). REASON is shown to the\n"
           "      presenter; it is cut to the 128 bytes the console reads. Options end at the\n"
           "      first word of REASON or at '--': every word after is part of REASON.\n"
           "\n"
           "  cluma-agent trust-reset [--state FILE]\n"
           "      As the agent's user or an administrator: forget the console, the first\n"
           "      console key kept and the console remembered in the state file, so the next\n"
           "      console that proves itself is trusted. This PC's own key stays, and so does\n"
           "      a key given with --console-key.\n"
           "\n"
           "  cluma-agent service install [--name NAME] [--bind ADDRESS] [--port PORT]\n"
           "                              [--console ADDRESS] [--console-key FILE]\n"
           "  cluma-agent service remove\n"
           "      Windows, as an administrator: install the agent as the service\n"
           "      ClumaDeckAgent (started with Windows, runs as LocalService), or stop and\n"
           "      remove it. The options are those of 'serve'; --console-key FILE (the room's\n"
           "      console key, in a folder only administrators may change) goes on the\n"
           "      service's command line. 'service run' is what the service manager starts.\n"
           "\n"
           "  cluma-agent open ADDRESS\n"
           "      Open ADDRESS (an http or https address) in this user's default browser: what\n"
           "      the agent's service starts in the student's session, as the student, when\n"
           "      the console sends a web page (Windows).\n"
           "\n"
           "  cluma-agent --help\n"
           "      Show this text.\n"
           "\n"
           "State file: %ProgramData%\\ClumaDeck\\agent-state.txt on Windows;\n"
           "/var/lib/cluma-agent/state for root on Linux, otherwise\n"
           "~/.local/state/cluma-agent/state.\n"
           "The firewall must let TCP 12357 and 12358 in on this machine, and TCP 12341 in on\n"
           "the presenter's PC.\n";
}

namespace {

// Which options each command takes.
bool Takes(AgentMode mode, const std::string& option) {
    switch (mode) {
    case AgentMode::serve:
        return option == "--name" || option == "--bind" || option == "--port" ||
               option == "--console" || option == "--state" || option == "--verbose" ||
               option == "--console-key" || option == "--relay-screen" ||
               option == "--power-record";
    case AgentMode::trustReset:
        return option == "--state";
    case AgentMode::ask:
        return option == "--bind" || option == "--port" || option == "--console" ||
               option == "--state";
    case AgentMode::serviceInstall:
        return option == "--name" || option == "--bind" || option == "--port" ||
               option == "--console" || option == "--console-key";
    case AgentMode::serviceRun:
        return option == "--console-key"; // as service install put it on the command line
    // serviceRemove reaches here and takes no option; help and open never do, because the parser
    // returns for them before reading options.
    default:
        return false;
    }
}

// Stores one option's value after the check that option needs; an option with no branch here is
// accepted unchanged. Returns false with error set, which ends parsing.
bool SetValue(AgentOptions& options, const std::string& option, const std::string& value,
              std::string& error) {
    if (option == "--name") {
        // An empty value is accepted; nameGiven still records that a name was chosen, even an
        // empty one.
        options.name = value;
        options.nameGiven = true;
    } else if (option == "--relay-screen") {
        if (!ParsePortWord(value, options.relayScreen)) {
            error = "--relay-screen needs a number from 1 to 65535, not '" + value + "'";
            return false;
        }
    } else if (option == "--console-key") {
        // Only emptiness is checked here; whether the file exists or can be read is not.
        if (value.empty()) {
            error = "--console-key needs a file name";
            return false;
        }
        options.consoleKeyPath = value;
    } else if (option == "--power-record") {
        if (value.empty()) {
            error = "--power-record needs a file name";
            return false;
        }
        options.powerRecord = value;
    } else if (option == "--state") {
        if (value.empty()) {
            error = "--state needs a file name";
            return false;
        }
        options.statePath = value;
    } else if (option == "--bind") {
        // The value is stored before the check, so after a failed check the rejected text stays in
        // bindAddress; the rule that options are not used once error is set covers this.
        options.bindAddress = value;
        if (!IsFourNumberAddress(value)) {
            error = "--bind needs an address such as 192.168.1.23, not '" + value + "'";
            return false;
        }
    } else if (option == "--console") {
        options.console = value;
        if (!IsFourNumberAddress(value)) {
            error =
                "--console needs the presenter's address such as 192.168.1.10, not '" + value + "'";
            return false;
        }
    } else if (option == "--port") {
        if (!ParsePortWord(value, options.port)) {
            error = "--port needs a number from 1 to 65535, not '" + value + "'";
            return false;
        }
    }
    return true;
}

} // namespace

// Returns at the first mistake with error set, and later words are never looked at. Mode may
// already be set by then, so callers go by error, not by mode.
AgentOptions ParseAgentOptions(const std::vector<std::string>& words, std::string& error) {
    AgentOptions options;
    error.clear();
    // No words, or a help word in first place, yields the default options, whose mode is help,
    // with error left empty.
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        return options;
    }
    // Index of the first option word: 1 after a single command word, 2 after 'service' and its
    // action.
    std::size_t first = 1;
    // The command as named in 'does not belong to' messages, for example "service install".
    std::string command = words[0];
    if (words[0] == "serve") {
        options.mode = AgentMode::serve;
    } else if (words[0] == "ask") {
        options.mode = AgentMode::ask;
    } else if (words[0] == "open") {
        // The address alone, as the service passes it: nothing else is taken.
        if (words.size() != 2) {
            error = "open needs one web address";
            return options;
        }
        options.mode = AgentMode::open;
        options.webAddress = words[1];
        return options;
    } else if (words[0] == "trust-reset") {
        options.mode = AgentMode::trustReset;
    } else if (words[0] == "service") {
        // A bare 'service' gives an empty action, which falls to the error below.
        std::string action = words.size() > 1 ? words[1] : "";
        command = "service " + action;
        first = 2;
        if (action == "install") {
            options.mode = AgentMode::serviceInstall;
        } else if (action == "remove") {
            options.mode = AgentMode::serviceRemove;
        } else if (action == "run") {
            options.mode = AgentMode::serviceRun;
        } else {
            error = "service needs 'install', 'remove' or 'run'";
            return options;
        }
    } else {
        error = "unknown command '" + words[0] +
                "' (use 'serve', 'ask', 'trust-reset', 'service' or 'open')";
        return options;
    }
    std::vector<std::string> reasonWords;
    // Options end at "--" and at the reason's first word: from there on every word is the
    // reason's, so a student may ask "how do I use --port in ssh".
    bool optionsEnded = false;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        // After options end, each word belongs to the reason; only ask has one, so any other
        // command rejects it, as in 'serve -- extra'.
        if (optionsEnded) {
            if (options.mode != AgentMode::ask) {
                error = "unexpected word '" + word + "'";
                return options;
            }
            reasonWords.push_back(word);
            continue;
        }
        // The first '--' is dropped rather than added to the reason; a second one is a reason
        // word, so 'ask -- -- hi' gives the reason "-- hi".
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Help wins over options already read and returns without error. It is not looked for once
        // options have ended, so 'ask -- --help' sends "--help" as the reason.
        if (word == "--help" || word == "-h") {
            options.mode = AgentMode::help;
            return options;
        }
        // An option is two dashes and at least one more character; single-dash words such as '-v',
        // or a lone '-', count as plain words, so ask starts its reason with them and the other
        // commands reject them.
        bool isOption = word.size() > 2 && word[0] == '-' && word[1] == '-';
        if (!isOption) {
            if (options.mode != AgentMode::ask) {
                error = "unexpected word '" + word + "'";
                return options;
            }
            optionsEnded = true;
            reasonWords.push_back(word);
            continue;
        }
        // A word the command does not take is told apart: a name that some command takes is
        // reported as not belonging to this command, anything else as unknown. For example, 'ask
        // --name x' gives "--name does not belong to 'ask'". This list must name every option
        // found in Takes.
        if (!Takes(options.mode, word)) {
            bool known = word == "--name" || word == "--bind" || word == "--port" ||
                         word == "--console" || word == "--state" || word == "--verbose" ||
                         word == "--console-key" || word == "--relay-screen" ||
                         word == "--power-record";
            error = known ? word + " does not belong to '" + command + "'"
                          : "unknown option '" + word + "'";
            return options;
        }
        // --verbose is the only option with no value, and Takes lets it through only for serve.
        if (word == "--verbose") {
            options.verbose = true;
            continue;
        }
        // Every other option takes the next word as its value; 'serve --port' with nothing after
        // it fails here.
        if (i + 1 >= words.size()) {
            error = word + " needs a value";
            return options;
        }
        // ++i consumes the value word whatever it looks like, so 'serve --name --verbose' names
        // the agent "--verbose" and leaves verbose false.
        if (!SetValue(options, word, words[++i], error)) {
            return options;
        }
    }
    // Reason words are joined with single spaces, so the words "how", "do" give "how do". An ask
    // with no reason words leaves reason empty, which is not an error here.
    for (const std::string& word : reasonWords) {
        options.reason += (options.reason.empty() ? "" : " ") + word;
    }
    return options;
}
