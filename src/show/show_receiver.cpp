#include "show/show_stream.h"

#include "show/packet_seal.h"
#include "show/replay_window.h"
#include "show/tile_codec.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

namespace show {
namespace {

using Clock = std::chrono::steady_clock;

// What packets that fail their checks may cost a PC in one second, in units of one tile
// packet's checks (its seal or its hash); a failed signature costs kSignatureCost of them.
// Once a second's budget is spent, the rest of that second's packets are dropped unchecked
// (throttled): a flood to the group costs a PC about 64 signature checks a second, or 4096
// seals, whatever it holds.
constexpr int kFailureBudgetPerSecond = 4096;
constexpr int kSignatureCost = 64;
// Signed lists kept for the tile packets they vouch for, and tile packets kept until a list
// vouches for them (they came before it); beyond these the oldest go.
constexpr std::size_t kMaxLists = 64;
constexpr std::size_t kMaxPending = 512;
// Tiles being put together from their parts at once; beyond it the oldest is given up (the
// refresh brings it again).
constexpr std::size_t kMaxAssemblies = 256;

const std::size_t kMaxStreamBytes = MaxTileStreamBytes(wire::kTileSide);

bool SizeFits(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxShowSide && height <= kMaxShowSide &&
           std::size_t(width) * height <= kMaxShowPixels;
}

struct List {
    std::uint64_t first = 0;
    std::vector<wire::PacketHash> hashes;
};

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
    std::map<std::uint64_t, List> lists; // by the first packet each vouches for
    std::deque<std::vector<std::uint8_t>> pending;
    ReplayWindow window;
    ShowCounters counters;
    Clock::time_point lastValid = Clock::now();
    bool ended = false;
    Clock::time_point budgetSecond{};
    int failureCost = 0;
    std::array<std::uint8_t, kMaxShowPacketBytes> payload{};
    std::vector<std::uint32_t> tilePixels;

    // Checks what can be checked without crypto; the counter to raise when the packet fails.
    std::uint64_t* CheapCheck(const std::uint8_t* packet, std::size_t size, wire::Header& h) {
        if (size < wire::kTileOverheadBytes || size > kMaxShowPacketBytes ||
            !wire::ReadHeader(packet, h) || size < wire::OverheadOf(h.kind))
            return &counters.malformed;
        if (h.showId != ticket.showId)
            return &counters.forged;
        const std::size_t payloadBytes = size - wire::OverheadOf(h.kind);
        const bool noTileFields =
            h.tileX == 0 && h.tileY == 0 && h.part == 0 && h.parts == 0 && h.streamBytes == 0;
        switch (h.kind) {
        case wire::Kind::tile:
            if (!SizeFits(h.width, h.height) || h.frame == 0 || h.tileX % wire::kTileSide != 0 ||
                h.tileY % wire::kTileSide != 0 || h.tileX >= h.width || h.tileY >= h.height ||
                h.streamBytes == 0 || h.streamBytes > kMaxStreamBytes ||
                h.parts != wire::PartCount(h.streamBytes) || h.part >= h.parts ||
                payloadBytes != wire::PartSize(h.streamBytes, h.part))
                return &counters.malformed;
            break;
        case wire::Kind::picture:
            if (!SizeFits(h.width, h.height) || h.frame == 0 || !noTileFields ||
                payloadBytes < wire::kListHeadBytes ||
                (payloadBytes - wire::kListHeadBytes) % wire::kHashBytes != 0)
                return &counters.malformed;
            break;
        case wire::Kind::end:
            if (!noTileFields || payloadBytes != 0)
                return &counters.malformed;
            break;
        }
        if (!window.Fresh(h.packet))
            return &counters.replayed;
        return Stale(h) ? &counters.replayed : nullptr;
    }

    // From before the picture took its present size, or for a place that shows a newer tile.
    bool Stale(const wire::Header& h) const {
        if (h.kind == wire::Kind::end)
            return false;
        if (h.frame < sizeFrame)
            return true;
        return h.kind == wire::Kind::tile && h.width == shown.width && h.height == shown.height &&
               h.frame <= tileFrame[TileIndex(h)];
    }

    std::size_t TileIndex(const wire::Header& h) const {
        return std::size_t(h.tileY / wire::kTileSide) * columns + h.tileX / wire::kTileSide;
    }

    // Whether this second's budget for failed checks still allows checking.
    bool MayCheck(Clock::time_point now) {
        if (now - budgetSecond >= std::chrono::seconds(1) || now < budgetSecond) {
            budgetSecond = now;
            failureCost = 0;
        }
        return failureCost < kFailureBudgetPerSecond;
    }

