#include "screen/screen_options.h"

#include "node/option_words.h"

namespace {

// A handle's value as the launcher writes it: decimal digits only, from 1 to 2^32 - 1 (handles
// are 32-bit values on 64-bit Windows too).
bool ParseHandleWord(const std::string& text, std::uint32_t& handle) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    const unsigned long long value = std::stoull(text);
    if (value == 0 || value > 0xffffffffULL) {
        return false;
    }
    handle = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

ScreenOptions ParseScreenOptions(const std::vector<std::string>& words, std::string& error) {
    ScreenOptions options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--help" || word == "-h" || word == "/?") {
            options.help = true;
        } else if (word == "--port") {
            if (i + 1 >= words.size()) {
                error = "--port needs a port number from 1 to 65535";
                return options;
            }
            if (!ParsePortWord(words[++i], options.port)) {
                error = "--port needs a port number from 1 to 65535, not '" + words[i] + "'";
                return options;
            }
        } else if (word == "--address") {
            if (i + 1 >= words.size() || words[i + 1].empty() || words[i + 1].size() > 15 ||
                words[i + 1].find_first_not_of("0123456789.") != std::string::npos) {
                error = "--address needs a dotted IPv4 address of this PC";
                return options;
            }
            options.address = words[++i];
        } else if (word == "--show-no-multicast") {
            options.showWithoutMulticast = true;
        } else if (word == "--sas-event") {
            if (i + 1 >= words.size() ||
                !ParseHandleWord(words[i + 1], options.secureAttentionEvent)) {
                error = "--sas-event needs the handle of the launcher's event";
                return options;
            }
            ++i;
        } else {
            error = "unknown option '" + word + "'";
            return options;
        }
    }
    return options;
}

const char* ScreenUsage() {
    return "Usage: cluma-screen [--port N] [--address A]\n"
           "Serves this PC's screen to the ClumaDeck console that this PC trusts (the agent's\n"
           "pinned console, else the one that last searched it), on TCP port N (5900), on\n"
           "this PC's address A alone when given.\n"
           "The ClumaDeckScreen service starts it with --sas-event, through which it asks the\n"
           "service to raise Ctrl+Alt+Del.\n";
}
