#include "console/known_room.h"

#include "discovery/node_registry.h"
#include "keyed/pc_key_pins.h"
#include "platform/net.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr std::size_t kMostKnownPcs = 254;
constexpr std::size_t kMaxFileBytes = 64 * 1024;
constexpr std::size_t kMaxNameBytes = sizeof NodeRecord{}.name - 1;

bool IsHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A name as the search shows it: printable, within a record's 63 bytes.
bool IsShowableName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxNameBytes &&
           std::none_of(name.begin(), name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::optional<KnownPc> ParseLine(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    std::istringstream fields(line);
    KnownPc pc;
    std::string adapter;
    fields >> pc.address >> adapter >> pc.fingerprint;
    std::uint32_t ignored = 0;
    const auto parsed = ParseHardwareAddress(adapter);
    if (fields.get() != ' ' || !std::getline(fields, pc.name) || !IsShowableName(pc.name) ||
        pc.address.size() > 15 || !platform::ParseIpv4(pc.address.c_str(), ignored) ||
        std::count(pc.address.begin(), pc.address.end(), '.') != 3 || !parsed ||
        pc.fingerprint.size() != 16 || !IsHex(pc.fingerprint)) {
        return std::nullopt;
    }
    pc.adapter = *parsed;
    return pc;
}

} // namespace

std::vector<KnownPc> ParseKnownPcs(const std::string& text) {
    std::vector<KnownPc> pcs;
    std::istringstream lines(text.substr(0, kMaxFileBytes));
    std::string line;
    while (pcs.size() < kMostKnownPcs && std::getline(lines, line)) {
        std::optional<KnownPc> pc = ParseLine(line);
        if (pc && std::none_of(pcs.begin(), pcs.end(), [&](const KnownPc& known) {
                return known.address == pc->address;
            })) {
            pcs.push_back(std::move(*pc));
        }
    }
    return pcs;
}

std::string FormatKnownPcs(const std::vector<KnownPc>& pcs) {
    std::string text;
    for (const KnownPc& pc : pcs) {
        text += pc.address + " " + HardwareAddressText(pc.adapter) + " " + pc.fingerprint + " " +
                pc.name + "\n";
    }
    return text;
}

std::string CompactFingerprint(const keyed::PublicKey& key) {
    std::string fingerprint = keyed::Fingerprint(key);
    fingerprint.erase(std::remove(fingerprint.begin(), fingerprint.end(), ' '), fingerprint.end());
    return fingerprint;
}

KnownRoom::KnownRoom(std::string path, std::string pinsPath)
    : path_(std::move(path)), pinsPath_(std::move(pinsPath)) {}

void KnownRoom::Load() {
    std::ifstream in(path_, std::ios::binary);
    std::string text(kMaxFileBytes, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    std::vector<KnownPc> pcs = ParseKnownPcs(text);
    std::erase_if(pcs, [this](const KnownPc& pc) {
        const std::optional<keyed::PublicKey> pinned = keyed::PinnedPcKey(pinsPath_, pc.address);
        return !pinned || CompactFingerprint(*pinned) != pc.fingerprint;
    });
    std::lock_guard<std::mutex> hold(lock_);
    pcs_ = std::move(pcs);
}

void KnownRoom::Listed(const std::vector<std::pair<std::string, std::string>>& found) {
    std::lock_guard<std::mutex> hold(lock_);
    bool renamed = false;
    for (const auto& [address, name] : found) {
        names_[address] = name;
        for (KnownPc& pc : pcs_) {
            if (pc.address == address && pc.name != name && IsShowableName(name)) {
                pc.name = name;
                renamed = true;
            }
        }
    }
    if (renamed) {
        Save();
    }
}

void KnownRoom::Learned(const std::string& address, const keyed::ProofResult& result) {
    if (result.outcome != keyed::ProofOutcome::accepted || result.replies.empty() ||
        result.replies.front().rfind("mac ", 0) != 0) {
        return;
    }
    const std::optional<HardwareAddress> adapter =
        ParseHardwareAddress(std::string_view(result.replies.front()).substr(4));
    if (!adapter ||
        keyed::CheckPcKey(pinsPath_, address, result.pcKey) == keyed::PinVerdict::changed) {
        return; // "mac none", a garbled answer, or a key that is not the one this PC is known by
    }
    std::lock_guard<std::mutex> hold(lock_);
    auto name = names_.find(address);
    KnownPc pc{address,
               name != names_.end() && IsShowableName(name->second) ? name->second : address,
               *adapter, CompactFingerprint(result.pcKey)};
    auto known = std::find_if(pcs_.begin(), pcs_.end(),
                              [&](const KnownPc& kept) { return kept.address == address; });
    if (known != pcs_.end()) {
        if (*known == pc) {
            return;
        }
        *known = std::move(pc);
    } else if (pcs_.size() < kMostKnownPcs) {
        pcs_.push_back(std::move(pc));
    } else {
        return;
    }
    Save();
}

std::vector<KnownPc> KnownRoom::Known(const std::string& prefix) const {
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<KnownPc> known;
    for (const KnownPc& pc : pcs_) {
        // prefix.h, h one number: 10.0.0.1 is in 10.0.0, not in 10.0.
        if (pc.address.size() > prefix.size() && pc.address[prefix.size()] == '.' &&
            pc.address.compare(0, prefix.size(), prefix) == 0 &&
            pc.address.find('.', prefix.size() + 1) == std::string::npos) {
            known.push_back(pc);
        }
    }
    return known;
}

std::optional<HardwareAddress> KnownRoom::AdapterOf(const std::string& address) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (const KnownPc& pc : pcs_) {
        if (pc.address == address) {
            return pc.adapter;
        }
    }
    return std::nullopt;
}

void KnownRoom::Save() {
    const std::string beside = path_ + ".new";
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), failed);
    {
        std::ofstream out(beside, std::ios::binary | std::ios::trunc);
        out << FormatKnownPcs(pcs_);
        out.flush();
        if (!out) {
            std::filesystem::remove(beside, failed);
            return; // known for this session; the file keeps what it held
        }
    }
    std::filesystem::rename(beside, path_, failed);
    if (failed) {
        std::filesystem::remove(beside, failed);
    }
}

KnownRoom& TheKnownRoom() {
    // Never destroyed: the proofs' threads may report while the process ends.
    static KnownRoom* room = [] {
        const std::string pins = keyed::PcKeyPinsPath();
        auto* made =
            new KnownRoom((std::filesystem::path(pins).parent_path() / "pc-room").string(), pins);
        made->Load();
        return made;
    }();
    return *room;
}
