#include "screen/screen_log_win32.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::wstring FinalPathOf(HANDLE handle) {
    std::vector<wchar_t> path(MAX_PATH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD length =
            ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return std::wstring();
        }
        if (length < path.size()) {
            return std::wstring(path.data(), length);
        }
        path.resize(length + 1); // the length needed, its terminating null included
    }
    return std::wstring();
}

// Whether path names something directly in folder: folder, one separator, then a name without
// another separator. Letters are compared as the file system does, without regard to case.
bool LiesDirectlyIn(const std::wstring& path, const std::wstring& folder) {
    if (folder.empty() || path.size() <= folder.size() + 1 || path[folder.size()] != L'\\' ||
        path.find(L'\\', folder.size() + 1) != std::wstring::npos) {
        return false;
    }
    return ::CompareStringOrdinal(path.data(), static_cast<int>(folder.size()), folder.data(),
                                  static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

bool ReadAt(HANDLE file, std::uint64_t offset, std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD read = 0;
        if (!::ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read,
                        &at) ||
            read == 0) {
            return false;
        }
        done += read;
    }
    return true;
}

bool WriteAt(HANDLE file, std::uint64_t offset, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                         &written, &at) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

bool HeldFolder::Open(const std::string& path, std::string& error) {
    handle_ = platform::OwnedHandle(
        ::CreateFileA(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    path_ = path;
    if (!handle_) {
        error = "cannot open " + path + ": " + platform::ErrorText(::GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle_.Get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        handle_.Close();
        error = path + " is a link or a file, not a folder: remove it and try again";
        return false;
    }
    finalPath_ = FinalPathOf(handle_.Get());
    if (finalPath_.empty()) {
        error = "cannot learn where " + path + " is: " + platform::ErrorText(::GetLastError());
        handle_.Close();
        return false;
    }
    return true;
}

bool ScreenLog::Open(const HeldFolder& folder, const std::string& name, std::string& error) {
    std::lock_guard lock(mutex_);
    file_.Close();
    const std::string path = folder.Path() + "\\" + name;
    if (!folder.IsOpen()) {
        error = "cannot open " + path + ": its folder is not held";
        return false;
    }
    // Others may read the log while it is written, never write it; the handle stays in this
    // process (no security attributes: not inherited).
    platform::OwnedHandle file(
        ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) {
        error = "cannot open " + path + ": " + platform::ErrorText(::GetLastError());
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(file.Get(), &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        information.nNumberOfLinks != 1) {
        error = path + " is a link, not a file of its own: remove it and try again";
        return false;
    }
    if (!LiesDirectlyIn(FinalPathOf(file.Get()), folder.FinalPath())) {
        error = path + " leads out of its folder: remove it and try again";
        return false;
    }
    file_ = std::move(file);
    return true;
}

bool ScreenLog::Write(std::string_view line) {
    std::string text(line);
    text += "\r\n";
    std::lock_guard lock(mutex_);
    LARGE_INTEGER size{};
    if (!file_ || !::GetFileSizeEx(file_.Get(), &size)) {
        return false;
    }
    const auto held = static_cast<std::uint64_t>(size.QuadPart);
    if (held + text.size() <= limit_) {
        return WriteAt(file_.Get(), held, text);
    }
    // Only the newest bytes can stay: those are read, the new line put after them, and what is
    // kept of them written at the beginning, the rest cut off.
    std::string contents(static_cast<std::size_t>(std::min<std::uint64_t>(held, limit_)), '\0');
    if (!ReadAt(file_.Get(), held - contents.size(), contents)) {
        return false;
    }
    contents += text;
    std::string_view kept = std::string_view(contents).substr(LogKeepStart(contents, limit_));
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(kept.size());
    return WriteAt(file_.Get(), 0, kept) &&
           ::SetFilePointerEx(file_.Get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file_.Get());
}
