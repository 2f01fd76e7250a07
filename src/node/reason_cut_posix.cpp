// Reasons typed on Linux are UTF-8.
#include "node/ask_request.h"
#include "node/text_cut.h"

std::string CutReason(std::string_view reason, std::size_t maxBytes) {
    return std::string(CutUtf8(reason, maxBytes));
}
