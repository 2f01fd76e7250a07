// The screen server's log as the launcher keeps it: its folder held as itself, the log refused
// when it is a link or lies elsewhere, and every write kept under the limit through the handle.
#include "platform/owners_win32.h"
#include "screen/screen_log_win32.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets a fresh scratch folder named "held", opened as a HeldFolder for the logs to open
// inside. folder is declared last, so it is destroyed first and lets go of the folder before
// scratch is destroyed.
class ScreenLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folderPath = scratch.Path("held");
        ASSERT_TRUE(::CreateDirectoryA(folderPath.c_str(), nullptr));
        std::string error;
        ASSERT_TRUE(folder.Open(folderPath, error)) << error;
    }

    std::string InFolder(const std::string& name) const { return folderPath + "\\" + name; }
    std::string Contents() const { return scratch.Read("held\\screen-log.txt"); }

    ScratchDir scratch;
    std::string folderPath;
    HeldFolder folder;
};

// Open succeeds only on an existing folder. A failure also leaves IsOpen false and fills in error,
// and success leaves error empty.
TEST_F(ScreenLogTest, AFolderIsHeldAsItselfAndAnythingElseRefused) {
    std::string file = scratch.Write("a file", "not a folder");
    const struct {
        const char* what;
        std::string path;
        bool held;
    } cases[] = {
        {"a folder", folderPath, true},
        {"a file in the folder's place", file, false},
        {"nothing there", scratch.Path("missing"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldFolder other;
        std::string error;
        EXPECT_EQ(other.Open(c.path, error), c.held) << error;
        EXPECT_EQ(other.IsOpen(), c.held);
        EXPECT_EQ(error.empty(), c.held) << error;
    }
}

// Held without sharing deletion: while the launcher runs, the folder cannot be renamed away
// and another put in its place.
TEST_F(ScreenLogTest, AHeldFolderCannotBeRenamed) {
    std::string moved = scratch.Path("moved");
    EXPECT_FALSE(::MoveFileA(folderPath.c_str(), moved.c_str()));
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    // Assigning an empty HeldFolder lets go of the hold, which the move that follows relies on.
    folder = HeldFolder();
    EXPECT_TRUE(::MoveFileA(folderPath.c_str(), moved.c_str()))
        << platform::ErrorText(::GetLastError());
}

// A hard link to a file outside the folder, a folder where the log should be, and a name going
// into a subfolder are each refused with their own reason.
TEST_F(ScreenLogTest, ALogThatIsALinkOrLiesElsewhereIsRefused) {
    std::string other = scratch.Write("elsewhere.txt", "a file of the system\r\n");
    ASSERT_TRUE(::CreateDirectoryA(InFolder("inner").c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA(InFolder("a folder").c_str(), nullptr));
    ASSERT_TRUE(::CreateHardLinkA(InFolder("hard link").c_str(), other.c_str(), nullptr))
        << platform::ErrorText(::GetLastError());
    const struct {
        const char* name;
        const char* refusal;
    } cases[] = {
        {"hard link", "is a link, not a file of its own"},
        {"a folder", "cannot open"},
        {"inner\\screen-log.txt", "leads out of its folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenLog log;
        std::string error;
        EXPECT_FALSE(log.Open(folder, c.name, error));
        EXPECT_FALSE(log.IsOpen());
        EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
        // A log that failed to open refuses writes rather than writing somewhere else.
        EXPECT_FALSE(log.Write("cluma-screen-launcher: nowhere to go"));
    }
    // The linked file is unchanged, so the refusal came before any write.
    EXPECT_EQ(scratch.Read("elsewhere.txt"), "a file of the system\r\n");
}

// The open log still lets others read it, with read and write sharing. Any other open for
// appending fails with a sharing violation, so the log's own handle shares no writing.
TEST_F(ScreenLogTest, ALogNobodyElseMayWriteWhileItIsHeld) {
    ScreenLog log;
    std::string error;
    ASSERT_TRUE(log.Open(folder, "screen-log.txt", error)) << error;
    platform::OwnedHandle reader(::CreateFileA(InFolder("screen-log.txt").c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                               OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(reader) << "an administrator reads the log while it is written";
    platform::OwnedHandle writer(
        ::CreateFileA(InFolder("screen-log.txt").c_str(), FILE_APPEND_DATA,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(writer);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
}

TEST_F(ScreenLogTest, WritesKeepTheLogUnderItsLimitWithItsNewestLines) {
    constexpr std::size_t kLimit = 64;
    const struct {
        const char* what;
        std::string before;
        int lines;
        std::string after;
    } cases[] = {
        {"a new log", "", 2, "line 0\r\nline 1\r\n"},
        {"an old log under the limit is added to", "old\r\n", 1, "old\r\nline 0\r\n"},
        {"the limit exactly reached", std::string(54, 'x') + "\r\n", 1,
         std::string(54, 'x') + "\r\nline 0\r\n"},
        {"one byte over: the newest lines that fit in half the limit",
         std::string(55, 'x') + "\r\n", 1, "line 0\r\n"},
        {"many lines", "", 40, "line 35\r\nline 36\r\nline 37\r\nline 38\r\nline 39\r\n"},
        {"an old log far past the limit", std::string(5000, 'y') + "\r\nold\r\n", 1,
         "old\r\nline 0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is rewritten before each case, so no case sees lines from the one before.
        scratch.Write("held\\screen-log.txt", c.before);
        // The argument is the log's byte limit.
        ScreenLog log(kLimit);
        std::string error;
        ASSERT_TRUE(log.Open(folder, "screen-log.txt", error)) << error;
        for (int i = 0; i < c.lines; ++i) {
            ASSERT_TRUE(log.Write("line " + std::to_string(i)));
        }
        EXPECT_EQ(Contents(), c.after);
    }
}

} // namespace
