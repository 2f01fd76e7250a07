#include "keyed/pc_key_pins.h"

#include "keyed/console_identity.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace keyed {

namespace {

// A pins file is one line per PC of the room; a few thousand lines at most are read.
constexpr std::size_t kMaxPinsBytes = 1 << 20;

std::mutex& PinsLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

PinVerdict CheckPcKey(const std::string& path, const std::string& address, const PublicKey& key) {
    std::lock_guard<std::mutex> hold(PinsLock());
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t read = 0;
    while (in && read < kMaxPinsBytes && std::getline(in, line)) {
        read += line.size() + 1;
        const std::size_t space = line.find(' ');
        if (space == std::string::npos || line.compare(0, space, address) != 0 ||
            space != address.size()) {
            continue;
        }
        std::optional<PublicKey> kept = ParsePublicKey(KeyRole::pc, line.substr(space + 1));
        return kept && *kept == key ? PinVerdict::known : PinVerdict::changed;
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << address << ' ' << FormatPublicKey(KeyRole::pc, key);
    return PinVerdict::firstSeen;
}

std::string PcKeyPinsPath() {
    return (std::filesystem::path(UserConsoleKeyPath()).parent_path() / "pc-keys").string();
}

} // namespace keyed
