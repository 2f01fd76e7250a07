// What a PC shows of a show it hears only in part, and what an onlooker sees of it.
#include "show/show_packet.h"
#include "show/show_stream.h"
#include "show/tile_codec.h"
#include "show_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

using namespace show;
using namespace show_test;
using Clock = std::chrono::steady_clock;

TEST(ShowRepair, APcLosingOnePacketInTwentyOrJoiningLateShowsTheSourceWithinOneRefresh) {
    Packets caught;
    ShowSender sender(CatchInto(caught));
    const ShowTicket ticket = sender.Ticket("239.255.72.57", 12359, false);
    ShowReceiver lossy(ticket);
    std::optional<ShowReceiver> late;
    std::mt19937 dice(2024);
    std::bernoulli_distribution lost(0.05);
    std::size_t dropped = 0;
    Picture source = TextPage(640, 400, 1);
    auto deliver = [&] {
        for (auto& p : caught) {
            if (lost(dice))
                ++dropped;
            else
                lossy.Take(p.data(), p.size(), Clock::now());
            if (late)
                late->Take(p.data(), p.size(), Clock::now());
        }
        caught.clear();
    };
    // A twentieth of the picture changes every frame; the late PC joins as the change stops.
    const int changingFrames = 30;
    for (unsigned frame = 1; frame <= changingFrames; ++frame) {
        ChangeBand(source, 0.05, frame);
        ASSERT_TRUE(sender.Frame(source));
        deliver();
    }
    late.emplace(ticket);
    const Picture expected = AsShown(source);
    int frames = 0;
    while (frames < 3 * sender.RefreshFrames() &&
           !(lossy.Shown() == expected && late->Shown() == expected)) {
        sender.Frame(source);
        deliver();
        ++frames;
    }
    EXPECT_GT(dropped, 0u);
    EXPECT_LE(frames, sender.RefreshFrames());
    EXPECT_TRUE(lossy.Shown() == expected);
    EXPECT_TRUE(late->Shown() == expected);
    EXPECT_TRUE(late->Complete());
    EXPECT_EQ(lossy.Counters().malformed + lossy.Counters().forged + lossy.Counters().replayed, 0u);

    // A picture beyond the limits, or whose pixels do not fill it, is not sent.
    EXPECT_FALSE(sender.Frame(Picture{10, 10, std::vector<std::uint32_t>(99)}));
    EXPECT_FALSE(
        sender.Frame(Picture{kMaxShowSide + 1, 1, std::vector<std::uint32_t>(kMaxShowSide + 1)}));
    EXPECT_TRUE(caught.empty());
    // A new size is sent whole at once.
    source = TextPage(300, 200, 9);
    sender.Frame(source);
    deliver();
    EXPECT_TRUE(late->Shown() == AsShown(source));
    EXPECT_TRUE(late->Complete());
}

TEST(ShowRepair, TheShowsPacketsCarryNoneOfThePicturesBytes) {
    // A row of pixels spelling a text, in a tile of noise that the coding stores as it is.
    const char pattern[] = "THE-PRESENTERS-SCREEN-SHOWS-THIS-SECRET-PATTERN!";
    static_assert(sizeof pattern - 1 == 48);
    Picture picture = TextPage(256, 128, 3);
    std::mt19937 noise(5);
    for (int row = 0; row < 64; ++row)
        for (int x = 64; x < 128; ++x)
            picture.pixels[std::size_t(row) * 256 + x] = noise() & 0xffffff;
    for (int i = 0; i < 16; ++i) {
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, pattern + 3 * i, 3);
        picture.pixels[std::size_t(10) * 256 + 80 + i] = pixel;
    }
    const std::vector<std::uint8_t> stream = EncodeTile(picture, 64, 0, 64, 64);
    const std::string streamText(stream.begin(), stream.end());
    ASSERT_NE(streamText.find(pattern), std::string::npos)
        << "the tile's coding hides the pattern by itself: the test would prove nothing";

    Packets packets;
    ShowSender sender(CatchInto(packets));
    sender.Frame(picture);
    sender.Frame(picture);
    sender.End();
    std::string traffic;
    for (auto& p : packets)
        traffic.append(p.begin(), p.end()).append("|");
    for (std::size_t at = 0; at + 12 <= sizeof pattern - 1; at += 4)
        EXPECT_EQ(traffic.find(std::string(pattern + at, 12)), std::string::npos) << at;
    // Nor any 16 bytes of the text page's tile streams, palettes included.
    const std::vector<std::uint8_t> text = EncodeTile(picture, 0, 64, 64, 64);
    for (std::size_t at = 0; at + 16 <= text.size(); at += 16)
        EXPECT_EQ(traffic.find(std::string(text.begin() + long(at), text.begin() + long(at) + 16)),
                  std::string::npos)
            << at;
}

} // namespace

namespace {

TEST(ShowRepair, AMovingPhotographGoesOutCoarseAndExactOnceItStandsStill) {
    Packets caught;
    ShowSender sender(CatchInto(caught));
    ShowReceiver pc(sender.Ticket("239.255.72.57", 12359, false));
    Picture source = TextPage(128, 64, 2);
    std::mt19937 noise(3);
    // Smooth colours with grain, as a photograph's: thousands of colours in a tile.
    auto newPhotograph = [&] {
        const std::uint32_t shift = noise() % 64;
        for (int row = 0; row < 64; ++row)
            for (int x = 64; x < 128; ++x) {
                auto level = [&](int slope) {
                    return std::uint32_t(60 + (x * slope + row + int(shift)) % 128 + noise() % 9);
                };
                source.pixels[std::size_t(row) * 128 + x] =
                    level(1) | (level(2) << 8) | (level(3) << 16);
            }
    };
    auto deliver = [&] {
        for (auto& p : caught)
            pc.Take(p.data(), p.size(), Clock::now());
        caught.clear();
    };
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        newPhotograph();
        sender.Frame(source);
        std::uint32_t sent = 0; // the photograph's stream in this frame
        for (auto& p : caught) {
            wire::Header h;
            if (wire::ReadHeader(p.data(), h) && h.kind == wire::Kind::tile && h.tileX == 64)
                sent = h.streamBytes;
        }
        deliver();
        // The photograph to five bits a colour, at half its exact bytes or less; the text beside
        // it exact.
        EXPECT_LT(sent * 2, EncodeTile(source, 64, 0, 64, 64).size());
        std::size_t off = 0;
        for (std::size_t i = 0; i < source.pixels.size(); ++i) {
            const std::uint32_t difference = (pc.Shown().pixels[i] ^ source.pixels[i]) & 0xffffff;
            ASSERT_EQ(difference & 0xf8f8f8, 0u) << i;
            off += difference != 0 ? 1 : 0;
            if (i % 128 < 64) {
                ASSERT_EQ(difference, 0u) << i;
            }
        }
        EXPECT_GT(off, 0u);
    }
    sender.Frame(source);
    deliver();
    EXPECT_TRUE(pc.Shown() == AsShown(source)) << "exact once it stood still for a frame";
}

} // namespace
