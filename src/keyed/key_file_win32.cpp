#include "keyed/key_file_win32.h"
#include "keyed/key_file.h"

#include "platform/owners_win32.h"

#include <filesystem>
#include <vector>
#include <windows.h>

#include <sddl.h>

namespace keyed {

namespace {

constexpr DWORD kMaxKeyFileBytes = 256;

// The SID of the account this program runs as, as text; empty when unreadable.
std::string MakerSid() {
    platform::OwnedHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Out())) {
        return {};
    }
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    char* text = nullptr;
    if (size == 0 || !::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size) ||
        !::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        return {};
    }
    platform::LocalMemory owned(text);
    return text;
}

// Makes the file with these access entries after those of SYSTEM, administrators and the maker.
bool CreateKeyFileWith(const std::string& path, const std::string& text,
                       const std::string& moreEntries, std::string& error) {
    std::error_code failed;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, failed);
        if (failed) {
            error = "cannot create the folder " + folder.string() + ": " + failed.message();
            return false;
        }
    }
    const std::string maker = MakerSid();
    if (maker.empty()) {
        error = "cannot create " + path + ": this program's account cannot be read";
        return false;
    }
    // Protected from what the folder would pass on: SYSTEM, administrators and the maker have
    // the file, and whoever the caller names besides (everyone, for a public key).
    const std::string sddl = "D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;" + maker + ")" + moreEntries;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        error = "cannot create " + path + ": " + platform::ErrorText(::GetLastError());
        return false;
    }
    platform::LocalMemory ownedDescriptor(descriptor);
    SECURITY_ATTRIBUTES security{sizeof security, descriptor, FALSE};
    // CREATE_NEW: never through a file or link already there.
    platform::OwnedHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = "cannot create " + path + ": " + platform::ErrorText(::GetLastError());
        return false;
    }
    DWORD written = 0;
    bool ok = ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written,
                          nullptr) != 0 &&
              written == text.size() && ::FlushFileBuffers(file.Get()) != 0;
    const DWORD saved = ::GetLastError();
    ok = file.Close() && ok;
    if (!ok) {
        error = "cannot write " + path + ": " + platform::ErrorText(saved);
        ::DeleteFileA(path.c_str());
    }
    return ok;
}

} // namespace

bool CreateKeyFile(const std::string& path, const std::string& text, KeyFileReaders readers,
                   std::string& error) {
    switch (readers) {
    case KeyFileReaders::everyone:
        return CreateKeyFileWith(path, text, "(A;;FR;;;WD)", error);
    case KeyFileReaders::pcServices:
        return CreateKeyFileWith(path, text, "(A;;FR;;;LS)", error);
    case KeyFileReaders::maker:
        break;
    }
    return CreateKeyFileWith(path, text, std::string(), error);
}

bool CreateKeyFileReadableBy(const std::string& path, const std::string& text,
                             const std::string& readerSid, std::string& error) {
    if (readerSid.rfind("S-1-", 0) != 0) {
        error = "cannot create " + path + ": no account to read it";
        return false;
    }
    return CreateKeyFileWith(path, text, "(A;;FR;;;" + readerSid + ")", error);
}

std::optional<std::string> ReadKeyFile(const std::string& path, bool& missing, std::string& error) {
    missing = false;
    platform::OwnedHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD failure = ::GetLastError();
        missing = failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND;
        error = "cannot read " + path + ": " + platform::ErrorText(failure);
        return std::nullopt;
    }
    char buffer[kMaxKeyFileBytes + 1];
    DWORD got = 0;
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK ||
        !::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
        error = "cannot read " + path + ": " + platform::ErrorText(::GetLastError());
        return std::nullopt;
    }
    if (got > kMaxKeyFileBytes) {
        error = path + " is longer than a key file";
        return std::nullopt;
    }
    return std::string(buffer, got);
}

bool RemoveKeyFile(const std::string& path, std::string& error) {
    if (!::DeleteFileA(path.c_str())) {
        const DWORD failure = ::GetLastError();
        if (failure != ERROR_FILE_NOT_FOUND && failure != ERROR_PATH_NOT_FOUND) {
            error = "cannot remove " + path + ": " + platform::ErrorText(failure);
            return false;
        }
    }
    return true;
}

} // namespace keyed
