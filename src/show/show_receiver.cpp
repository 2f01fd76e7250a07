#include "show/show_stream.h"

#include "show/packet_seal.h"
#include "show/replay_window.h"
#include "show/tile_codec.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace show {
namespace {

using Clock = std::chrono::steady_clock;

// Packets that fail the signature or the seal cost a signature check each (the dearest step):
// after this many in one second, the rest of that second's packets are dropped unchecked, so a
// flood to the group costs a PC at most this many checks a second.
constexpr int kMaxFailedChecksPerSecond = 64;
// Tiles being put together from their parts at once; beyond it the oldest is given up (the
// refresh brings it again).
constexpr std::size_t kMaxAssemblies = 256;

const std::size_t kMaxStreamBytes = MaxTileStreamBytes(wire::kTileSide);

bool SizeFits(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxShowSide && height <= kMaxShowSide &&
           std::size_t(width) * height <= kMaxShowPixels;
}

struct Assembly {
    std::uint32_t frame = 0;
    std::uint32_t streamBytes = 0;
    int received = 0;
    std::vector<bool> have;
    std::vector<std::uint8_t> stream;
};

} // namespace

struct ShowReceiver::State {
    ShowTicket ticket;
    Picture shown;
    std::uint32_t sizeFrame = 0; // the frame that gave the picture its size
    int columns = 0;
    std::vector<std::uint32_t> tileFrame; // the frame of each tile as shown; 0: not yet
    std::size_t missing = 0;
    std::unordered_map<std::size_t, Assembly> assemblies;
    ReplayWindow window;
    ShowCounters counters;
    Clock::time_point lastValid = Clock::now();
    bool ended = false;
    Clock::time_point checkSecond{};
    int failedChecks = 0;
    std::array<std::uint8_t, kMaxShowPacketBytes> payload{};
    std::vector<std::uint32_t> tilePixels;

    // Checks what can be checked without crypto; the counter to raise when the packet fails.
    std::uint64_t* CheapCheck(const std::uint8_t* packet, std::size_t size, wire::Header& h) {
        if (size < wire::kOverheadBytes || size > kMaxShowPacketBytes ||
            !wire::ReadHeader(packet, h))
            return &counters.malformed;
        if (h.showId != ticket.showId)
            return &counters.forged;
        const std::size_t payloadBytes = size - wire::kOverheadBytes;
        if (h.kind == wire::Kind::tile) {
            if (!SizeFits(h.width, h.height) || h.frame == 0 || h.tileX % wire::kTileSide != 0 ||
                h.tileY % wire::kTileSide != 0 || h.tileX >= h.width || h.tileY >= h.height ||
                h.streamBytes == 0 || h.streamBytes > kMaxStreamBytes ||
                h.parts != wire::PartCount(h.streamBytes) || h.part >= h.parts ||
                payloadBytes != wire::PartSize(h.streamBytes, h.part))
                return &counters.malformed;
        } else {
            if ((h.kind == wire::Kind::picture && (!SizeFits(h.width, h.height) || h.frame == 0)) ||
                h.tileX != 0 || h.tileY != 0 || h.part != 0 || h.parts != 0 || h.streamBytes != 0 ||
                payloadBytes != 0)
                return &counters.malformed;
        }
        if (!window.Fresh(h.packet))
            return &counters.replayed;
        if (h.kind != wire::Kind::end && h.frame < sizeFrame)
            return &counters.replayed; // from before the picture took its present size
        if (h.kind == wire::Kind::tile && h.width == shown.width && h.height == shown.height &&
            h.frame <= tileFrame[TileIndex(h)])
            return &counters.replayed; // that place shows a newer tile
        return nullptr;
    }

    std::size_t TileIndex(const wire::Header& h) const {
        return std::size_t(h.tileY / wire::kTileSide) * columns + h.tileX / wire::kTileSide;
    }

    // Whether the (costly) checks of authenticity may run now.
    bool MayCheck(Clock::time_point now) {
        if (now - checkSecond >= std::chrono::seconds(1) || now < checkSecond) {
            checkSecond = now;
            failedChecks = 0;
        }
        return failedChecks < kMaxFailedChecksPerSecond;
    }

    bool Resize(const wire::Header& h) {
        if (h.width == shown.width && h.height == shown.height)
            return false;
        sizeFrame = h.frame;
        shown.width = h.width;
        shown.height = h.height;
        shown.pixels.assign(std::size_t(h.width) * h.height, 0);
        columns = (h.width + wire::kTileSide - 1) / wire::kTileSide;
        const int rows = (h.height + wire::kTileSide - 1) / wire::kTileSide;
        tileFrame.assign(std::size_t(columns) * rows, 0);
        missing = tileFrame.size();
        assemblies.clear();
        return true;
    }

