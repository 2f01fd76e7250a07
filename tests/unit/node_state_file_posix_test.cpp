// On Linux the state file must be readable by every user whatever the writer's umask: the
// agent serves as one user, students ask as others.
#include "keyed/key_store.h"
#include "node/console_key_setting.h"
#include "node/console_state.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class Umask {
public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

private:
    mode_t old_;
};

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(StateFilePosix, EveryUserMayReadTheFileAndTheFoldersMadeForIt) {
    ScratchDir dir;
    Umask strict(077);
    std::string error;
    ASSERT_TRUE(WriteConsoleState(dir.Path("made/state"), {"10.0.0.1", "10.0.0.2"}, error))
        << error;
    EXPECT_EQ(ModeOf(dir.Path("made/state")), 0644u);
    EXPECT_EQ(ModeOf(dir.Path("made")), 0755u);
    // Beside it, this PC's secret key is the agent's alone, whatever the umask.
    ASSERT_TRUE(keyed::LoadOrMakeSecretKey(keyed::KeyRole::pc, PcKeyPath(dir.Path("made/state")),
                                           keyed::KeyFileReaders::pcServices)
                    .made);
    EXPECT_EQ(ModeOf(PcKeyPath(dir.Path("made/state"))), 0600u);
}

// A folder on the way that is a file: the write fails and says which, never throws.
TEST(StateFilePosix, AFileWhereAFolderShouldBeIsSaid) {
    const struct {
        const char* what;
        const char* file;
        const char* state;
    } cases[] = {
        {"the state's own folder", "made", "made/state"},
        {"a home that is a file", "home", "home/.local/state/cluma-agent/state"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        dir.Write(c.file, "");
        std::string error;
        bool written = true;
        ASSERT_NO_THROW(written =
                            WriteConsoleState(dir.Path(c.state), {"10.0.0.1", "10.0.0.2"}, error));
        EXPECT_FALSE(written);
        EXPECT_EQ(error, dir.Path(c.file) + " is there but is not a folder");
    }
}

} // namespace
