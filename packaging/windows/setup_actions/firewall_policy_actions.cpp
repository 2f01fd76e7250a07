// Deferred, as the system account, once the firewall rules are made: asks the firewall whether
// a local rule takes effect on the current networks and, where Group Policy or a blocking
// setting keeps it from doing so, says so in the installer's log (and, with a user interface,
// in a warning box). It never fails the install: the rules are in place for the day the
// policy allows them, and the school may open the ports in the policy itself.
#include <windows.h>

// The firewall's class and interface identifiers are defined here: no import library of
// MinGW's holds them.
#include <initguid.h>

#include <netfw.h>
#include <objbase.h>

#include "setup_actions/firewall_policy_text.h"
#include "setup_actions/msi_session.h"

namespace {

// COM for this thread, as long as the action runs.
class ComScope {
public:
    ComScope() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (started_) {
            CoUninitialize();
        }
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool started_;
};

FirewallModifyState AskFirewall() {
    ComScope com;
    INetFwPolicy2* policy = nullptr;
    if (FAILED(CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_INetFwPolicy2, reinterpret_cast<void**>(&policy))) ||
        policy == nullptr) {
        return FirewallModifyState::unknown;
    }
    NET_FW_MODIFY_STATE state = NET_FW_MODIFY_STATE_OK;
    const HRESULT asked = policy->get_LocalPolicyModifyState(&state);
    policy->Release();
    if (FAILED(asked)) {
        return FirewallModifyState::unknown;
    }
    switch (state) {
    case NET_FW_MODIFY_STATE_OK:
        return FirewallModifyState::ok;
    case NET_FW_MODIFY_STATE_GP_OVERRIDE:
        return FirewallModifyState::groupPolicyOverride;
    case NET_FW_MODIFY_STATE_INBOUND_BLOCKED:
        return FirewallModifyState::inboundBlocked;
    }
    return FirewallModifyState::unknown;
}

} // namespace

// CustomActionData: the ports the package's rules open, as the warning names them.
extern "C" UINT __stdcall CheckFirewallPolicy(MSIHANDLE install) {
    std::string ports;
    NarrowAscii(Property(install, L"CustomActionData"), ports);
    const FirewallModifyState state = AskFirewall();
    if (std::optional<std::string> warning = FirewallPolicyWarning(state, ports)) {
        Warn(install, Widen(*warning));
    } else {
        Report(install, L"The firewall applies the rules just made on this PC's current network.",
               false);
    }
    return ERROR_SUCCESS;
}
