// Linux: the agent runs as its own unprivileged user in a tight sandbox (IPv4 sockets only, no
// D-Bus), so it may neither ask logind to switch the machine off nor reach a student's
// graphical session: it says so, and the console shows the PC as one that cannot.
#include "agent/pc_actions.h"

#include <ostream>

namespace {

constexpr const char* kNoPower = "this Linux agent may not switch the PC off or log its user off";
constexpr const char* kNoSession = "this Linux agent cannot reach the student's session";

class LinuxPcActions : public PcActions {
public:
    std::string PowerRefusal(PowerAction) override { return kNoPower; }
    bool ShowNotice(PowerAction, int, std::string& why) override {
        why = kNoSession;
        return false;
    }
    bool Power(PowerAction, std::string& why) override {
        why = kNoPower;
        return false;
    }
    bool Open(const std::string&, const std::atomic<bool>&, std::string& why) override {
        why = kNoSession;
        return false;
    }
};

} // namespace

std::unique_ptr<PcActions> MakeSystemPcActions(const std::string&) {
    return std::make_unique<LinuxPcActions>();
}

int OpenWebAddressHere(const std::string&, std::ostream& err) {
    err << "cluma-agent: 'open' is for the agent's service on Windows\n";
    return 1;
}
