// A show's ticket as bytes: fixed length, binary.
//   0  4  magic "CST1"       76 4  group (IPv4, network order)
//   4  8  show id            80 2  port (little-endian)
//  12 32  stream key         82 1  1: in a window, 0: full-screen
//  44 32  the show's public key
#include "show/show_stream.h"

#include "platform/multicast.h"
#include "platform/net.h"

#include <cstring>

namespace show {
namespace {

constexpr char kTicketMagic[4] = {'C', 'S', 'T', '1'};
constexpr std::size_t kTicketBytes = 83;
static_assert(kTicketBytes <= kMaxShowTicketBytes);

} // namespace

std::string EncodeShowTicket(const ShowTicket& ticket) {
    std::string out(kTicketBytes, '\0');
    std::memcpy(out.data(), kTicketMagic, 4);
    for (int i = 0; i < 8; ++i)
        out[4 + i] = static_cast<char>(ticket.showId >> (8 * i));
    std::memcpy(out.data() + 12, ticket.streamKey.data(), 32);
    std::memcpy(out.data() + 44, ticket.senderPublicKey.data(), 32);
    // A group that is no multicast address is written as 0.0.0.0, which no reader takes.
    std::uint32_t group = 0;
    if (!platform::IsMulticastGroup(ticket.group) ||
        !platform::ParseIpv4(ticket.group.c_str(), group))
        group = 0;
    std::memcpy(out.data() + 76, &group, 4);
    out[80] = static_cast<char>(ticket.port & 0xff);
    out[81] = static_cast<char>(ticket.port >> 8);
    out[82] = ticket.inWindow ? 1 : 0;
    return out;
}

std::optional<ShowTicket> ParseShowTicket(std::string_view bytes) {
    if (bytes.size() != kTicketBytes || std::memcmp(bytes.data(), kTicketMagic, 4) != 0)
        return std::nullopt;
    const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
    ShowTicket ticket;
    for (int i = 0; i < 8; ++i)
        ticket.showId |= std::uint64_t(in[4 + i]) << (8 * i);
    std::memcpy(ticket.streamKey.data(), in + 12, 32);
    std::memcpy(ticket.senderPublicKey.data(), in + 44, 32);
    ticket.group = std::to_string(in[76]) + "." + std::to_string(in[77]) + "." +
                   std::to_string(in[78]) + "." + std::to_string(in[79]);
    ticket.port = static_cast<std::uint16_t>(in[80] | (in[81] << 8));
    if (ticket.showId == 0 || ticket.port == 0 || in[82] > 1 ||
        !platform::IsMulticastGroup(ticket.group))
        return std::nullopt;
    ticket.inWindow = in[82] == 1;
    return ticket;
}

} // namespace show
