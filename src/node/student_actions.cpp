/*
 * Converts student action requests and answers to and from their text forms, so that one side
 * encodes and the other parses. Parsing is strict: the size limit is checked first, prefixes must
 * match exactly, and anything else gives nullopt.
 */
#include "node/student_actions.h"

#include "room/agent_requests.h"

namespace {

constexpr std::string_view kOpen = "open ";
constexpr std::string_view kLogoff = "logoff";
constexpr std::string_view kOk = "ok";
constexpr std::string_view kFailed = "failed: ";

} // namespace

std::string EncodeStudentActionRequest(const StudentActionRequest& request) {
    return request.kind == StudentActionRequest::Kind::open ? std::string(kOpen) + request.address
                                                            : std::string(kLogoff);
}

std::optional<StudentActionRequest> ParseStudentActionRequest(std::string_view text) {
    if (text.size() > kMaxStudentActionBytes) {
        return std::nullopt;
    }
    StudentActionRequest request;
    // A default StudentActionRequest is already a logoff, so nothing is filled in; "logoff " with
    // a trailing space fails here and then fails the "open " check.
    if (text == kLogoff) {
        return request;
    }
    // Checked again here: the launcher starts the student's browser with it.
    if (text.substr(0, kOpen.size()) != kOpen || !IsWebAddress(text.substr(kOpen.size()))) {
        return std::nullopt;
    }
    request.kind = StudentActionRequest::Kind::open;
    // The address is copied out because text may not outlive the request.
    request.address = std::string(text.substr(kOpen.size()));
    return request;
}

std::string StudentActionAnswer(const std::string& why) {
    return why.empty() ? std::string(kOk) : std::string(kFailed) + why;
}

std::optional<std::string> StudentActionWhy(std::string_view answer) {
    if (answer == kOk) {
        return std::string();
    }
    // A bare "failed: " of exactly eight bytes is refused, so a returned why is never empty;
    // "failed: x" gives "x".
    if (answer.size() > kFailed.size() && answer.size() <= kMaxStudentActionBytes &&
        answer.substr(0, kFailed.size()) == kFailed) {
        return std::string(answer.substr(kFailed.size()));
    }
    return std::nullopt;
}
