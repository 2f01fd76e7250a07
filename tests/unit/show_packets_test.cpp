// A PC's checks of the show's packets: whatever arrives that the console did not send just so
// is dropped and counted, and no pixel changes.
#include "show/packet_seal.h"
#include "show/show_stream.h"
#include "show_support.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <zlib.h>

#include <functional>

namespace {

using namespace show;
using namespace show_test;
using Clock = std::chrono::steady_clock;

// Names which counter a refused packet is expected to raise, so each row increments exactly one of
// malformed, forged or replayed.
enum class Count { malformed, forged, replayed };

// The result of ReadHeader is ignored here; callers only pass packets the sender produced.
wire::Kind KindOf(const std::vector<std::uint8_t>& p) {
    wire::Header h;
    wire::ReadHeader(p.data(), h);
    return h.kind;
}

// Picks the packets of the tile at (0, 0), the noise tile that frame 2 changes.
bool IsTileOfFirstColumn(const std::vector<std::uint8_t>& p) {
    wire::Header h;
    return wire::ReadHeader(p.data(), h) && h.kind == wire::Kind::tile && h.tileX == 0 &&
           h.tileY == 0;
}

// A show whose first tile is noise (many parts), shown in frames 1 and 2; frame 1's packets of
// that tile are held back (late) until frame 2 has replaced the tile; frame 3 is not taken.
struct ShownTwice {
    // caught is declared before sender, so it already exists when CatchInto(caught) is built for
    // the sender.
    Packets caught, second, third, late;
    ShowSender sender{CatchInto(caught)};
    // The receiver's ticket comes from this sender, so it holds the same stream key and the
    // sender's public key.
    ShowReceiver receiver{sender.Ticket("239.255.72.57", 12359, false)};
    Packets strangers;

    ShownTwice() {
        Picture picture = TextPage(200, 130, 1);
        std::mt19937 noise(7);
        // Filling the 64 by 64 corner with noise makes its compressed stream large enough to need
        // several parts, so holding some back leaves a partly received tile.
        for (int row = 0; row < 64; ++row)
            for (int x = 0; x < 64; ++x)
                picture.pixels[std::size_t(row) * 200 + x] = noise();
        sender.Frame(picture);
        Packets first = std::move(caught);
        // Flipping the colour bits of pixel 0 changes tile (0, 0) in frame 2, so frame 1's
        // held-back parts of that tile become late; frame 3 repeats frame 2's picture.
        picture.pixels[0] ^= 0x00ffffff;
        // A vector left by std::move is valid but its contents are unspecified, so it is cleared
        // before the next frame is caught into it.
        caught.clear();
        sender.Frame(picture);
        second = std::move(caught);
        caught.clear();
        sender.Frame(picture);
        third = std::move(caught);
        for (auto& p : first) {
            if (IsTileOfFirstColumn(p))
                late.push_back(p);
            else
                receiver.Take(p.data(), p.size(), Clock::now());
        }
        for (auto& p : second)
            receiver.Take(p.data(), p.size(), Clock::now());
        // Frame 3's lists (their first copies), so that its tile packets are vouched for.
        for (std::size_t i = 0; i < third.size(); ++i) {
            // Only the even-indexed picture packets of frame 3 are taken, so frame 3's tiles are
            // vouched for while the other copies of its lists stay fresh.
            if (KindOf(third[i]) == wire::Kind::picture && i % 2 == 0)
                receiver.Take(third[i].data(), third[i].size(), Clock::now());
        }
        // A second sender has its own ticket and keys, so its packets give a correctly sealed
        // packet from another show.
        ShowSender other(CatchInto(strangers));
        other.Frame(picture);
    }

