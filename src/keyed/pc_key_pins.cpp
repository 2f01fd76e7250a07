/*
 * Keeps one pinned PC key per address in a text file, and every public function here holds one
 * mutex so that checks, lookups and rewrites within this program do not interleave. CheckPcKey and
 * PinnedPcKey both scan the file through Pinned, which takes the first line whose address matches
 * exactly. CheckPcKey appends a line when no line matches. ReplacePcKey writes the whole new text
 * to a ".new" file, drops every line of the address, and renames that file over the old one.
 */
#include "keyed/pc_key_pins.h"

#include "keyed/console_identity.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace keyed {

namespace {

// A pins file is one line per PC of the room; a few thousand lines at most are read.
constexpr std::size_t kMaxPinsBytes = 1 << 20;

// A function-local static, so the mutex exists on first use whatever the order of static
// initialization.
std::mutex& PinsLock() {
    static std::mutex lock;
    return lock;
}

// The file's lines, as far as a pins file goes.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::size_t read = 0;
    // A missing file yields no lines. The count adds one byte per line for the newline getline
    // removed, and is checked before each read, so the line that crosses the limit is still kept
    // whole.
    while (in && read < kMaxPinsBytes && std::getline(in, line)) {
        read += line.size() + 1;
        lines.push_back(line);
    }
    return lines;
}

// Whether line is address's: the whole address, then a space (10.0.0.1 is not 10.0.0.12).
bool LineOf(const std::string& line, const std::string& address) {
    // The size test comes first so that indexing at address.size() stays in range.
    return line.size() > address.size() && line[address.size()] == ' ' &&
           line.compare(0, address.size(), address) == 0;
}

// nullopt: no line for address; a line whose key is garbled holds nullopt, which no key matches.
std::optional<std::optional<PublicKey>> Pinned(const std::string& path,
                                               const std::string& address) {
    // The first matching line wins; any later line for the same address is never looked at.
    for (const std::string& line : ReadLines(path)) {
        if (LineOf(line, address)) {
            return ParsePublicKey(KeyRole::pc, line.substr(address.size() + 1));
        }
    }
    return std::nullopt;
}

} // namespace

PinVerdict CheckPcKey(const std::string& path, const std::string& address, const PublicKey& key) {
    std::lock_guard<std::mutex> hold(PinsLock());
    if (std::optional<std::optional<PublicKey>> kept = Pinned(path, address)) {
        // A garbled line counts as changed, not as first seen, so no second line is appended after
        // it.
        return *kept && **kept == key ? PinVerdict::known : PinVerdict::changed;
    }
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    // FormatPublicKey ends its text with "\n", so each appended entry closes its own line.
    out << address << ' ' << FormatPublicKey(KeyRole::pc, key);
    return PinVerdict::firstSeen;
}

std::optional<PublicKey> PinnedPcKey(const std::string& path, const std::string& address) {
    std::lock_guard<std::mutex> hold(PinsLock());
    // value_or folds both "no line" and "garbled line" into nullopt.
    return Pinned(path, address).value_or(std::nullopt);
}

bool ReplacePcKey(const std::string& path, const std::string& address, const PublicKey& key,
                  std::string& error) {
    std::lock_guard<std::mutex> hold(PinsLock());
    std::string text;
    for (const std::string& line : ReadLines(path)) {
        if (!LineOf(line, address)) {
            // getline dropped the newline, so it is put back. Every line of this address is left
            // out, duplicates included.
            text += line + "\n";
        }
    }
    // No newline is added here, because FormatPublicKey ends with one.
    text += address + ' ' + FormatPublicKey(KeyRole::pc, key);
    const std::string beside = path + ".new";
    std::error_code failed;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failed);
    {
        std::ofstream out(beside, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "cannot write " + beside;
            // Removing the half-written file leaves only the original in place.
            std::filesystem::remove(beside, failed);
            return false;
        }
    }
    // rename replaces path in one step, so a reader sees either the old file whole or the new one
    // whole.
    std::filesystem::rename(beside, path, failed);
    if (failed) {
        error = "cannot replace " + path + ": " + failed.message();
        std::filesystem::remove(beside, failed);
        return false;
    }
    return true;
}

std::string PcKeyPinsPath() {
    // Same directory as UserConsoleKeyPath(), with the file name pc-keys.
    return (std::filesystem::path(UserConsoleKeyPath()).parent_path() / "pc-keys").string();
}

} // namespace keyed
