// The screen server's log, %ProgramData%\ClumaDeck\screen-log.txt, as the launcher keeps it.
// The launcher runs as SYSTEM, and a student may have made that folder, or a link in its place,
// before it was claimed: so the folder is opened as itself (never what a link leads to), held
// open for the launcher's whole run so that it can be neither renamed nor replaced, and the log
// is opened once, refused unless it is a plain file of its own directly in that folder, and
// from then on reached only through its handle: no path of it is used again, nothing renamed.
// Every write keeps the log under its limit (screen/log_bound.h).
#pragma once

#include "platform/owners_win32.h"
#include "screen/log_bound.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include <windows.h>

// A folder held open: refused when it is a link (a junction, a symbolic link) or a file. The
// handle reads the folder (which makes its sharing count) and does not share deletion, so while
// it is held nobody can open the folder to rename or delete it.
class HeldFolder {
public:
    // False with error set when path is no folder of its own or cannot be opened.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return static_cast<bool>(handle_); }
    const std::string& Path() const { return path_; }
    // Where the folder really is (GetFinalPathNameByHandle), as the files in it are checked.
    const std::wstring& FinalPath() const { return finalPath_; }

private:
    platform::OwnedHandle handle_;
    std::string path_;
    std::wstring finalPath_;
};

class ScreenLog {
public:
    explicit ScreenLog(std::size_t limit = kScreenLogLimit) : limit_(limit) {}

    // Opens the file name in folder, making it when missing, for this process alone (its handle
    // is not inherited). False with error set, and no log, when it is a link, a folder, a file
    // with more than one name (a hard link), or lies anywhere but directly in folder.
    bool Open(const HeldFolder& folder, const std::string& name, std::string& error);
    bool IsOpen() const { return static_cast<bool>(file_); }

    // Adds one line and its line end. When that would take the log past its limit, the newest
    // lines are moved to its beginning and the rest is cut off first. Any thread may write.
    // False when the log is not open or the system refused.
    bool Write(std::string_view line);

private:
    std::mutex mutex_;
    platform::OwnedHandle file_;
    std::size_t limit_;
};