    // Frame 3's first tile packet, and the second copy of its first list: neither taken yet.
    std::vector<std::uint8_t> FreshTile() const {
        for (auto& p : third)
            if (KindOf(p) == wire::Kind::tile)
                return p;
        // An empty packet here would make the rows meaningless; the test asserts FreshTile is
        // non-empty before using it.
        return {};
    }
    std::vector<std::uint8_t> FreshList() const { return third.at(1); }
};

// Rewrites a header field of a packet, leaving its signature as it was.
std::vector<std::uint8_t> WithHeader(std::vector<std::uint8_t> packet,
                                     const std::function<void(wire::Header&)>& change) {
    wire::Header h;
    wire::ReadHeader(packet.data(), h);
    change(h);
    // Only the header bytes are rewritten; the signature and seal still cover the old header, so
    // any change that passes the range checks fails verification.
    wire::WriteHeader(h, packet.data());
    return packet;
}

TEST(ShowPackets, WhatTheConsoleDidNotSendJustSoIsDroppedCountedAndNeverShown) {
    struct Row {
        const char* what;
        std::function<std::vector<std::uint8_t>(ShownTwice&)> make;
        Count counted;
    };
    const std::vector<Row> rows = {
        {"nothing", [](ShownTwice&) { return std::vector<std::uint8_t>{}; }, Count::malformed},
        {"a header only",
         [](ShownTwice& s) {
             auto p = s.FreshTile();
             // Keeps exactly the header, with no payload at all.
             p.resize(wire::kHeaderBytes);
             return p;
         },
         Count::malformed},
        {"longer than one frame",
         [](ShownTwice& s) {
             auto p = s.FreshTile();
             // One byte over the largest packet the receiver accepts.
             p.resize(kMaxShowPacketBytes + 1);
             return p;
         },
         Count::malformed},
        {"another magic",
         [](ShownTwice& s) {
             auto p = s.FreshTile();
             p[0] ^= 1;
             return p;
         },
         Count::malformed},
        {"an unknown kind",
         [](ShownTwice& s) {
             auto p = s.FreshTile();
             // Sets the header's kind byte to 9, which the row treats as no known kind.
             p[4] = 9;
             return p;
         },
         Count::malformed},
        {"a tile right of the picture",
         [](ShownTwice& s) { return WithHeader(s.FreshTile(), [](auto& h) { h.tileX = 256; }); },
         Count::malformed},
        {"a tile below the picture",
         [](ShownTwice& s) { return WithHeader(s.FreshTile(), [](auto& h) { h.tileY = 192; }); },
         Count::malformed},
        {"a tile off the grid",
         [](ShownTwice& s) { return WithHeader(s.FreshTile(), [](auto& h) { h.tileX = 10; }); },
         Count::malformed},
        {"a picture wider than the limit",
         [](ShownTwice& s) { return WithHeader(s.FreshTile(), [](auto& h) { h.width = 8193; }); },
         Count::malformed},
        {"a picture of more pixels than the limit",
         [](ShownTwice& s) {
             // 8192 by 8192 keeps each side within the width limit while the pixel count exceeds
             // the total limit.
             return WithHeader(s.FreshTile(), [](auto& h) { h.width = h.height = 8192; });
         },
         Count::malformed},
        {"a part count that does not fit the stream",
         [](ShownTwice& s) { return WithHeader(s.FreshTile(), [](auto& h) { h.parts += 1; }); },
         Count::malformed},
        {"a part beyond the count",
         [](ShownTwice& s) { return WithHeader(s.FreshTile(), [](auto& h) { h.part = h.parts; }); },
         Count::malformed},
        {"a stream longer than any tile's",
         [](ShownTwice& s) {
             return WithHeader(s.FreshTile(), [](auto& h) {
                 h.streamBytes = 20000;
                 // The part count is recomputed for 20000 bytes so that only the stream length,
                 // not a part mismatch, is what is wrong.
                 h.parts = wire::PartCount(20000);
             });
         },
         Count::malformed},
        {"a payload cut short",
         [](ShownTwice& s) {
             auto p = s.FreshTile();
             p.pop_back();
             return p;
         },
         Count::malformed},
        {"a list of a part of a hash",
         [](ShownTwice& s) {
             auto p = s.FreshList();
             p.pop_back();
             return p;
         },
         Count::malformed},
        {"another show's packet", [](ShownTwice& s) { return s.strangers.at(1); }, Count::forged},
        {"this show's list signed with another show's key",
         [](ShownTwice& s) {
             wire::Header h;
             auto p = s.FreshList();
             wire::ReadHeader(p.data(), h);
             wire::PublicKey publicKey;
             wire::SecretKey secretKey;
             crypto_sign_keypair(publicKey.data(), secretKey.data());
             // The list head is well formed and sealed with the show's own stream key, so the only
             // thing wrong is the signing key.
             const std::uint8_t heartbeat[wire::kListHeadBytes] = {};
             std::vector<std::uint8_t> out(kMaxShowPacketBytes);
             auto ticket = s.sender.Ticket("239.255.72.57", 12359, false);
             out.resize(wire::SealSignedPacket(h, heartbeat, sizeof heartbeat, ticket.streamKey,
                                               secretKey, out.data()));
             return out;
         },
         Count::forged},
        {"the right stream key and a forged signature",
         [](ShownTwice& s) {
             auto p = s.FreshList();
             // Flipping a bit of the last byte changes the signature while everything else,
             // including the stream key's seal, is as sent.
             p.back() ^= 0x40;
             return p;
         },
         Count::forged},
        {"a tile sealed with the stream key that no list vouches for",
         [](ShownTwice& s) {
             wire::Header h;
             auto p = s.FreshTile();
             wire::ReadHeader(p.data(), h);
             // The payload is replaced by zeros and resealed with the real stream key, so the seal
             // checks out but no list holds this packet's hash.
             std::vector<std::uint8_t> black(p.size() - wire::kTileOverheadBytes, 0);
             auto ticket = s.sender.Ticket("239.255.72.57", 12359, false);
             wire::SealPacket(h, black.data(), black.size(), ticket.streamKey, p.data());
             return p;
         },
         Count::forged},
        {"a sealed byte changed",
         [](ShownTwice& s) {
             auto p = s.FreshTile();
             // Changes a byte just inside the sealed payload without resealing.
             p[wire::kHeaderBytes + 3] ^= 1;
             return p;
         },
         Count::forged},
        {"a vouched header changed",
         [](ShownTwice& s) { return WithHeader(s.FreshTile(), [](auto& h) { h.frame += 1; }); },
         Count::forged},
        {"a list taken before", [](ShownTwice& s) { return s.second.at(0); }, Count::replayed},
        {"a late part of a tile replaced since", [](ShownTwice& s) { return s.late.at(0); },
         Count::replayed},
    };
    // One show is shared by every row, so each row must leave the receiver's picture and counters
    // as they were apart from its one counter.
    ShownTwice show;
    ASSERT_TRUE(show.receiver.Complete());
    ASSERT_FALSE(show.late.empty());
    ASSERT_FALSE(show.FreshTile().empty());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The picture and counters are snapshotted before each row so the row is judged on its own
        // effect.
        const Picture before = show.receiver.Shown();
        const ShowCounters counted = show.receiver.Counters();
        auto packet = row.make(show);
        EXPECT_FALSE(show.receiver.Take(packet.data(), packet.size(), Clock::now()));
        EXPECT_TRUE(show.receiver.Shown() == before) << "a pixel changed";
        ShowCounters expected = counted;
        // Exactly the row's counter rises by one; every other counter, including shown and
        // throttled, must stay equal.
        ++(row.counted == Count::malformed ? expected.malformed
           : row.counted == Count::forged  ? expected.forged
                                           : expected.replayed);
        EXPECT_EQ(show.receiver.Counters(), expected)
            << "malformed " << show.receiver.Counters().malformed << ", forged "
            << show.receiver.Counters().forged << ", replayed "
            << show.receiver.Counters().replayed;
    }
    // Frame 3's own packets, untouched, are all taken: the rows above were refused for what
    // they were, and left nothing behind.
    ShowCounters before = show.receiver.Counters();
    // Taking frame 3's untouched tiles after all rows shows the refusals left no state that blocks
    // valid packets.
    for (auto& p : show.third)
        if (KindOf(p) == wire::Kind::tile)
            show.receiver.Take(p.data(), p.size(), Clock::now());
    ShowCounters after = show.receiver.Counters();
    EXPECT_GT(after.shown, before.shown);
    // shown is the only counter allowed to change; it is reset before the comparison so any other
    // change fails.
    after.shown = before.shown;
    EXPECT_EQ(after, before);
}

