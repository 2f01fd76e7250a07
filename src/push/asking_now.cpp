#include "push/asking_now.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& Asking() {
    static std::vector<std::string> asking;
    return asking;
}

} // namespace

void BeginAsking(const std::string& address) {
    std::lock_guard<std::mutex> hold(Lock());
    Asking().push_back(address);
}

void EndAsking(const std::string& address) {
    std::lock_guard<std::mutex> hold(Lock());
    auto& asking = Asking();
    auto found = std::find(asking.begin(), asking.end(), address);
    if (found != asking.end()) {
        asking.erase(found);
    }
}

std::vector<std::string> AskingNow() {
    std::lock_guard<std::mutex> hold(Lock());
    return Asking();
}
