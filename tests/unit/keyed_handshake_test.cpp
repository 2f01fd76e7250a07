#include "keyed/handshake.h"
#include "keyed/sealed_channel.h"
#include "support/memory_pipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace keyed;

namespace {

const SecretKey& ConsoleKey() {
    static const SecretKey key = *GenerateSecretKey();
    return key;
}
const SecretKey& PcKey() {
    static const SecretKey key = *GenerateSecretKey();
    return key;
}
const SecretKey& StrangerKey() {
    static const SecretKey key = *GenerateSecretKey();
    return key;
}

// The PC's address, as the console dials it and as the PC's accepted socket reaches it.
constexpr const char* kPcAddress = "10.0.0.7";

KeyVerdict Trusts(const PublicKey& key) {
    return [key](const PublicKey& seen) { return seen == key; };
}

struct Meeting {
    HandshakeOutcome console;
    HandshakeOutcome pc;
    std::vector<std::uint8_t> consoleSent;
};

// The console's side in this thread, the PC's in another, over a pipe between them.
Meeting Meet(const SecretKey& console, const PublicKey& pcTrusts, const PublicKey& consoleTrusts,
             const std::string& dialled = kPcAddress, const std::string& reached = kPcAddress) {
    MemoryPipe pipe;
    Meeting meeting;
    std::thread pc([&] {
        meeting.pc = AnswerConsole(pipe.b, PcKey(), reached, Trusts(pcTrusts));
        if (meeting.pc.result != HandshakeResult::done) {
            pipe.b.Close();
        }
    });
    meeting.console = ProveConsole(pipe.a, console, dialled, Trusts(consoleTrusts));
    if (meeting.console.result != HandshakeResult::done) {
        pipe.a.Close();
    }
    pc.join();
    meeting.consoleSent = pipe.a.written;
    return meeting;
}

// What a PC's side makes of a console that sends these bytes, then waits for the answer, then
// sends more (empty: nothing), then closes.
HandshakeOutcome PcFacing(const std::vector<std::uint8_t>& first,
                          const std::vector<std::uint8_t>& afterAnswer) {
    MemoryPipe pipe;
    HandshakeOutcome outcome;
    std::thread pc([&] {
        outcome = AnswerConsole(pipe.b, PcKey(), kPcAddress, Trusts(ConsoleKey().Public()));
        pipe.b.Close();
    });
    pipe.a.WriteAll(first.data(), first.size());
    std::uint8_t answer[136];
    if (first.size() == 40 && pipe.a.ReadExact(answer, sizeof answer) && !afterAnswer.empty()) {
        pipe.a.WriteAll(afterAnswer.data(), afterAnswer.size());
    }
    pipe.a.Close();
    pc.join();
    return outcome;
}

std::vector<std::uint8_t> Hello() {
    std::vector<std::uint8_t> hello{'C', 'l', 'u', 'm', 'a', 'K', '0', '2'};
    hello.resize(40, 9);
    return hello;
}

} // namespace

