// The console's side of a keyed connection to one PC: it proves itself with the console's key
// and says hello with its own address, so that the PC's agent remembers it as its console (and
// takes that address from inside the sealed hello, not from the connection, which a relay
// could make).
#pragma once

#include "keyed/handshake.h"
#include "keyed/signing_keys.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace keyed {

enum class ProofOutcome {
    accepted,    // the PC took the console and answered
    refused,     // the PC's agent trusts another console key
    pcRefused,   // the console does not trust the PC's key
    unreachable, // nothing answers on the key port (an agent of an older build, or none)
    failed,      // the connection broke, timed out or spoke something else
};

struct ProofResult {
    ProofOutcome outcome = ProofOutcome::failed;
    PublicKey pcKey;    // the key the PC proved it holds, once it did
    std::string answer; // the agent's answer to the hello ("ok NAME", or "trial NAME")
    // The agent answered "trial NAME": it was given no console key and no console address, so
    // it trusts the first console that proved itself (this one, since it took it).
    bool trialRoom = false;
    // The agent's answers to the requests that followed an accepted hello, one each, in
    // order; fewer than asked when the connection ended on the way (the rest were not done).
    std::vector<std::string> replies;
};

// Connects to address:port from source (empty: any of this machine's addresses); each step
// gets stepMs, and a set stop ends it within a tenth of a second. The hello says
// "hello CONSOLEADDRESS", or only "hello" when consoleAddress is empty. Once the agent took
// the console, each of requests follows on the same sealed channel and waits for its answer
// (see room/agent_requests.h): only an agent that took this console is asked anything.
ProofResult ProveToPc(const std::string& source, const std::string& address, std::uint16_t port,
                      const SecretKey& console, const KeyVerdict& acceptPc, int stepMs,
                      const std::atomic<bool>* stop = nullptr,
                      const std::string& consoleAddress = {},
                      const std::vector<std::string>& requests = {});

} // namespace keyed
