#include "discovery/subnet_prefix.h"

#include "platform/module_path.h"
#include "platform/net.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// Never destroyed: a scan still running while the process ends may read it.
std::mutex* prefixLock = new std::mutex;
std::string* prefixText = new std::string;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The line's text before its first space as a dotted address, written out again as four
// numbers (the system's parser also takes forms such as "10.1"); empty when it is none.
std::string AddressOf(const std::string& line) {
    const std::string text = line.substr(0, line.find(' '));
    std::uint32_t networkOrder = 0;
    if (text.empty() || !platform::ParseIpv4(text.c_str(), networkOrder)) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(&networkOrder);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
           std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

} // namespace

SubnetPrefixReading ReadSubnetPrefixFrom(const std::string& path) {
    SubnetPrefixReading reading;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return reading;
    }
    std::string line;
    bool holdsZero = false;
    for (int c = std::fgetc(file.get()); c != EOF && c != '\n'; c = std::fgetc(file.get())) {
        holdsZero = holdsZero || c == '\0';
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    std::size_t lastDot = line.rfind('.');
    if (lastDot != std::string::npos) {
        reading.prefix = line.substr(0, lastDot);
    }
    reading.usable = !holdsZero && reading.prefix.size() <= kMaxSubnetPrefixLength;
    if (!reading.usable) {
        reading.prefix.clear();
    } else {
        reading.address = AddressOf(line);
    }
    return reading;
}

std::string SubnetPrefix() {
    std::lock_guard<std::mutex> hold(*prefixLock);
    return *prefixText;
}

void PublishSubnetPrefix(const std::string& prefix) {
    std::lock_guard<std::mutex> hold(*prefixLock);
    *prefixText = prefix;
}

bool ReadSubnetPrefix() {
    SubnetPrefixReading reading = ReadSubnetPrefixFrom(PathBesideModule(kLocalAddressFileName));
    PublishSubnetPrefix(reading.prefix);
    return reading.usable;
}

std::string ReadConsoleAddress() {
    return ReadSubnetPrefixFrom(PathBesideModule(kLocalAddressFileName)).address;
}
