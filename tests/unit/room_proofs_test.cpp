#include "console/proof_book.h"
#include "discovery/rescan_loop.h"
#include "keyed/room_prover.h"
#include "support/fake_agent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// A PC's key port that drips on every connection, one byte a second, the start of an answer
// (the tag first): a proof waiting per read would wait 136 s for the answer's 136 bytes.
class DrippingPeer {
public:
    DrippingPeer(const char* address, std::uint16_t port) {
        int error = 0;
        listener_ = platform::Listen(address, port, 8, error);
        thread_ = std::thread([this] { Drip(); });
    }
    ~DrippingPeer() {
        stop_ = true;
        thread_.join();
    }
    int Dripped() const { return dripped_; } // on the latest connection
    void HangUp() { hangUp_ = true; }        // closes the connections so far

private:
    void Drip() {
        static constexpr char kTag[] = "ClumaK02";
        std::vector<std::pair<platform::Socket, int>> connections; // and bytes sent on each
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            if (hangUp_.exchange(false)) {
                connections.clear();
            }
            if (platform::WaitReadable(listener_, 50) == platform::Wait::ready) {
                std::string peer;
                connections.emplace_back(platform::Accept(listener_, peer), 0);
                dripped_ = 0;
            }
            if (std::chrono::steady_clock::now() >= next) {
                for (auto& [connection, sent] : connections) {
                    const char byte = sent < 8 ? kTag[sent] : 'x';
                    platform::Send(connection, &byte, 1);
                    dripped_ = ++sent;
                }
                next += std::chrono::seconds(1);
            }
        }
    }
    platform::Socket listener_;
    std::atomic<bool> stop_{false}, hangUp_{false};
    std::atomic<int> dripped_{0};
    std::thread thread_;
};

struct ListedNames : NodeListView {
    void DeleteAllItems() override {}
    void Hide() override {}
    void Show() override {}
    void InsertItem(int, const char* text, const char*) override { onInsert(text); }
    std::function<void(const std::string&)> onInsert = [](const std::string&) {};
};

TEST(RoomProofs, ADrippingPcHoldsNeitherTheNextListingNorItsProofPastTheWholeDeadline) {
    ASSERT_TRUE(platform::StartNetworking(2, 2));
    const keyed::SecretKey console = *keyed::GenerateSecretKey();
    const std::uint16_t port = PickFreePort();
    DrippingPeer dripping("127.0.0.61", port);
    std::atomic<int> dripperReports{0};
    auto report = [&](const std::string& address, const keyed::ProofResult&) {
        dripperReports += address == "127.0.0.61" ? 1 : 0;
    };
    // The rescan hands each scan's PCs to proofs given all the time in the world: the PC found
    // by the second scan is listed while the dripping PC's proof is still under way.
    {
        keyed::RoomProver proofs(keyed::ProofToPc(console, port, "127.0.0.1"), report, 600000);
        NodeRegistry registry;
        std::atomic<bool> enabled{true}, newListed{false};
        ListedNames spare, nodes;
        nodes.onInsert = [&](const std::string& name) {
            if (name == "new PC" && !newListed) {
                EXPECT_EQ(dripperReports, 0) << "the listing waited for the dripping proof";
                newListed = true;
                enabled = false;
            }
        };
        RescanSettings settings;
        settings.enabled = &enabled;
        settings.registry = &registry;
        settings.scan = [&] {
            const bool first = registry.Count() == 0;
            registry.AppendIfNew(first ? NodeRecord{0, "127.0.0.61", "dripping PC"}
                                       : NodeRecord{1, "127.0.0.62", "new PC"});
        };
        settings.afterRefresh = [&] {
            std::vector<std::string> addresses;
            registry.ForEach([&](const NodeRecord& pc) { addresses.emplace_back(pc.address); });
            proofs.Ask(addresses);
        };
        // The next scan once the dripping PC is being proven.
        settings.sleep = [&](int) { WaitFor([&] { return dripping.Dripped() > 0; }, 10000); };
        std::thread rescan([&] { RescanLoop(RescanListPair{&spare, &nodes}, settings); });
        EXPECT_TRUE(WaitFor([&] { return newListed.load(); }, 10000))
            << "the second scan's PC was not listed while a proof dripped";
        enabled = false;
        dripping.HangUp(); // a rescan held by the proof goes on once the proof has ended
        rescan.join();
    }
    // With the product's deadline, the proof ends, not proven, while its peer still drips.
    dripperReports = 0;
    keyed::RoomProver proofs(keyed::ProofToPc(console, port, "127.0.0.1"), report);
    proofs.Ask({"127.0.0.61"});
    EXPECT_TRUE(WaitFor([&] { return dripperReports > 0; }, 15000))
        << "no proof result while the peer dripped";
    EXPECT_LT(dripping.Dripped(), 136) << "the peer had sent a whole answer";
}

TEST(ProofBook, EachListedPcSaysWhatItsLastFinishedProofSaid) {
    using keyed::ProofOutcome;
    struct Case {
        std::vector<ProofOutcome> outcomes; // in turn, for 10.0.0.5
        bool trialRoom;                     // of each accepted one
        std::optional<std::string> caption;
    };
    const Case cases[] = {
        {{}, false, "not proven yet"},
        {{ProofOutcome::failed, ProofOutcome::unreachable}, false, "not proven yet"},
        {{ProofOutcome::accepted}, false, std::nullopt},
        {{ProofOutcome::accepted}, true, "trial room: trusts the first console"},
        {{ProofOutcome::refused}, false, "trusts another console"},
        {{ProofOutcome::refused, ProofOutcome::failed}, false, "trusts another console"},
        {{ProofOutcome::refused, ProofOutcome::accepted}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        ProofBook book;
        book.Follow({"10.0.0.5"});
        for (ProofOutcome outcome : c.outcomes) {
            keyed::ProofResult result;
            result.outcome = outcome;
            result.trialRoom = c.trialRoom;
            book.Note("10.0.0.5", result);
        }
        EXPECT_EQ(CaptionFor(book.StandingOf("10.0.0.5")), c.caption);
    }
}

} // namespace
