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
}

// A secret key is its maker's alone whatever the umask; a public one every user may read.
TEST(StateFilePosix, SecretKeyFilesAreTheirMakersAlone) {
    ScratchDir dir;
    Umask open(0);
    const std::string state = dir.Path("made/state");
    const struct {
        const char* what;
        keyed::KeyRole role;
        keyed::KeyFileReaders readers;
        std::string path;
        mode_t mode;
    } cases[] = {
        {"this PC's key", keyed::KeyRole::pc, keyed::KeyFileReaders::pcServices, PcKeyPath(state),
         0600},
        {"a console's key", keyed::KeyRole::console, keyed::KeyFileReaders::maker,
         dir.Path("made/console-secret-key"), 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(keyed::LoadOrMakeSecretKey(c.role, c.path, c.readers).made);
        EXPECT_EQ(ModeOf(c.path), c.mode);
    }
    std::string error;
    ASSERT_TRUE(keyed::CreateKeyFile(FirstConsoleKeyPath(state), "public",
                                     keyed::KeyFileReaders::everyone, error))
        << error;
    EXPECT_EQ(ModeOf(FirstConsoleKeyPath(state)), 0644u) << "a public key";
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