// A console of the test's own, to sign tile streams that are wrong inside.
struct TestConsole {
    ShowTicket ticket;
    wire::SecretKey secretKey;
    // Each header takes the next packet number, so no two packets from this console share one.
    std::uint64_t packet = 1;
    TestConsole() {
        // A non-zero show id; a ticket with id zero is refused by ParseShowTicket.
        ticket.showId = 42;
        ticket.group = "239.255.72.57";
        ticket.port = 12359;
        randombytes_buf(ticket.streamKey.data(), 32);
        crypto_sign_keypair(ticket.senderPublicKey.data(), secretKey.data());
    }
    wire::Header HeaderOf(wire::Kind kind, std::uint32_t frame) {
        wire::Header h;
        h.kind = kind;
        h.width = h.height = 64;
        h.showId = ticket.showId;
        h.packet = packet++;
        h.frame = frame;
        return h;
    }
    // A signed list vouching for the given packets.
    std::vector<std::uint8_t> List(std::uint32_t frame, const Packets& tiles) {
        wire::Header h = HeaderOf(wire::Kind::picture, frame);
        std::vector<std::uint8_t> list(wire::kListHeadBytes);
        wire::Header first;
        wire::ReadHeader(tiles.empty() ? list.data() : tiles[0].data(), first);
        wire::PutNumber(list.data(), tiles.empty() ? 0 : first.packet, 8);
        wire::PutNumber(list.data() + 8, tiles.size(), 2);
        for (auto& tile : tiles) {
            auto hash = wire::HashOf(tile.data(), tile.size());
            list.insert(list.end(), hash.begin(), hash.end());
        }
        std::vector<std::uint8_t> out(kMaxShowPacketBytes);
        out.resize(wire::SealSignedPacket(h, list.data(), list.size(), ticket.streamKey, secretKey,
                                          out.data()));
        return out;
    }
    // Each tile is a single part whose streamBytes equals the given stream, so the stream's
    // content is the only thing under test.
    std::vector<std::uint8_t> Tile(std::uint32_t frame, const std::vector<std::uint8_t>& stream) {
        wire::Header h = HeaderOf(wire::Kind::tile, frame);
        h.streamBytes = static_cast<std::uint32_t>(stream.size());
        h.parts = 1;
        std::vector<std::uint8_t> out(kMaxShowPacketBytes);
        out.resize(wire::SealPacket(h, stream.data(), stream.size(), ticket.streamKey, out.data()));
        return out;
    }
};

