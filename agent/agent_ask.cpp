/*
 * Builds an AskRequest from the settings, finds which console to ask, cuts the reason, sends it
 * and prints the described outcome, returning the exit code.
 */
#include "agent/agent_ask.h"

#include "node/ask_request.h"

#include <ostream>

int AskForAttention(const AskSettings& settings, std::ostream& out, std::ostream& err) {
    AskRequest request;
    request.port = settings.port;
    request.connectTimeoutMs = settings.connectTimeoutMs;
    request.deliveryWaitMs = settings.deliveryWaitMs;
    // With no console found nothing is sent; an empty result marked noConsoleKnown lets
    // DescribeAskResult word this failure like the others.
    if (!ResolveAskTarget(settings.console, settings.bind, settings.statePath, request)) {
        AskResult none;
        none.outcome = AskOutcome::noConsoleKnown;
        err << DescribeAskResult(request, none) << "\n";
        return 1;
    }
    request.reason = CutReason(settings.reason);
    AskResult result = SendAskRequest(request);
    // A request the console has not taken yet (waiting) still counts as success.
    if (result.outcome != AskOutcome::delivered && result.outcome != AskOutcome::waiting) {
        err << DescribeAskResult(request, result) << "\n";
        return 1;
    }
    out << DescribeAskResult(request, result) << "\n";
    if (settings.reason.empty()) {
        out << "Note: you gave no reason, so the presenter sees only this computer's name.\n";
    } else if (request.reason.size() < settings.reason.size()) {
        out << "Note: your reason is " << settings.reason.size() << " bytes long; only its first "
            << request.reason.size() << " bytes were sent (the console reads " << kMaxReasonBytes
            << "). Keep it short.\n";
    }
    return 0;
}
