#include "screen/software_sas_policy.h"

std::string SoftwareSasRefusal(std::optional<std::uint32_t> policy) {
    if (policy == 1 || policy == 3) {
        return "";
    }
    const std::string where = std::string("HKLM\\") + kSoftwareSasKey + "\\" + kSoftwareSasValue;
    if (!policy) {
        return std::string("cannot raise Ctrl+Alt+Del: ") + where +
               " is not set, so Windows lets no service raise it (the agent's package sets it "
               "to 1)";
    }
    return std::string("cannot raise Ctrl+Alt+Del: ") + where + " is " + std::to_string(*policy) +
           ", which does not let services raise it (1 or 3 does)";
}