TEST(KeyedHandshake, WhoTrustsWhomDecidesTheOutcomeOnBothSides) {
    const PublicKey console = ConsoleKey().Public();
    const PublicKey pc = PcKey().Public();
    const PublicKey stranger = StrangerKey().Public();
    struct Case {
        const char* what;
        const SecretKey& consoleKey;
        PublicKey pcTrusts;
        PublicKey consoleTrusts;
        HandshakeResult consoleSees;
        HandshakeResult pcSees;
        std::size_t consoleSends; // 40 without the proof, 136 with it
        const char* dialled = kPcAddress;
        const char* reached = kPcAddress; // the PC's own address, as its socket says
    };
    const Case cases[] = {
        {"each trusts the other", ConsoleKey(), console, pc, HandshakeResult::done,
         HandshakeResult::done, 136},
        {"a console with another key", StrangerKey(), console, pc, HandshakeResult::refusedByPeer,
         HandshakeResult::refusedKey, 136},
        {"a PC whose key changed", ConsoleKey(), console, stranger, HandshakeResult::refusedKey,
         HandshakeResult::brokenOff, 40},
        // A proof the console made for the machine it dialled, passed on to another PC.
        {"a proof for another address", ConsoleKey(), console, pc, HandshakeResult::brokenOff,
         HandshakeResult::badProof, 136, "10.0.0.8"},
        {"a PC that does not know its own address", ConsoleKey(), console, pc,
         HandshakeResult::brokenOff, HandshakeResult::badProof, 136, kPcAddress, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Meeting meeting = Meet(c.consoleKey, c.pcTrusts, c.consoleTrusts, c.dialled, c.reached);
        EXPECT_EQ(meeting.console.result, c.consoleSees);
        EXPECT_EQ(meeting.pc.result, c.pcSees);
        EXPECT_EQ(meeting.consoleSent.size(), c.consoleSends);
        // Each side learns the key the other proved, trusted or not.
        EXPECT_EQ(meeting.console.peerKey, pc);
        if (c.consoleSends == 136 && c.pcSees != HandshakeResult::badProof) {
            EXPECT_EQ(meeting.pc.peerKey, c.consoleKey.Public());
        }
        const auto none = SessionKeys().toPc;
        if (c.consoleSees == HandshakeResult::done) {
            EXPECT_EQ(meeting.console.keys.toPc, meeting.pc.keys.toPc);
            EXPECT_EQ(meeting.console.keys.toConsole, meeting.pc.keys.toConsole);
            EXPECT_NE(meeting.console.keys.toPc, none);
        } else {
            // Keys are kept only for a connection both sides took.
            EXPECT_EQ(meeting.console.keys.toPc, none);
            EXPECT_EQ(meeting.pc.keys.toPc, none);
        }
    }
}

TEST(KeyedHandshake, EveryConnectionHasKeysOfItsOwn) {
    const Meeting first = Meet(ConsoleKey(), ConsoleKey().Public(), PcKey().Public());
    const Meeting second = Meet(ConsoleKey(), ConsoleKey().Public(), PcKey().Public());
    ASSERT_EQ(first.console.result, HandshakeResult::done);
    ASSERT_EQ(second.console.result, HandshakeResult::done);
    EXPECT_NE(first.console.keys.toPc, second.console.keys.toPc);
    EXPECT_NE(first.console.keys.toPc, first.console.keys.toConsole);
}

TEST(KeyedHandshake, AProofRecordedOnOneConnectionDoesNotPassOnAnother) {
    const Meeting recorded = Meet(ConsoleKey(), ConsoleKey().Public(), PcKey().Public());
    ASSERT_EQ(recorded.consoleSent.size(), 136u);
    const std::vector<std::uint8_t> hello(recorded.consoleSent.begin(),
                                          recorded.consoleSent.begin() + 40);
    const std::vector<std::uint8_t> proof(recorded.consoleSent.begin() + 40,
                                          recorded.consoleSent.end());
    // Even the console's own exchange key, sent again: the PC's half is new, so is the proof's.
    EXPECT_EQ(PcFacing(hello, proof).result, HandshakeResult::badProof);
    EXPECT_EQ(PcFacing(Hello(), proof).result, HandshakeResult::badProof);
}

TEST(KeyedHandshake, APeerThatIsNotAKeyedOneOrStopsHalfWayGetsNowhere) {
    const std::vector<std::uint8_t> rfb = {'R', 'F', 'B', ' ', '0', '0',
                                           '3', '.', '0', '0', '8', '\n'};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> first;
        HandshakeResult result;
    };
    std::vector<std::uint8_t> cut = Hello();
    cut.resize(20);
    const Case cases[] = {
        {"nothing at all", {}, HandshakeResult::brokenOff},
        {"a screen server's greeting", rfb, HandshakeResult::notThisProtocol},
        {"half a hello", cut, HandshakeResult::brokenOff},
        {"a hello and no proof", Hello(), HandshakeResult::brokenOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PcFacing(c.first, {}).result, c.result);
    }
}

TEST(KeyedHandshake, AProgramInTheMiddleThatChangesAnyByteIsCaughtBeforeTheProof) {
    // The middle passes everything on but one byte of the console's hello (its exchange key:
    // the middle's own in its place) or of the PC's answer.
    struct Case {
        const char* what;
        bool inHello;
        std::size_t offset;
        HandshakeResult result;
    };
    const Case cases[] = {
        {"the console's exchange key", true, 8 + 5, HandshakeResult::badProof},
        {"the answer's tag", false, 0, HandshakeResult::notThisProtocol},
        {"the PC's exchange key", false, 8 + 5, HandshakeResult::badProof},
        {"the PC's key", false, 40 + 5, HandshakeResult::badProof},
        {"the PC's signature", false, 72 + 5, HandshakeResult::badProof},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPipe consoleSide;
        MemoryPipe pcSide;
        HandshakeOutcome pc;
        std::thread pcThread([&] {
            pc = AnswerConsole(pcSide.b, PcKey(), kPcAddress, Trusts(ConsoleKey().Public()));
            pcSide.b.Close();
        });
        std::thread middle([&] {
            std::uint8_t hello[40];
            std::uint8_t answer[136];
            if (consoleSide.b.ReadExact(hello, sizeof hello)) {
                if (c.inHello) {
                    hello[c.offset] ^= 0x01;
                }
                if (pcSide.a.WriteAll(hello, sizeof hello) &&
                    pcSide.a.ReadExact(answer, sizeof answer)) {
                    if (!c.inHello) {
                        answer[c.offset] ^= 0x01;
                    }
                    consoleSide.b.WriteAll(answer, sizeof answer);
                }
            }
            pcSide.a.Close();
        });
        const HandshakeOutcome console =
            ProveConsole(consoleSide.a, ConsoleKey(), kPcAddress, Trusts(PcKey().Public()));
        consoleSide.a.Close();
        middle.join();
        pcThread.join();
        EXPECT_EQ(console.result, c.result);
        EXPECT_EQ(consoleSide.a.written.size(), 40u) << "no proof for an answer that fails";
        EXPECT_NE(pc.result, HandshakeResult::done);
    }
}
