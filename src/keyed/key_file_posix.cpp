#include "keyed/key_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace keyed {

namespace {

// The longest key text ("cluma-console-secret-key", a space, 128 hex digits, a line end) with
// room to spare.
constexpr std::size_t kMaxKeyFileBytes = 256;

} // namespace

bool CreateKeyFile(const std::string& path, const std::string& text, KeyFileReaders readers,
                   std::string& error) {
    std::error_code failed;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, failed);
        if (failed) {
            error = "cannot create the folder " + folder.string() + ": " + failed.message();
            return false;
        }
    }
    const mode_t mode = readers == KeyFileReaders::everyone ? 0644 : 0600;
    // O_EXCL: never through a file or link already there; O_NOFOLLOW for the same reason.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    // The mode whatever the umask.
    bool ok = ::fchmod(fd, mode) == 0;
    const char* data = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        ok = written > 0;
        if (ok) {
            data += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    const int saved = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        error = "cannot write " + path + ": " + std::strerror(saved);
        ::unlink(path.c_str());
    }
    return ok;
}

std::optional<std::string> ReadKeyFile(const std::string& path, bool& missing, std::string& error) {
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR; // no such file on that path
        error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = path + " is not a file";
        return std::nullopt;
    }
    std::string text;
    bool ok = true;
    char buffer[kMaxKeyFileBytes + 1];
    while (ok) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        ok = got >= 0;
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kMaxKeyFileBytes) {
            ::close(fd);
            error = path + " is longer than a key file";
            return std::nullopt;
        }
    }
    const int saved = errno;
    ::close(fd);
    if (!ok) {
        error = "cannot read " + path + ": " + std::strerror(saved);
        return std::nullopt;
    }
    return text;
}

bool RemoveKeyFile(const std::string& path, std::string& error) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace keyed
