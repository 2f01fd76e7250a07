#include "support/console_prover.h"

#include "keyed/console_prover.h"

std::string ProveConsoleFrom(const char* source, const char* agent, std::uint16_t keyPort,
                             const keyed::SecretKey& console) {
    const keyed::ProofResult result = keyed::ProveToPc(
        source, agent, keyPort, console, [](const keyed::PublicKey&) { return true; }, 5000);
    switch (result.outcome) {
    case keyed::ProofOutcome::accepted:
        return result.answer;
    case keyed::ProofOutcome::refused:
        return "refused";
    case keyed::ProofOutcome::unreachable:
        return "no connection";
    default:
        return "handshake failed";
    }
}
