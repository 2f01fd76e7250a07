#include "show/show_stream.h"

#include "show/packet_seal.h"
#include "show/tile_codec.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace show {
namespace {

// Every tile is sent again within this many frames, changed or not: at 15 frames per second a
// PC that lost packets or joined late has the whole picture within 1 s.
constexpr int kRefreshFrames = 10;
// A tile is sent again this many frames after its last change (unless it changed again): a
// tile lost once is then repaired within a few frames, well before its turn in the refresh,
// and a tile that changes every frame costs nothing more.
constexpr std::uint32_t kResendAfterFrames[] = {1, 2, 4};
// What the resends and the refresh may add to a frame: 64 KB, 7.9 Mbit/s at 15 frames a
// second. Text, slides and desktops code to a few hundred KB, so their refresh keeps its pace;
// a photograph codes (losslessly) to megabytes, and its refresh then takes longer instead of
// filling the room's link with repairs.
constexpr std::size_t kRepairBytesPerFrame = 64 * 1024;
// Each frame's signed lists go out this many times.
constexpr int kListCopies = 2;
// The end of a show goes out this many times: one lost packet must not leave a PC showing.
constexpr int kEndCopies = 3;

bool PictureFits(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > kMaxShowSide ||
        picture.height > kMaxShowSide)
        return false;
    std::size_t pixels = std::size_t(picture.width) * picture.height;
    return pixels <= kMaxShowPixels && picture.pixels.size() == pixels;
}

} // namespace

struct ShowSender::State {
    Sink sink;
    std::uint64_t showId = 0;
    wire::StreamKey streamKey{};
    wire::PublicKey publicKey{};
    wire::SecretKey secretKey{};
    std::uint64_t nextPacket = 1;
    std::uint32_t frame = 0;
    int width = 0;
    int height = 0;
    int columns = 0;
    int rows = 0;
    Picture last;             // the picture last sent, unused byte zero
    std::vector<bool> coarse; // the tile's stream lost its colours' low bits (it was moving)
    std::vector<std::vector<std::uint8_t>> streams; // each tile's stream as last sent
    std::vector<std::uint32_t> sentInFrame;         // the frame each tile was last sent in
    std::vector<std::uint32_t> changedInFrame;      // the frame of each tile's last change
    std::size_t refreshCursor = 0;
    std::array<std::uint8_t, kMaxShowPacketBytes> packet{};

    ~State() { sodium_memzero(secretKey.data(), secretKey.size()); }

    // This frame's tile packets, end to end, and where each ends: sent after the lists that
    // vouch for them.
    std::vector<std::uint8_t> tilePackets;
    std::vector<std::size_t> tileEnds;
    std::uint32_t listSentInFrame = 0;

    wire::Header HeaderOf(wire::Kind kind) {
        wire::Header header;
        header.kind = kind;
        header.width = width;
        header.height = height;
        header.showId = showId;
        header.packet = nextPacket++;
        header.frame = frame;
        return header;
    }

    void SendSigned(const wire::Header& header, const std::uint8_t* payload, std::size_t size) {
        std::size_t length =
            wire::SealSignedPacket(header, payload, size, streamKey, secretKey, packet.data());
        sink(packet.data(), length);
    }

    // Queues the tile's stream unless it went out in this frame already; its size, or 0.
    std::size_t QueueTile(std::size_t tile) {
        const std::vector<std::uint8_t>& stream = streams[tile];
        if (stream.empty() || sentInFrame[tile] == frame)
            return 0;
        sentInFrame[tile] = frame;
        const auto streamBytes = static_cast<std::uint32_t>(stream.size());
        const int parts = wire::PartCount(streamBytes);
        for (int part = 0; part < parts; ++part) {
            wire::Header header = HeaderOf(wire::Kind::tile);
            header.tileX = static_cast<int>(tile % columns) * wire::kTileSide;
            header.tileY = static_cast<int>(tile / columns) * wire::kTileSide;
            header.part = part;
            header.parts = parts;
            header.streamBytes = streamBytes;
            const std::size_t start = tilePackets.size();
            tilePackets.resize(start + kMaxShowPacketBytes);
            const std::size_t length = wire::SealPacket(
                header, stream.data() + std::size_t(part) * wire::kPartBytes,
                wire::PartSize(streamBytes, part), streamKey, tilePackets.data() + start);
            tilePackets.resize(start + length);
            tileEnds.push_back(start + length);
            // A full list goes out with its packets at once: a new slide's first tiles are on
            // the wire while the rest are still being coded.
            if (tileEnds.size() == wire::kMaxListEntries)
                SendQueued();
        }
        return stream.size();
    }