// Appends a zlib-compressed run of bytes copies of value to head, giving a coding byte and its
// fields followed by compressed data.
std::vector<std::uint8_t> Deflated(std::vector<std::uint8_t> head, std::size_t bytes,
                                   std::uint8_t value) {
    std::vector<std::uint8_t> raw(bytes, value);
    uLongf length = compressBound(static_cast<uLong>(bytes));
    std::vector<std::uint8_t> packed(length);
    compress(packed.data(), &length, raw.data(), static_cast<uLong>(bytes));
    head.insert(head.end(), packed.begin(), packed.begin() + static_cast<long>(length));
    return head;
}

TEST(ShowPackets, ATileStreamSignedByTheShowButWrongInsideChangesNoPixel) {
    // A palette stream of two colours; with a 64 by 64 tile the indexes must inflate to exactly
    // 4096 bytes, so 4095 and 4097 are both refused.
    const std::vector<std::uint8_t> twoColours = {1, 1, 0, 0, 0, 255, 255, 255};
    struct Row {
        const char* what;
        std::vector<std::uint8_t> stream;
    };
    const std::vector<Row> rows = {
        {"an unknown coding", {7, 1, 2, 3}},
        {"one colour of four bytes", {0, 1, 2, 3, 4}},
        {"a palette of one colour", Deflated({1, 0, 9, 9, 9}, 4096, 0)},
        {"a palette index beyond the palette", Deflated(twoColours, 4096, 2)},
        {"indexes inflating short", Deflated(twoColours, 4095, 1)},
        {"indexes inflating long", Deflated(twoColours, 4097, 1)},
        {"colours inflating short", Deflated({2}, 64 * 64 * 3 - 1, 5)},
        {"bytes after the compressed colours",
         [] {
             auto s = Deflated({2}, 64 * 64 * 3, 5);
             s.push_back(0);
             return s;
         }()},
    };
    TestConsole console;
    ShowReceiver receiver(console.ticket);
    auto take = [&](const std::vector<std::uint8_t>& p) {
        return receiver.Take(p.data(), p.size(), Clock::now());
    };
    // A tile that comes before its list waits for it.
    auto shown = console.Tile(1, {0, 10, 20, 30});
    // A sealed tile whose list has not arrived is held, not shown, so Take returns false.
    EXPECT_FALSE(take(shown));
    // Taking the list shows the waiting tile, so Take returns true here.
    ASSERT_TRUE(take(console.List(1, {shown})));
    const Picture before = receiver.Shown();
    // The one-colour stream {0, 10, 20, 30} gives the colour bytes 10, 20, 30, which read as
    // 0x1e140a for pixel 0.
    ASSERT_EQ(before.pixels.at(0), 0x1e140au);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        // Each row uses a fresh frame, starting at 2, so no row's list or tile can be taken as a
        // replay of an earlier one.
        const auto frame = static_cast<std::uint32_t>(2 + i);
        auto tile = console.Tile(frame, rows[i].stream);
        take(console.List(frame, {tile}));
        EXPECT_FALSE(take(tile));
        EXPECT_TRUE(receiver.Shown() == before);
        // Every row adds exactly one malformed, so after row i the count is i + 1.
        EXPECT_EQ(receiver.Counters().malformed, i + 1);
    }
    // Well formed, the same kinds of stream show.
    auto good = console.Tile(100, Deflated({2}, 64 * 64 * 3, 5));
    take(console.List(100, {good}));
    EXPECT_TRUE(take(good));
    // Coding 2 with 64 * 64 * 3 bytes of 5 gives every pixel 0x050505, including the last, pixel
    // 4095.
    EXPECT_EQ(receiver.Shown().pixels.at(4095), 0x050505u);
    // A sealed tile whose list never comes is kept only so long, then counted.
    auto orphan = console.Tile(101, {0, 1, 1, 1});
    take(orphan);
    // 601 tiles for frame 101 arrive with no list; the receiver does not keep them all and counts
    // the dropped ones as unverified, without changing a pixel.
    for (int i = 0; i < 600; ++i)
        take(console.Tile(101, {0, 1, 1, 1}));
    EXPECT_GT(receiver.Counters().unverified, 0u);
    EXPECT_EQ(receiver.Shown().pixels.at(4095), 0x050505u);
}

