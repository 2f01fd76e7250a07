#include "console/room_command.h"

#include "keyed/pc_key_pins.h"

#include <algorithm>

namespace {

const char* ActionWords(PowerAction action) {
    switch (action) {
    case PowerAction::restart:
        return "restart";
    case PowerAction::logoff:
        return "log off";
    case PowerAction::shutdown:
        break;
    }
    return "shut down";
}

// An agent answers "open" once the student's session has started the browser, which may take
// up to kOpenAnswerMs; everything else it answers at once.
int AnswerWaitMs(const AgentRequest& request) {
    return request.kind == AgentRequest::Kind::open ? kOpenAnswerMs : keyed::kProofWholeMs;
}

std::size_t Distinct(std::vector<std::string> addresses) {
    std::sort(addresses.begin(), addresses.end());
    return static_cast<std::size_t>(std::unique(addresses.begin(), addresses.end()) -
                                    addresses.begin());
}

} // namespace

keyed::RoomProver::Prove CommandProof(keyed::SecretKey console, std::uint16_t port,
                                      std::string consoleAddress, std::string pinsPath,
                                      AgentRequest request) {
    return [console = std::move(console), port, consoleAddress = std::move(consoleAddress),
            pinsPath = std::move(pinsPath), line = EncodeAgentRequest(request),
            stepMs = AnswerWaitMs(request)](const std::string& address,
                                            const std::atomic<bool>& stop) {
        // A machine that took a PC's address is sent nothing meant for the PC.
        const keyed::KeyVerdict pinned = [&](const keyed::PublicKey& key) {
            return keyed::CheckPcKey(pinsPath, address, key) != keyed::PinVerdict::changed;
        };
        return keyed::ProveToPc("", address, port, console, pinned, stepMs, &stop, consoleAddress,
                                {line});
    };
}

std::string CommandNote(const AgentRequest& request, const keyed::ProofResult& result) {
    const bool power = request.kind == AgentRequest::Kind::power;
    const std::string action = power ? ActionWords(request.power) : "open";
    if (result.outcome == keyed::ProofOutcome::refused) {
        return "trusts another console";
    }
    if (result.outcome == keyed::ProofOutcome::pcRefused) {
        return "this PC's key changed";
    }
    const std::string reply =
        result.outcome == keyed::ProofOutcome::accepted && !result.replies.empty()
            ? result.replies.front()
            : std::string();
    if (power && reply == "power ok") {
        return action + " sent";
    }
    if (power && reply.rfind("power cannot", 0) == 0) {
        return "cannot " + action;
    }
    if (!power && reply == "open ok") {
        return "opened";
    }
    if (!power && reply == "open refused") {
        return "address refused";
    }
    return action + " failed";
}

RoomCommand::RoomCommand(AgentRequest request, keyed::RoomProver::Prove prove,
                         const std::vector<std::string>& addresses, Report report)
    : request_(std::move(request)), report_(std::move(report)), left_(Distinct(addresses)),
      prover_(
          std::move(prove),
          [this](const std::string& address, const keyed::ProofResult& result) {
              if (report_) {
                  report_(address, CommandNote(request_, result));
              }
              --left_;
          },
          // The whole proof, and the wait for an answer that comes late on purpose.
          keyed::kProofWholeMs + (request_.kind == AgentRequest::Kind::open ? kOpenAnswerMs : 0)) {
    prover_.Ask(addresses);
}
