// What a PC makes of a show's packets. The input is a run of packets; each is taken as it
// stands (the checks before any crypto) or, when its first byte says so, sealed and vouched for
// with the show's own keys first, so that everything after the checks of authenticity (sizes,
// the lists, the parts, the tile streams) meets bytes of the fuzzer's choice too. Properties:
// no crash or overrun (the sanitizers), the picture always holds exactly its size's pixels, and
// it changes exactly when Take says so (a refused packet changes no pixel).
#include "fuzz_input.h"
#include "show/packet_seal.h"
#include "show/show_stream.h"

#include <sodium.h>

#include <vector>

namespace {

using namespace show;

struct Console {
    ShowTicket ticket;
    wire::SecretKey secretKey{};
    Console() {
        FUZZ_CHECK_CALL(sodium_init() >= 0);
        std::uint8_t seed[crypto_sign_SEEDBYTES] = {7};
        crypto_sign_seed_keypair(ticket.senderPublicKey.data(), secretKey.data(), seed);
        ticket.showId = 99;
        ticket.streamKey.fill(3);
        ticket.group = "239.255.72.57";
        ticket.port = 12359;
    }
};

std::vector<std::uint8_t> Sealed(const Console& console, const wire::Header& h,
                                 const std::string& payload) {
    std::vector<std::uint8_t> out(kMaxShowPacketBytes + wire::kSignedOverheadBytes);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.data());
    out.resize(
        h.kind == wire::Kind::tile
            ? wire::SealPacket(h, bytes, payload.size(), console.ticket.streamKey, out.data())
            : wire::SealSignedPacket(h, bytes, payload.size(), console.ticket.streamKey,
                                     console.secretKey, out.data()));
    return out;
}

// Take says whether the picture changed, and nothing else changes it: a refused packet (and a
// list that brings nothing new) leaves every pixel as it was.
void TakeChecked(ShowReceiver& receiver, const std::vector<std::uint8_t>& packet) {
    const Picture before = receiver.Shown();
    const bool changed =
        receiver.Take(packet.data(), packet.size(), std::chrono::steady_clock::now());
    const Picture& shown = receiver.Shown();
    FUZZ_CHECK(shown.pixels.size() == std::size_t(shown.width) * shown.height);
    FUZZ_CHECK(changed == !(shown == before));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Console console;
    ShowReceiver receiver(console.ticket);
    FuzzInput input(data, size);
    std::uint64_t packet = 1;
    while (!input.AtEnd()) {
        const std::uint8_t how = input.Byte();
        const std::size_t length = std::size_t(input.Byte()) << 3;
        const std::string bytes = input.Bytes(length);
        if ((how & 1) == 0) {
            TakeChecked(receiver, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            continue;
        }
        // A packet of the show: the header's fields from the input, small pictures only.
        FuzzInput fields(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        wire::Header h;
        h.kind = static_cast<wire::Kind>(1 + fields.Byte() % 3);
        h.width = 1 + fields.Byte() % 200;
        h.height = 1 + fields.Byte() % 200;
        h.showId = console.ticket.showId;
        h.frame = fields.Byte();
        h.packet = packet + (how >> 4);
        if (h.kind == wire::Kind::tile) {
            h.tileX = 64 * (fields.Byte() % 4);
            h.tileY = 64 * (fields.Byte() % 4);
            h.streamBytes = fields.Byte() | (fields.Byte() << 8);
            h.parts = wire::PartCount(h.streamBytes);
            h.part = h.parts == 0 ? 0 : fields.Byte() % h.parts;
        }
        const std::string payload = fields.Rest();
        const auto sealed = Sealed(console, h, payload);
        packet = h.packet + 1;
        if (h.kind == wire::Kind::tile) {
            // The list that vouches for it, before or after it.
            wire::Header list = h;
            list.kind = wire::Kind::picture;
            list.packet = packet++;
            list.tileX = list.tileY = list.part = list.parts = 0;
            list.streamBytes = 0;
            std::string entries(wire::kListHeadBytes, '\0');
            wire::PutNumber(reinterpret_cast<std::uint8_t*>(entries.data()), h.packet, 8);
            wire::PutNumber(reinterpret_cast<std::uint8_t*>(entries.data()) + 8, 1, 2);
            const auto hash = wire::HashOf(sealed.data(), sealed.size());
            entries.append(hash.begin(), hash.end());
            const auto vouching = Sealed(console, list, entries);
            if (how & 2) {
                TakeChecked(receiver, sealed);
                TakeChecked(receiver, vouching);
            } else {
                TakeChecked(receiver, vouching);
                TakeChecked(receiver, sealed);
            }
        } else {
            TakeChecked(receiver, sealed);
        }
    }
    return 0;
}