// All 100 forgeries and the later valid packet arrive within one second of start.
TEST(ShowPackets, AFloodOfForgeriesCostsAtMostItsShareOfChecksASecond) {
    TestConsole console;
    ShowReceiver receiver(console.ticket);
    const auto start = Clock::now();
    for (int i = 0; i < 100; ++i) {
        auto forged = console.List(1, {});
        forged.back() ^= 1;
        receiver.Take(forged.data(), forged.size(), start);
    }
    auto valid = console.List(1, {});
    EXPECT_FALSE(receiver.Take(valid.data(), valid.size(), start + std::chrono::milliseconds(999)));
    const ShowCounters counted = receiver.Counters();
    EXPECT_EQ(counted.forged, 64u);
    // 64 forgeries are checked and counted forged, the other 36 are throttled, and the valid
    // packet at 999 ms is throttled too: 36 + 1 = 37.
    EXPECT_EQ(counted.throttled, 37u);
    // The next second checks again.
    EXPECT_TRUE(receiver.Take(valid.data(), valid.size(), start + std::chrono::seconds(1)));
}

TEST(ShowPackets, AShowEndsByItsEndPacketOrAfterTenSecondsWithoutAValidOne) {
    TestConsole console;
    ShowReceiver receiver(console.ticket);
    const auto made = Clock::now();
    EXPECT_FALSE(receiver.Ended(made + std::chrono::seconds(9)));
    // With nothing taken, the show ends once kShowEndsAfterSilenceMs has passed since the receiver
    // was made.
    EXPECT_TRUE(receiver.Ended(made + std::chrono::milliseconds(kShowEndsAfterSilenceMs + 100)));
    const auto heard = made + std::chrono::seconds(8);
    auto tile = console.List(1, {});
    receiver.Take(tile.data(), tile.size(), heard);
    auto forged = console.List(2, {});
    forged.back() ^= 1;
    // A forged packet at 13 s does not count as heard, so the silence is still measured from the
    // valid packet at 8 s.
    receiver.Take(forged.data(), forged.size(), heard + std::chrono::seconds(5));
    EXPECT_FALSE(receiver.Ended(heard + std::chrono::milliseconds(kShowEndsAfterSilenceMs - 1)));
    EXPECT_TRUE(receiver.Ended(heard + std::chrono::milliseconds(kShowEndsAfterSilenceMs)));

    Packets packets;
    ShowSender sender(CatchInto(packets));
    ShowReceiver pc(sender.Ticket("239.255.72.57", 12359, false));
    sender.End();
    // End sends three packets; taking just the second of them is enough to end the show at once.
    ASSERT_EQ(packets.size(), 3u);
    pc.Take(packets[1].data(), packets[1].size(), Clock::now());
    EXPECT_TRUE(pc.Ended(Clock::now()));
}

