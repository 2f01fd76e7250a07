#include "setup_actions/firewall_policy_text.h"

std::optional<std::string> FirewallPolicyWarning(FirewallModifyState state,
                                                 const std::string& ports) {
    const std::string opened = ports.empty() ? "the ports of the deployment guide" : ports;
    switch (state) {
    case FirewallModifyState::ok:
        return std::nullopt;
    case FirewallModifyState::groupPolicyOverride:
        return "Warning: Group Policy does not apply local firewall rules on this PC's current "
               "network, so the rules just made have no effect: the console cannot connect "
               "until the school's firewall policy allows " +
               opened + " in (or allows local rules).";
    case FirewallModifyState::inboundBlocked:
        return "Warning: the firewall blocks every incoming connection on this PC's current "
               "network, whatever its rules say: the console cannot connect until incoming "
               "connections are allowed for " +
               opened + ".";
    case FirewallModifyState::unknown:
        break;
    }
    return "Warning: the firewall could not be asked whether its rules take effect on this PC's "
           "current network: if the console cannot connect, check that Group Policy allows " +
           opened + " in.";
}
