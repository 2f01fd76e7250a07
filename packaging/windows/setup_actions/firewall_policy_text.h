// What the packages tell the installer's log once their firewall rules are made: netsh says
// "Ok." even where Group Policy keeps the rules from taking effect, so the install would look
// sound while no console can connect.
#pragma once

#include <optional>
#include <string>

// The firewall's own answer to "would a local rule take effect on the current networks?"
// (INetFwPolicy2::LocalPolicyModifyState), or that it could not be asked.
enum class FirewallModifyState { ok, groupPolicyOverride, inboundBlocked, unknown };

// The warning for the log, naming the ports the rules open ("TCP 12357,12358,5900"); nullopt
// when the rules take effect.
std::optional<std::string> FirewallPolicyWarning(FirewallModifyState state,
                                                 const std::string& ports);
