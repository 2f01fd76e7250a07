// The presenter's commands to PCs over a real proven connection: each is sent only to an agent
// that took this console and shows the key pinned for its address, and its tile's note says
// what the agent answered.
#include "console/room_command.h"
#include "keyed/pc_key_pins.h"
#include "support/fake_agent.h"
#include "support/fake_keyed_agent.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace {

AgentRequest Power(PowerAction action, int delay) {
    AgentRequest request;
    request.kind = AgentRequest::Kind::power;
    request.power = action;
    request.delaySeconds = delay;
    return request;
}

AgentRequest Open(const char* address) {
    AgentRequest request;
    request.kind = AgentRequest::Kind::open;
    request.address = address;
    return request;
}

TEST(RoomCommands, AProvenAgentIsSentTheRequestAndItsAnswerIsTheTilesNote) {
    ASSERT_TRUE(platform::StartNetworking(2, 2));
    const keyed::SecretKey console = *keyed::GenerateSecretKey();
    const keyed::PublicKey stranger = keyed::GenerateSecretKey()->Public();
    const std::uint16_t port = PickFreePort();
    enum class Pc { trustsUs, trustsAnother, keyChanged };
    const struct {
        AgentRequest request;
        Pc pc;
        const char* answer;
        const char* note;
    } cases[] = {
        {Power(PowerAction::shutdown, 60), Pc::trustsUs, "power ok", "shut down sent"},
        {Power(PowerAction::restart, 0), Pc::trustsUs, "power cannot: no logind", "cannot restart"},
        {Power(PowerAction::logoff, 60), Pc::trustsUs, "unknown request", "log off failed"},
        {Open("https://example.org/a?b=1"), Pc::trustsUs, "open ok", "opened"},
        {Open("http://example.org"), Pc::trustsUs, "open refused", "address refused"},
        {Open("http://example.org"), Pc::trustsUs, "open failed: no browser", "open failed"},
        {Power(PowerAction::shutdown, 0), Pc::trustsAnother, "power ok", "trusts another console"},
        {Power(PowerAction::shutdown, 0), Pc::keyChanged, "power ok", "this PC's key changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        const std::string address = "127.0.0." + std::to_string(80 + (&c - cases));
        FakeKeyedAgent agent(address.c_str(), port,
                             c.pc == Pc::trustsAnother ? stranger : console.Public(),
                             [&](const std::string&) { return c.answer; });
        ScratchDir dir;
        const std::string pins = dir.Path("pc-keys");
        if (c.pc == Pc::keyChanged) {
            keyed::CheckPcKey(pins, address, stranger); // another machine's key was pinned
        }
        std::mutex lock;
        std::vector<std::string> notes;
        RoomCommand command(c.request, CommandProof(console, port, "127.0.0.1", pins, c.request),
                            {address, address},
                            [&](const std::string& to, const std::string& note) {
                                std::lock_guard<std::mutex> hold(lock);
                                notes.push_back(to + " " + note);
                            });
        ASSERT_TRUE(WaitFor([&] { return command.Finished(); }, 10000)) << "no outcome told";
        EXPECT_EQ(notes, std::vector<std::string>{address + " " + c.note}) << "once per PC";
        EXPECT_EQ(agent.Asked(), c.pc == Pc::trustsUs
                                     ? std::vector<std::string>{EncodeAgentRequest(c.request)}
                                     : std::vector<std::string>{});
    }
}

} // namespace
