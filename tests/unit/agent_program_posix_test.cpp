// The agent as a technician runs it: a real process, real sockets on loopback.
#include "discovery/subnet_probe.h"
#include "platform/net.h"
#include "room/room_protocol.h"
#include "support/console_prover.h"
#include "support/fake_agent.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The agent refuses to serve as root, and tests run as root: it runs as nobody then, from a
// copy in a scratch folder that nobody may write (the build folder may be out of its reach).
const passwd* Unprivileged() {
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}

enum class As { unprivileged, thisUser };

// The environment a child gets: this process's, with each "NAME=value" of changes set and each
// bare "NAME" removed.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (std::none_of(changes.begin(), changes.end(), [&](const std::string& change) {
                return nameOf(change) == nameOf(text);
            })) {
            environment.push_back(text);
        }
    }
    for (const std::string& change : changes) {
        if (change.find('=') != std::string::npos) {
            environment.push_back(change);
        }
    }
    return environment;
}

// A child process whose standard output and error go to files; stopped by its id.
class AgentProcess {
public:
    AgentProcess(const std::vector<std::string>& arguments, const ScratchDir& dir,
                 As as = As::unprivileged, const std::vector<std::string>& environment = {})
        : dir_(dir) {
        const passwd* user = as == As::unprivileged ? Unprivileged() : nullptr;
        std::string program = CLUMA_AGENT_PATH;
        if (user != nullptr) {
            EXPECT_EQ(::chown(dir.Path("").c_str(), user->pw_uid, user->pw_gid), 0);
            std::filesystem::copy_file(program, dir.Path("cluma-agent"));
            program = dir.Path("cluma-agent");
        }
        // Everything the child needs is made before the fork: a child of a process with
        // threads may only make async-signal-safe calls.
        const std::string outPath = dir.Path("out.txt");
        const std::string errPath = dir.Path("err.txt");
        std::vector<char*> argv;
        argv.push_back(program.data());
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<std::string> childEnvironment = ChildEnvironment(environment);
        std::vector<char*> envp;
        for (std::string& entry : childEnvironment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (user != nullptr && (::setgroups(0, nullptr) != 0 || ::setgid(user->pw_gid) != 0 ||
                                    ::setuid(user->pw_uid) != 0)) {
                ::_exit(126);
            }
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~AgentProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Waits up to timeoutMs for the process to end; -1 if it did not.
    int WaitExit(int timeoutMs) {
        int status = 0;
        bool ended = WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, timeoutMs);
        if (!ended) {
            return -1;
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    std::string Out() const { return dir_.Read("out.txt"); }
    std::string Err() const { return dir_.Read("err.txt"); }

private:
    const ScratchDir& dir_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

bool Answers(const char* address, std::uint16_t port) {
    platform::Socket socket = platform::CreateTcpSocket();
    platform::SetNonBlocking(socket, true);
    platform::StartConnect(socket, address, port);
    return platform::WaitWritable(socket, 50) == platform::Wait::ready &&
           platform::IsConnected(socket);
}

// What a prober gets from address:port: the bytes sent until the agent ends the connection;
// empty when nothing answers.
std::string NameFrom(const char* address, std::uint16_t port) {
    platform::Socket socket = platform::CreateTcpSocket();
    platform::SetNonBlocking(socket, true);
    platform::StartConnect(socket, address, port);
    int error = 0;
    if (platform::FinishConnect(socket, 5000, error) != platform::Wait::ready) {
        return "";
    }
    std::string name;
    char buffer[256];
    while (platform::WaitReadable(socket, 5000) == platform::Wait::ready) {
        int got = platform::Receive(socket, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        name.append(buffer, static_cast<std::size_t>(got));
    }
    return name;
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(part) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

TEST(AgentProgram, AProbeGetsTheNameAndTheAgentStopsCleanlyOnSigterm) {
    ScratchDir dir;
    std::uint16_t port = PickFreePort();
    std::string portText = std::to_string(port);
    AgentProcess agent({"serve", "--name", "Lab PC 3", "--bind", "127.0.0.33", "--port", portText,
                        "--verbose", "--state", dir.Path("state")},
                       dir);
    ASSERT_TRUE(WaitFor([&] { return Answers("127.0.0.33", port); }, 5000)) << agent.Err();
    // The probe's port is taken first, the key port after this PC's key is made: the agent
    // says "answering" once it has both.
    ASSERT_TRUE(WaitFor([&] { return agent.Out().find("answering") != std::string::npos; }, 5000))
        << agent.Err();
    // A console proves itself on the key port and is remembered; the probe is not.
    const keyed::SecretKey console = *keyed::GenerateSecretKey();
    // Given no key and no console address, the agent is a trial room and says so.
    EXPECT_EQ(ProveConsoleFrom("127.0.0.1", "127.0.0.33", kKeyPort, console), "trial Lab PC 3");
    EXPECT_NE(agent.Err().find("cluma-agent: a trial room: no console key was given and no "
                               "console address pinned, so this PC trusts the first console "
                               "that proves itself"),
              std::string::npos)
        << agent.Err();
    ASSERT_TRUE(
        WaitFor([&] { return dir.Read("state").find("127.0.0.1") != std::string::npos; }, 5000))
        << agent.Err();

    NodeRegistry registry;
    ScanSettings settings;
    settings.registry = &registry;
    settings.localAddressFile = dir.Write("localIp.txt", "127.0.0.1 ");
    settings.port = port;
    // What the agent says is the point here, not how soon the system runs it: its name counts
    // whenever it comes.
    settings.waitForName = [](const platform::Socket& socket, const char*, int) {
        return platform::WaitReadable(socket, 10000);
    };
    ScanSubnet(settings);
    auto found = registry.FindByAddress("127.0.0.33");
    ASSERT_TRUE(found.has_value());
    EXPECT_STREQ(found->name, "Lab PC 3");

    agent.Signal(SIGTERM);
    EXPECT_EQ(agent.WaitExit(5000), 0);
    EXPECT_NE(agent.Out().find("as \"Lab PC 3\""), std::string::npos) << agent.Out();
    EXPECT_NE(agent.Out().find("answered a probe from 127.0.0.1"), std::string::npos)
        << agent.Out();
    EXPECT_NE(agent.Out().find("stopped"), std::string::npos) << agent.Out();
}

// A home the agent cannot keep its key and state under (~/.local/state): every probe is still
// answered, and the error output says once why no console can prove itself. The agent runs as
// nobody when the tests run as root, whom mode 000 would not stop.
TEST(AgentProgram, AHomeItCannotKeepStateInCostsTheStateNotTheAnswers) {
    struct Case {
        const char* what;
        void (*make)(const std::string& home);
        std::string reason;
    };
    const Case cases[] = {
        {"a home it may not search",
         [](const std::string& home) {
             ASSERT_EQ(::mkdir(home.c_str(), 0), 0);
             ASSERT_EQ(::chmod(home.c_str(), 0), 0);
         },
         std::string(": ") + std::strerror(EACCES)},
        {"a home that is a file",
         [](const std::string& home) {
             ASSERT_EQ(::close(::open(home.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)), 0);
         },
         std::string(": ") + std::strerror(ENOTDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string home = dir.Path("home");
        c.make(home);
        std::uint16_t port = PickFreePort();
        AgentProcess agent({"serve", "--name", "Lab PC 36", "--bind", "127.0.0.36", "--port",
                            std::to_string(port)},
                           dir, As::unprivileged, {"HOME=" + home, "XDG_STATE_HOME"});
        ASSERT_TRUE(
            WaitFor([&] { return agent.Out().find("answering") != std::string::npos; }, 5000))
            << agent.Err();

        for (int probe = 1; probe <= 5; ++probe) {
            SCOPED_TRACE("probe " + std::to_string(probe));
            EXPECT_EQ(NameFrom("127.0.0.36", port), "Lab PC 36") << agent.Err();
        }
        agent.Signal(SIGTERM);
        EXPECT_EQ(agent.WaitExit(5000), 0) << agent.Err();
        ::chmod(home.c_str(), 0700); // so that the scratch folder can be removed

        std::vector<std::string> said = LinesWith(agent.Err(), "cluma-agent:");
        ASSERT_EQ(said.size(), 1u) << agent.Err();
        EXPECT_NE(said[0].find("no console can prove itself to this PC"), std::string::npos)
            << said[0];
        EXPECT_NE(said[0].find(home), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(c.reason), std::string::npos) << said[0];
    }
}

TEST(AgentProgram, APortAlreadyInUseIsExplained) {
    ScratchDir dir;
    std::uint16_t port = PickFreePort();
    int error = 0;
    platform::Socket taken = platform::Listen("127.0.0.34", port, 1, error);
    ASSERT_TRUE(taken.Valid());
    AgentProcess agent({"serve", "--bind", "127.0.0.34", "--port", std::to_string(port), "--state",
                        dir.Path("state")},
                       dir);
    EXPECT_EQ(agent.WaitExit(5000), 2);
    EXPECT_NE(agent.Err().find("already in use"), std::string::npos) << agent.Err();
}

TEST(AgentProgram, ServeRefusesToRunAsRoot) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can see the refusal";
    }
    ScratchDir dir;
    AgentProcess agent({"serve", "--bind", "127.0.0.35", "--port", std::to_string(PickFreePort()),
                        "--state", dir.Path("state")},
                       dir, As::thisUser);
    EXPECT_EQ(agent.WaitExit(5000), 77);
    EXPECT_EQ(agent.Err(), "cluma-agent: refusing to serve as root: run it as an unprivileged "
                           "user, such as the package's cluma-agent service user.\n");
}

TEST(AgentProgram, BadArgumentsShowTheUsage) {
    ScratchDir dir;
    AgentProcess agent({"serve", "--port", "none"}, dir);
    EXPECT_EQ(agent.WaitExit(5000), 64);
    EXPECT_NE(agent.Err().find("Usage:"), std::string::npos);
}

TEST(AgentProgram, AskDeliversItsReasonBytes) {
    ScratchDir dir;
    int error = 0;
    platform::Socket console = platform::Listen("127.0.0.1", 0, 4, error);
    ASSERT_TRUE(console.Valid());
    std::uint16_t port = platform::LocalPort(console);
    AgentProcess agent({"ask", "--console", "127.0.0.1", "--port", std::to_string(port), "--state",
                        dir.Path("state"), "my", "code", "crashes"},
                       dir);
    ASSERT_EQ(platform::WaitReadable(console, 5000), platform::Wait::ready);
    std::string peer;
    platform::Socket request = platform::Accept(console, peer);
    ASSERT_TRUE(request.Valid());
    std::string received;
    char buffer[256];
    while (platform::WaitReadable(request, 5000) == platform::Wait::ready) {
        int got = platform::Receive(request, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        received.append(buffer, static_cast<std::size_t>(got));
    }
    request.Close(); // as the console does once it has read the request
    EXPECT_EQ(received, "my code crashes");
    EXPECT_EQ(agent.WaitExit(10000), 0);
    EXPECT_NE(agent.Out().find("delivered"), std::string::npos) << agent.Out();
}

TEST(AgentProgram, AskTellsTheStudentWhenNoConsoleAnswers) {
    ScratchDir dir;
    std::uint16_t port = PickFreePort(); // nothing listens there now
    AgentProcess agent({"ask", "--console", "127.0.0.1", "--port", std::to_string(port), "--state",
                        dir.Path("state"), "hi"},
                       dir);
    EXPECT_EQ(agent.WaitExit(10000), 1);
    EXPECT_NE(agent.Err().find("NOT sent"), std::string::npos) << agent.Err();
}

} // namespace