    // A repair (a resend or the refresh) within what is left of this frame's repair bytes.
    bool QueueRepair(std::size_t tile, std::size_t& left) {
        if (streams[tile].size() > left && sentInFrame[tile] != frame)
            return false;
        left -= QueueTile(tile);
        return true;
    }

    // The signed lists of the tile packets queued (each twice: a lost list would lose every
    // packet it vouches for), then the packets themselves. A frame without tiles still sends
    // one empty list: the heartbeat that keeps a still show alive.
    void SendQueued() {
        listSentInFrame = frame;
        const std::size_t count = tileEnds.size();
        const std::uint64_t firstTile = count == 0 ? 0 : nextPacket - count;
        std::vector<std::uint8_t> list;
        std::size_t from = 0;
        do {
            const std::size_t entries = std::min(wire::kMaxListEntries, count - from);
            list.assign(wire::kListHeadBytes + entries * wire::kHashBytes, 0);
            wire::PutNumber(list.data(), count == 0 ? 0 : firstTile + from, 8);
            wire::PutNumber(list.data() + 8, entries, 2);
            for (std::size_t i = 0; i < entries; ++i) {
                const std::size_t begin = from + i == 0 ? 0 : tileEnds[from + i - 1];
                const wire::PacketHash hash =
                    wire::HashOf(tilePackets.data() + begin, tileEnds[from + i] - begin);
                std::memcpy(list.data() + wire::kListHeadBytes + i * wire::kHashBytes, hash.data(),
                            hash.size());
            }
            for (int copy = 0; copy < kListCopies; ++copy)
                SendSigned(HeaderOf(wire::Kind::picture), list.data(), list.size());
            from += entries;
        } while (from < count);
        std::size_t begin = 0;
        for (std::size_t end : tileEnds) {
            sink(tilePackets.data() + begin, end - begin);
            begin = end;
        }
        tilePackets.clear();
        tileEnds.clear();
    }

    void Resize(const Picture& picture) {
        width = picture.width;
        height = picture.height;
        columns = (width + wire::kTileSide - 1) / wire::kTileSide;
        rows = (height + wire::kTileSide - 1) / wire::kTileSide;
        std::size_t tiles = std::size_t(columns) * rows;
        streams.assign(tiles, {});
        sentInFrame.assign(tiles, 0);
        changedInFrame.assign(tiles, 0);
        last = Picture{width, height, std::vector<std::uint32_t>(picture.pixels.size(), 0)};
        coarse.assign(tiles, false);
        refreshCursor = 0;
    }

    // Whether the tile differs from the picture last sent; copies the new pixels over the old.
    bool TakeChange(const Picture& picture, int x, int y, int w, int h, bool all) {
        bool changed = all;
        for (int row = y; row < y + h; ++row) {
            const std::uint32_t* from = picture.pixels.data() + std::size_t(row) * width + x;
            std::uint32_t* to = last.pixels.data() + std::size_t(row) * width + x;
            for (int column = 0; column < w; ++column) {
                std::uint32_t colour = from[column] & kColourMask;
                if (colour != to[column]) {
                    to[column] = colour;
                    changed = true;
                }
            }
        }
        return changed;
    }
};

