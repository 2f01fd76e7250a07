#include "keyed/sealed_channel.h"
#include "support/memory_pipe.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <functional>
#include <thread>

using namespace keyed;

namespace {

SessionKeys RandomKeys() {
    if (sodium_init() < 0) {
        ADD_FAILURE() << "the crypto library does not start";
    }
    SessionKeys keys;
    randombytes_buf(keys.toPc.data(), keys.toPc.size());
    randombytes_buf(keys.toConsole.data(), keys.toConsole.size());
    return keys;
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return data;
}

// The frames the console's side writes for these sends, as the wire carries them.
std::vector<std::vector<std::uint8_t>> FramesOf(const SessionKeys& keys,
                                                const std::vector<std::size_t>& sends) {
    MemoryPipe pipe;
    SealedChannel console(pipe.a, keys, ChannelSide::console);
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t size : sends) {
        const std::size_t before = pipe.a.written.size();
        console.Send(Pattern(size).data(), size);
        frames.emplace_back(pipe.a.written.begin() + before, pipe.a.written.end());
    }
    return frames;
}

// What the PC's side receives from these bytes: each frame's data until the first failure.
std::vector<std::vector<std::uint8_t>>
PcReceives(const SessionKeys& keys, const std::vector<std::uint8_t>& wire, bool& failed) {
    MemoryPipe pipe;
    pipe.a.WriteAll(wire.data(), wire.size());
    pipe.a.Close();
    SealedChannel pc(pipe.b, keys, ChannelSide::pc);
    std::vector<std::vector<std::uint8_t>> received;
    std::vector<std::uint8_t> data;
    while (pc.Receive(data)) {
        received.push_back(data);
    }
    failed = true;
    // Nothing more comes through a channel once it failed, whatever follows.
    EXPECT_FALSE(pc.Receive(data));
    return received;
}

std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace

TEST(SealedChannel, DataOfAnySizeArrivesWholeInFramesOfAtMost16KiB) {
    const SessionKeys keys = RandomKeys();
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, kMaxFramePayload, kMaxFramePayload + 1,
                             std::size_t{100000}}) {
        SCOPED_TRACE(size);
        const auto frames = FramesOf(keys, {size});
        bool failed = false;
        const auto received = PcReceives(keys, frames[0], failed);
        EXPECT_EQ(Joined(received), Pattern(size));
        EXPECT_EQ(received.size(),
                  size == 0 ? 1 : (size + kMaxFramePayload - 1) / kMaxFramePayload);
        // The wire never carries the data itself.
        if (size >= 64) {
            const auto plain = Pattern(64);
            EXPECT_EQ(std::search(frames[0].begin(), frames[0].end(), plain.begin(), plain.end()),
                      frames[0].end());
        }
    }
}

TEST(SealedChannel, BothDirectionsAtOnceEachWithItsOwnKey) {
    const SessionKeys keys = RandomKeys();
    MemoryPipe pipe;
    SealedChannel console(pipe.a, keys, ChannelSide::console);
    SealedChannel pc(pipe.b, keys, ChannelSide::pc);
    std::vector<std::uint8_t> atPc;
    std::thread reader([&] {
        std::vector<std::uint8_t> data;
        while (atPc.size() < 50000 && pc.Receive(data)) {
            atPc.insert(atPc.end(), data.begin(), data.end());
        }
    });
    std::thread answer([&] { pc.Send(Pattern(30000).data(), 30000); });
    ASSERT_TRUE(console.Send(Pattern(50000).data(), 50000));
    std::vector<std::uint8_t> atConsole, data;
    while (atConsole.size() < 30000 && console.Receive(data)) {
        atConsole.insert(atConsole.end(), data.begin(), data.end());
    }
    reader.join();
    answer.join();
    EXPECT_EQ(atPc, Pattern(50000));
    EXPECT_EQ(atConsole, Pattern(30000));
}

TEST(SealedChannel, AFrameChangedDroppedRepeatedOrOutOfPlaceEndsTheChannelThere) {
    const SessionKeys keys = RandomKeys();
    const auto frames = FramesOf(keys, {10, 20, 30});
    using Wire = std::vector<std::uint8_t>;
    auto join = [](std::initializer_list<Wire> parts) {
        Wire all;
        for (const Wire& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    auto flipped = [](Wire frame, std::size_t at) {
        frame[at] ^= 0x80;
        return frame;
    };
    Wire tooLong = {0xff, 0xff};
    Wire tooShort = {0x00, 0x0f};
    tooShort.resize(2 + 15);
    struct Case {
        const char* what;
        Wire wire;
        std::size_t received; // frames taken before the failure
    };
    const Case cases[] = {
        {"in order", join({frames[0], frames[1], frames[2]}), 3},
        {"a length changed", join({frames[0], flipped(frames[1], 1), frames[2]}), 1},
        {"the data changed", join({frames[0], flipped(frames[1], 5)}), 1},
        {"the tag changed", join({flipped(frames[0], frames[0].size() - 1)}), 0},
        {"one dropped", join({frames[0], frames[2]}), 1},
        {"one repeated", join({frames[0], frames[0], frames[1]}), 1},
        {"two swapped", join({frames[1], frames[0]}), 0},
        {"cut short", join({frames[0], Wire(frames[1].begin(), frames[1].end() - 1)}), 1},
        {"longer than a frame may be", join({frames[0], tooLong}), 1},
        {"shorter than its tag", join({tooShort}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool failed = false;
        const auto received = PcReceives(keys, c.wire, failed);
        ASSERT_EQ(received.size(), c.received);
        for (std::size_t i = 0; i < received.size(); ++i) {
            EXPECT_EQ(received[i], Pattern(10 * (i + 1)));
        }
    }
}

TEST(SealedChannel, FramesSealedForOneDirectionOrConnectionDoNotOpenInAnother) {
    const SessionKeys keys = RandomKeys();
    MemoryPipe pipe;
    // The PC's own frames sent back to it, as a program in the middle might.
    SealedChannel pcSending(pipe.a, keys, ChannelSide::pc);
    pcSending.Send(Pattern(10).data(), 10);
    pipe.a.Close();
    SealedChannel pc(pipe.b, keys, ChannelSide::pc);
    std::vector<std::uint8_t> data;
    EXPECT_FALSE(pc.Receive(data));

    bool failed = false;
    EXPECT_TRUE(PcReceives(RandomKeys(), FramesOf(keys, {10})[0], failed).empty())
        << "another connection's keys";
}