TEST(ShowTicket, ReadsBackWhatWasWrittenAndNothingMalformed) {
    ShowSender sender([](const std::uint8_t*, std::size_t) {});
    // The true flag is encoded and must be read back equal, along with every other field.
    const ShowTicket ticket = sender.Ticket("239.255.72.57", 12359, true);
    const std::string bytes = EncodeShowTicket(ticket);
    ASSERT_LE(bytes.size(), kMaxShowTicketBytes);
    EXPECT_EQ(ParseShowTicket(bytes), ticket);
    struct Row {
        const char* what;
        std::string bytes;
    };
    // Copies the ticket bytes with one byte replaced.
    auto changed = [&](std::size_t at, char value) {
        std::string b = bytes;
        b.at(at) = value;
        return b;
    };
    const std::vector<Row> rows = {
        {"empty", ""},
        {"one byte short", bytes.substr(0, bytes.size() - 1)},
        {"one byte long", bytes + "x"},
        {"another magic", changed(0, 'X')},
        {"show id zero",
         [&] {
             std::string b = bytes;
             // Zeroes the eight bytes the row treats as the show id.
             std::fill_n(b.begin() + 4, 8, '\0');
             return b;
         }()},
        {"a group outside multicast", changed(76, 10)},
        {"port zero",
         [&] {
             std::string b = changed(80, 0);
             b[81] = 0;
             return b;
         }()},
        {"a window flag of 2", changed(82, 2)},
        {"a group that is no address", EncodeShowTicket(sender.Ticket("room group", 12359, false))},
    };
    for (const Row& row : rows)
        EXPECT_FALSE(ParseShowTicket(row.bytes).has_value()) << row.what;
}

} // namespace