ShowSender::ShowSender(Sink sink) : state_(std::make_unique<State>()) {
    if (sodium_init() < 0)
        std::abort(); // no randomness to make the show's keys from: nothing safe to do
    state_->sink = std::move(sink);
    crypto_sign_keypair(state_->publicKey.data(), state_->secretKey.data());
    randombytes_buf(state_->streamKey.data(), state_->streamKey.size());
    while (state_->showId == 0)
        randombytes_buf(&state_->showId, sizeof state_->showId);
}

ShowSender::~ShowSender() = default;
ShowSender::ShowSender(ShowSender&&) noexcept = default;
ShowSender& ShowSender::operator=(ShowSender&&) noexcept = default;

ShowTicket ShowSender::Ticket(const std::string& group, std::uint16_t port, bool inWindow) const {
    ShowTicket ticket;
    ticket.showId = state_->showId;
    ticket.streamKey = state_->streamKey;
    ticket.senderPublicKey = state_->publicKey;
    ticket.group = group;
    ticket.port = port;
    ticket.inWindow = inWindow;
    return ticket;
}

int ShowSender::RefreshFrames() const {
    return kRefreshFrames;
}

bool ShowSender::Frame(const Picture& picture) {
    State& s = *state_;
    if (!PictureFits(picture))
        return false;
    ++s.frame;
    const bool resized = picture.width != s.width || picture.height != s.height;
    if (resized)
        s.Resize(picture);
    for (int row = 0; row < s.rows; ++row) {
        for (int column = 0; column < s.columns; ++column) {
            const int x = column * wire::kTileSide;
            const int y = row * wire::kTileSide;
            const int w = std::min(wire::kTileSide, s.width - x);
            const int h = std::min(wire::kTileSide, s.height - y);
            if (!s.TakeChange(picture, x, y, w, h, resized))
                continue;
            const std::size_t tile = std::size_t(row) * s.columns + column;
            // A photograph's tile that changes goes out coarse while it changes (a video, a
            // scrolled photograph), and exact once it has stood still for a frame (below).
            bool wasCoarse = false;
            s.streams[tile] = EncodeTile(picture, x, y, w, h, true, &wasCoarse);
            s.coarse[tile] = wasCoarse;
            s.changedInFrame[tile] = s.frame;
            s.QueueTile(tile);
        }
    }
    for (std::size_t tile = 0; tile < s.streams.size(); ++tile) {
        if (!s.coarse[tile] || s.changedInFrame[tile] == s.frame)
            continue;
        const int x = static_cast<int>(tile % s.columns) * wire::kTileSide;
        const int y = static_cast<int>(tile / s.columns) * wire::kTileSide;
        s.streams[tile] = EncodeTile(s.last, x, y, std::min(wire::kTileSide, s.width - x),
                                     std::min(wire::kTileSide, s.height - y));
        s.coarse[tile] = false;
        s.QueueTile(tile);
    }
    // This frame's share of the whole picture, round robin, then the resends of tiles that
    // changed lately, within the repair bytes; a tile sent above is not sent twice. The refresh
    // goes first: it alone brings a PC that joined late the whole picture.
    std::size_t left = kRepairBytesPerFrame;
    const std::size_t tiles = s.streams.size();
    const std::size_t share = (tiles + kRefreshFrames - 1) / kRefreshFrames;
    for (std::size_t i = 0; i < share && s.QueueRepair(s.refreshCursor, left); ++i)
        s.refreshCursor = (s.refreshCursor + 1) % tiles;
    for (std::size_t tile = 0; tile < tiles; ++tile) {
        for (std::uint32_t after : kResendAfterFrames) {
            if (s.frame - s.changedInFrame[tile] == after)
                s.QueueRepair(tile, left);
        }
    }
    if (!s.tileEnds.empty() || s.listSentInFrame != s.frame)
        s.SendQueued();
    return true;
}

void ShowSender::End() {
    for (int copy = 0; copy < kEndCopies; ++copy)
        state_->SendSigned(state_->HeaderOf(wire::Kind::end), nullptr, 0);
}

} // namespace show
