// The presenter's commands over a real proven connection: sent only to an agent that took this
// console and shows the key pinned for its address; the tile's note says what it answered.
#include "console/room_command.h"
#include "keyed/pc_key_pins.h"
#include "support/fake_agent.h"
#include "support/fake_keyed_agent.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(RoomCommands, AProvenAgentIsSentTheRequestAndItsAnswerIsTheTilesNote) {
    ASSERT_TRUE(platform::StartNetworking(2, 2));
    const keyed::SecretKey console = *keyed::GenerateSecretKey();
    const keyed::PublicKey stranger = keyed::GenerateSecretKey()->Public();
    const std::uint16_t port = PickFreePort();
    enum class Pc { ours, anothers, keyChanged };
    const struct {
        const char* request;
        Pc pc;
        const char* answer;
        const char* note;
        int answerAfterMs = 0; // an agent waiting for the student's session to open a page
    } cases[] = {
        {"power shutdown 60", Pc::ours, "power ok", "shut down sent"},
        {"power restart 0", Pc::ours, "power cannot: no logind", "cannot restart"},
        {"open https://example.org/a?b=1", Pc::ours, "open ok", "opened"},
        {"open https://example.org/slow", Pc::ours, "open ok", "opened", 3000},
        {"power shutdown 0", Pc::anothers, "power ok", "trusts another console"},
        {"power shutdown 0", Pc::keyChanged, "power ok", "this PC's key changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const std::string address = "127.0.0." + std::to_string(80 + (&c - cases));
        FakeKeyedAgent agent(
            address.c_str(), port, c.pc == Pc::anothers ? stranger : console.Public(),
            [&](const std::string&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.answerAfterMs));
                return c.answer;
            });
        ScratchDir dir;
        if (c.pc == Pc::keyChanged) { // another machine's key was pinned for the address
            keyed::CheckPcKey(dir.Path("pc-keys"), address, stranger);
        }
        const AgentRequest request = *ParseAgentRequest(c.request);
        std::vector<std::string> notes; // told on the proof's thread, read once it is finished
        RoomCommand command(
            request, CommandProof(console, port, "127.0.0.1", dir.Path("pc-keys"), request),
            {address, address},
            [&](const std::string&, const std::string& note) { notes.push_back(note); });
        ASSERT_TRUE(WaitFor([&] { return command.Finished(); }, 20000)) << "no outcome told";
        EXPECT_EQ(notes, std::vector<std::string>{c.note}) << "once per PC";
        EXPECT_EQ(agent.Asked(), c.pc == Pc::ours ? std::vector<std::string>{c.request}
                                                  : std::vector<std::string>{});
    }
}