    bool Forged(int cost) {
        failureCost += cost;
        ++counters.forged;
        return false;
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

    // Decodes a whole tile stream and draws it; true when a pixel changed. Nothing is drawn
    // from a malformed stream.
    bool Draw(const wire::Header& h, const std::uint8_t* stream, std::size_t size) {
        const int w = std::min(wire::kTileSide, shown.width - h.tileX);
        const int ht = std::min(wire::kTileSide, shown.height - h.tileY);
        tilePixels.resize(std::size_t(w) * ht);
        if (!DecodeTile(stream, size, w, ht, tilePixels.data())) {
            ++counters.malformed;
            return false;
        }
        bool changed = false;
        for (int row = 0; row < ht; ++row) {
            std::uint32_t* to =
                shown.pixels.data() + std::size_t(h.tileY + row) * shown.width + h.tileX;
            const std::uint32_t* from = tilePixels.data() + std::size_t(row) * w;
            if (std::memcmp(to, from, std::size_t(w) * 4) != 0) {
                std::memcpy(to, from, std::size_t(w) * 4);
                changed = true;
            }
        }
        std::uint32_t& frame = tileFrame[TileIndex(h)];
        if (frame == 0)
            --missing;
        frame = h.frame;
        ++counters.shown;
        return changed;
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

    const List* ListFor(std::uint64_t packet) const {
        auto after = lists.upper_bound(packet);
        if (after == lists.begin())
            return nullptr;
        const List& list = std::prev(after)->second;
        return packet - list.first < list.hashes.size() ? &list : nullptr;
    }

    // A tile packet that a signed list vouches for (or not: then it is a forgery).
    bool TakeVouched(const wire::Header& h, const std::uint8_t* packet, std::size_t size,
                     const List& list, Clock::time_point now) {
        if (wire::HashOf(packet, size) != list.hashes[h.packet - list.first] ||
            !wire::OpenPayload(h.kind, packet, size, ticket.streamKey, payload.data()))
            return Forged(1);
        window.Take(h.packet);
        lastValid = now;
        if (Stale(h)) { // a newer tile came while this one waited for its list
            ++counters.replayed;
            return false;
        }
        const bool resized = Resize(h);
        return TakePart(h, size - wire::kTileOverheadBytes) || resized;
    }

    // Keeps a sealed tile packet until its list comes; the oldest kept one goes when full.
    void Keep(const std::uint8_t* packet, std::size_t size) {
        if (pending.size() >= kMaxPending) {
            pending.pop_front();
            ++counters.unverified;
        }
        pending.emplace_back(packet, packet + size);
    }

    bool TakeList(const wire::Header& h, std::size_t payloadBytes, Clock::time_point now) {
        const std::uint64_t first = wire::GetNumber(payload.data(), 8);
        const std::size_t count = wire::GetNumber(payload.data() + 8, 2);
        if (count > wire::kMaxListEntries ||
            payloadBytes != wire::kListHeadBytes + count * wire::kHashBytes ||
            (count > 0 && (first == 0 || first > UINT64_MAX - count))) {
            ++counters.malformed;
            return false;
        }
        bool changed = Resize(h);
        if (count == 0 || lists.count(first) != 0)
            return changed; // a heartbeat, or the second copy of a list
        if (lists.size() >= kMaxLists)
            lists.erase(lists.begin());
        List& list = lists[first];
        list.first = first;
        list.hashes.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(list.hashes[i].data(),
                        payload.data() + wire::kListHeadBytes + i * wire::kHashBytes,
                        wire::kHashBytes);
        // The tile packets that came before their list.
        std::deque<std::vector<std::uint8_t>> waiting;
        for (auto& kept : pending) {
            wire::Header k;
            wire::ReadHeader(kept.data(), k);
            if (k.packet - first < count) {
                if (window.Fresh(k.packet))
                    changed = TakeVouched(k, kept.data(), kept.size(), list, now) || changed;
                else
                    ++counters.replayed;
            } else {
                waiting.push_back(std::move(kept));
            }
        }
        pending.swap(waiting);
        return changed;
    }
};

ShowReceiver::ShowReceiver(const ShowTicket& ticket) : state_(std::make_unique<State>()) {
    if (sodium_init() < 0)
        std::abort(); // the crypto library cannot start: no packet could ever be checked
    state_->ticket = ticket;
}

ShowReceiver::~ShowReceiver() {
    if (state_)
        sodium_memzero(state_->ticket.streamKey.data(), state_->ticket.streamKey.size());
}

ShowReceiver::ShowReceiver(ShowReceiver&&) noexcept = default;
ShowReceiver& ShowReceiver::operator=(ShowReceiver&&) noexcept = default;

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
    if (h.kind == wire::Kind::tile) {
        if (const List* list = s.ListFor(h.packet))
            return s.TakeVouched(h, packet, size, *list, now);
        // No list vouches for it yet: kept only if it is sealed with the show's key.
        if (!wire::OpenPayload(h.kind, packet, size, s.ticket.streamKey, s.payload.data()))
            return s.Forged(1);
        s.Keep(packet, size);
        return false;
    }
    if (!wire::SignedByShow(packet, size, s.ticket.senderPublicKey) ||
        !wire::OpenPayload(h.kind, packet, size, s.ticket.streamKey, s.payload.data()))
        return s.Forged(kSignatureCost);
    s.window.Take(h.packet);
    s.lastValid = now;
    if (h.kind == wire::Kind::end) {
        s.ended = true;
        return false;
    }
    return s.TakeList(h, size - wire::kSignedOverheadBytes, now);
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