    // Decodes a whole tile stream and draws it; false (nothing drawn) when it is malformed.
    bool Draw(const wire::Header& h, const std::uint8_t* stream, std::size_t size) {
        const int w = std::min(wire::kTileSide, shown.width - h.tileX);
        const int ht = std::min(wire::kTileSide, shown.height - h.tileY);
        tilePixels.resize(std::size_t(w) * ht);
        if (!DecodeTile(stream, size, w, ht, tilePixels.data())) {
            ++counters.malformed;
            return false;
        }
        for (int row = 0; row < ht; ++row)
            std::memcpy(shown.pixels.data() + std::size_t(h.tileY + row) * shown.width + h.tileX,
                        tilePixels.data() + std::size_t(row) * w, std::size_t(w) * 4);
        std::uint32_t& frame = tileFrame[TileIndex(h)];
        if (frame == 0)
            --missing;
        frame = h.frame;
        ++counters.shown;
        return true;
    }

    bool TakePart(const wire::Header& h, std::size_t payloadBytes) {
        if (h.parts == 1)
            return Draw(h, payload.data(), payloadBytes);
        const std::size_t tile = TileIndex(h);
        auto found = assemblies.find(tile);
        if (found == assemblies.end() && assemblies.size() >= kMaxAssemblies) {
            auto oldest = std::min_element(
                assemblies.begin(), assemblies.end(),
                [](const auto& a, const auto& b) { return a.second.frame < b.second.frame; });
            assemblies.erase(oldest);
        }
        Assembly& a = assemblies[tile];
        if (a.frame > h.frame) {
            ++counters.replayed; // a newer version of the tile is on its way
            return false;
        }
        if (a.frame < h.frame) {
            a.frame = h.frame;
            a.streamBytes = h.streamBytes;
            a.received = 0;
            a.have.assign(std::size_t(h.parts), false);
            a.stream.assign(h.streamBytes, 0);
        } else if (a.streamBytes != h.streamBytes) {
            ++counters.malformed; // two different streams for one tile in one frame
            return false;
        }
        if (a.have[std::size_t(h.part)])
            return false;
        a.have[std::size_t(h.part)] = true;
        ++a.received;
        std::memcpy(a.stream.data() + std::size_t(h.part) * wire::kPartBytes, payload.data(),
                    payloadBytes);
        if (a.received < h.parts)
            return false;
        Assembly whole = std::move(a);
        assemblies.erase(tile);
        return Draw(h, whole.stream.data(), whole.stream.size());
    }
};

ShowReceiver::ShowReceiver(const ShowTicket& ticket) : state_(std::make_unique<State>()) {
    if (sodium_init() < 0)
        std::abort(); // the crypto library cannot start: no packet could ever be checked
    state_->ticket = ticket;
}

ShowReceiver::~ShowReceiver() {
    sodium_memzero(state_->ticket.streamKey.data(), state_->ticket.streamKey.size());
}

bool ShowReceiver::Take(const std::uint8_t* packet, std::size_t size, Clock::time_point now) {
    State& s = *state_;
    wire::Header h;
    if (std::uint64_t* failed = s.CheapCheck(packet, size, h)) {
        ++*failed;
        return false;
    }
    if (!s.MayCheck(now)) {
        ++s.counters.throttled;
        return false;
    }
    const std::size_t payloadBytes = size - wire::kOverheadBytes;
    if (!wire::SignedByShow(packet, size, s.ticket.senderPublicKey) ||
        !wire::OpenPayload(packet, size, s.ticket.streamKey, s.payload.data())) {
        ++s.failedChecks;
        ++s.counters.forged;
        return false;
    }
    s.window.Take(h.packet);
    s.lastValid = now;
    switch (h.kind) {
    case wire::Kind::end:
        s.ended = true;
        return false;
    case wire::Kind::picture:
        return s.Resize(h);
    case wire::Kind::tile: {
        bool resized = s.Resize(h);
        return s.TakePart(h, payloadBytes) || resized;
    }
    }
    return false;
}

const Picture& ShowReceiver::Shown() const {
    return state_->shown;
}

bool ShowReceiver::Complete() const {
    return state_->shown.width > 0 && state_->missing == 0;
}

bool ShowReceiver::Ended(Clock::time_point now) const {
    return state_->ended ||
           now - state_->lastValid >= std::chrono::milliseconds(kShowEndsAfterSilenceMs);
}

ShowCounters ShowReceiver::Counters() const {
    return state_->counters;
}

} // namespace show
