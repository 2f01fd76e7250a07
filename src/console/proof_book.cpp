#include "console/proof_book.h"

void ProofBook::Follow(const std::vector<std::string>& listed) {
    std::lock_guard<std::mutex> hold(lock_);
    std::map<std::string, ProofStanding> kept;
    for (const std::string& address : listed) {
        auto known = standings_.find(address);
        kept.emplace(address, known != standings_.end() ? known->second : ProofStanding::notProven);
    }
    standings_.swap(kept);
}

void ProofBook::Note(const std::string& address, const keyed::ProofResult& result) {
    ProofStanding standing = ProofStanding::notProven;
    switch (result.outcome) {
    case keyed::ProofOutcome::accepted:
        standing = result.trialRoom ? ProofStanding::trialRoom : ProofStanding::accepted;
        break;
    case keyed::ProofOutcome::refused:
        standing = ProofStanding::trustsAnother;
        break;
    default:
        return; // says nothing of whom the PC trusts
    }
    std::lock_guard<std::mutex> hold(lock_);
    auto listed = standings_.find(address);
    if (listed != standings_.end()) {
        listed->second = standing;
    }
}

ProofStanding ProofBook::StandingOf(const std::string& address) const {
    std::lock_guard<std::mutex> hold(lock_);
    auto listed = standings_.find(address);
    return listed != standings_.end() ? listed->second : ProofStanding::notProven;
}

ProofBook& TheProofBook() {
    // Never destroyed: the proofs' threads may report while the process ends.
    static ProofBook* book = new ProofBook;
    return *book;
}

std::optional<std::string> CaptionFor(ProofStanding standing) {
    switch (standing) {
    case ProofStanding::accepted:
        return std::nullopt;
    case ProofStanding::trialRoom:
        return "trial room: trusts the first console";
    case ProofStanding::trustsAnother:
        return "trusts another console";
    case ProofStanding::notProven:
        break;
    }
    return "not proven yet";
}

std::optional<std::string> ProofCaption(const std::string& address) {
    return CaptionFor(TheProofBook().StandingOf(address));
}
