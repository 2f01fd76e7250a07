// The application object and the start-up services: AfxWinMain, the application's name,
// window classes, sockets, the shell manager, and files.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/AppName.h"
#include "framework/Framework.h"
#include "platform/module_path.h"

namespace {

// AppNameFromModulePath takes the text after the last backslash or forward slash and drops only
// the final extension. A dot in a directory name does not count ("C:\\a.b\\prog" gives "prog"),
// "prog.tar.exe" keeps "prog.tar", and a trailing separator gives an empty name.
TEST(ApplicationName, IsTheFileNameWithoutItsExtension) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"C:\\Program Files\\ClumaDeck\\ClumaDeck.exe", "ClumaDeck"},
        {"C:\\a.b\\prog", "prog"},
        {"C:\\dir\\prog.tar.exe", "prog.tar"},
        {"ClumaDeck.exe", "ClumaDeck"},
        {"C:\\dir\\", ""},
        {"Z:/unix/style/tool.EXE", "tool"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppNameFromModulePath(c.path), c.name) << c.path;
    }
    // The real module path ties the rule to this test binary, whose name the application tests
    // below expect as m_pszAppName and as the profile name.
    EXPECT_EQ(AppNameFromModulePath(platform::ModuleFilePath()), "cluma_framework_tests");
}

// Each outcome drives AfxWinMain down a different path: a failed start, a message loop ended by
// WM_QUIT, or an exception out of InitInstance.
enum class InitOutcome { Fail, RunUntilQuit, Throw };

class TestApp : public CWinApp {
public:
    // The flags must be stored before AfxWinMain runs. Test 81 passes restart support and expects
    // S_OK from registration, while the default 0 leaves it at S_FALSE.
    explicit TestApp(InitOutcome outcome, DWORD restartFlags = 0) : m_outcome(outcome) {
        m_dwRestartManagerSupportFlags = restartFlags;
    }
    // The counters are read after AfxWinMain returns, to show that each override ran exactly once.
    int m_initCalls = 0;
    int m_exitCalls = 0;
    int m_helpCalls = 0;

    BOOL InitInstance() override {
        ++m_initCalls;
        CWinApp::InitInstance();
        // The key set here is read back as m_pszRegistryKey. The profile name then equals the
        // application's name, "cluma_framework_tests".
        SetRegistryKey("Local AppWizard-Generated Applications");
        switch (m_outcome) {
        case InitOutcome::Fail:
            return FALSE;
        case InitOutcome::RunUntilQuit:
            ::PostQuitMessage(7);
            return TRUE;
        case InitOutcome::Throw:
            // The exception leaves InitInstance uncaught here; AfxWinMain turns it into -1.
            throw std::runtime_error("start-up failed");
        }
        // This line is reached by no enumerator; it keeps every path returning a value.
        return FALSE;
    }
    int ExitInstance() override {
        ++m_exitCalls;
        return CWinApp::ExitInstance();
    }

protected:
    // This handler is reached only through the ID_HELP entry in the message map; test 118 drives
    // it with OnCmdMsg.
    afx_msg void OnHelpCommand() { ++m_helpCalls; }
    DECLARE_MESSAGE_MAP()

private:
    InitOutcome m_outcome;
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(ID_HELP, &TestApp::OnHelpCommand)
END_MESSAGE_MAP()

char kCommandLine[] = "/example";

// A FALSE from InitInstance still passes through ExitInstance once, and AfxWinMain then answers 0.
TEST(Application, InitInstanceFalseEndsThroughExitInstance) {
    TestApp app(InitOutcome::Fail, AFX_RESTART_MANAGER_SUPPORT_RESTART);
    // Constructing the object makes it the application. Each test's object dies with the test, so
    // test 118 starts with none.
    ASSERT_EQ(AfxGetApp(), &app);
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    EXPECT_EQ(AfxWinMain(instance, nullptr, kCommandLine, SW_SHOWNORMAL), 0);
    EXPECT_EQ(app.m_initCalls, 1);
    EXPECT_EQ(app.m_exitCalls, 1);
    EXPECT_EQ(app.m_hInstance, instance);
    EXPECT_EQ(AfxGetInstanceHandle(), instance);
    EXPECT_EQ(AfxGetResourceHandle(), instance);
    EXPECT_STREQ(app.m_lpCmdLine, "/example");
    EXPECT_STREQ(app.m_pszAppName, "cluma_framework_tests");
    EXPECT_STREQ(AfxGetAppName(), "cluma_framework_tests");
    EXPECT_STREQ(app.m_pszRegistryKey, "Local AppWizard-Generated Applications");
    EXPECT_STREQ(app.m_pszProfileName, "cluma_framework_tests");
    EXPECT_TRUE(app.SupportsRestartManager());
    EXPECT_EQ(app.GetRestartRegistrationResult(), S_OK) << "registered for restart";
}

TEST(Application, WithoutRestartSupportDoesNotRegister) {
    TestApp app(InitOutcome::Fail);
    EXPECT_EQ(AfxWinMain(::GetModuleHandleA(nullptr), nullptr, kCommandLine, SW_SHOW), 0);
    EXPECT_FALSE(app.SupportsRestartManager());
    EXPECT_EQ(app.GetRestartRegistrationResult(), S_FALSE);
}

TEST(Application, RunsItsMessageLoopUntilQuitAndAnswersTheQuitCode) {
    TestApp app(InitOutcome::RunUntilQuit);
    EXPECT_EQ(AfxWinMain(::GetModuleHandleA(nullptr), nullptr, kCommandLine, SW_SHOW), 7);
    EXPECT_EQ(app.m_exitCalls, 1);
}

TEST(Application, AnExceptionFromStartUpEndsWithMinusOne) {
    TestApp app(InitOutcome::Throw);
    EXPECT_EQ(AfxWinMain(::GetModuleHandleA(nullptr), nullptr, kCommandLine, SW_SHOW), -1);
}

TEST(Application, TheFirstObjectIsTheApplicationAndRoutesItsCommands) {
    // With no application object, AfxWinMain has nothing to run and answers -1.
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxWinMain(::GetModuleHandleA(nullptr), nullptr, kCommandLine, SW_SHOW), -1)
        << "nothing to run without an application object";
    TestApp first(InitOutcome::Fail);
    {
        // A second CWinApp neither replaces the first as the application nor clears it when
        // destroyed.
        CWinApp second("second");
        EXPECT_EQ(AfxGetApp(), &first);
    }
    EXPECT_EQ(AfxGetApp(), &first);
    EXPECT_TRUE(first.OnCmdMsg(ID_HELP, 0));
    EXPECT_EQ(first.m_helpCalls, 1);
    // A name passed to the constructor is used as is instead of the module's file name.
    CWinApp named("Named");
    EXPECT_STREQ(named.m_pszAppName, "Named");
}

TEST(WindowClasses, RegisterACopyOfTheDialogClassOnce) {
    WNDCLASSA wc{};
    // Copying the system dialog class "#32770" gives a valid WNDCLASSA to register under a new
    // name.
    ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), "#32770", &wc));
    wc.lpszClassName = "ClumaCopiedDialogClass";
    EXPECT_TRUE(AfxRegisterClass(&wc));
    // A second registration of the same name still succeeds, and a null class fails.
    EXPECT_TRUE(AfxRegisterClass(&wc)) << "an existing class counts as registered";
    WNDCLASSA copy{};
    ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), "ClumaCopiedDialogClass", &copy));
    EXPECT_EQ(copy.lpfnWndProc, wc.lpfnWndProc);
    EXPECT_EQ(copy.cbWndExtra, wc.cbWndExtra);
    EXPECT_FALSE(AfxRegisterClass(nullptr));
}

TEST(WindowClasses, SameArgumentsGiveTheSameClass) {
    HCURSOR cursor = ::LoadCursorA(nullptr, IDC_CROSS);
    // The returned name depends on the arguments: equal style and cursor give the same name, and
    // adding CS_DBLCLKS gives another.
    LPCSTR plain = AfxRegisterWndClass(0, cursor);
    ASSERT_NE(plain, nullptr);
    EXPECT_STREQ(AfxRegisterWndClass(0, cursor), plain);
    LPCSTR doubleClicks = AfxRegisterWndClass(CS_DBLCLKS, cursor);
    ASSERT_NE(doubleClicks, nullptr);
    EXPECT_STRNE(doubleClicks, plain);

    CWnd wnd;
    // CRect takes left, top, right, bottom, so the window is a 50 by 50 popup at (0, 100), as the
    // rectangle read back confirms.
    ASSERT_TRUE(wnd.CreateEx(WS_EX_TOPMOST | WS_EX_TRANSPARENT, plain, "board", WS_POPUP,
                             CRect(0, 100, 50, 150), nullptr, 0));
    EXPECT_EQ(::GetClassLongPtrA(wnd, GCL_STYLE), 0);
    EXPECT_EQ(reinterpret_cast<HCURSOR>(::GetClassLongPtrA(wnd, GCLP_HCURSOR)), cursor);
    EXPECT_EQ(::GetClassLongPtrA(wnd, GCLP_HBRBACKGROUND), 0) << "no background brush";
    EXPECT_EQ(wnd.GetExStyle() & (WS_EX_TOPMOST | WS_EX_TRANSPARENT),
              static_cast<DWORD>(WS_EX_TOPMOST | WS_EX_TRANSPARENT));
    CRect rect;
    wnd.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(0, 100, 50, 150));
}

TEST(Services, SocketsStartAtVersionOneOne) {
    WSADATA data{};
    // The first call starts sockets at version 1.1 and fills data. The second call, without data,
    // answers the stored result.
    ASSERT_TRUE(AfxSocketInit(&data));
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    EXPECT_TRUE(AfxSocketInit()) << "a second call answers the first result";
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET);
    ::closesocket(s);
}

TEST(Services, ShellManagerAndControlContainerAreRecorded) {
    EXPECT_EQ(AfxGetShellManager(), nullptr);
    {
        // The manager records itself while it lives and is cleared when it is destroyed.
        CShellManager manager;
        EXPECT_EQ(AfxGetShellManager(), &manager);
    }
    EXPECT_EQ(AfxGetShellManager(), nullptr);
    AfxEnableControlContainer();
    EXPECT_TRUE(AfxControlContainerEnabled());
}

class FileTest : public testing::Test {
protected:
    void SetUp() override {
        char dir[MAX_PATH] = {};
        ::GetTempPathA(sizeof dir, dir);
        path = std::string(dir) + "cluma_framework_file_test.txt";
        ::DeleteFileA(path.c_str());
    }
    void TearDown() override { ::DeleteFileA(path.c_str()); }
    // ReadAll answers "<missing>" when the file cannot be opened, so an absent file differs from
    // an empty one. It reads at most 64 bytes.
    std::string ReadAll() {
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeRead)) {
            return "<missing>";
        }
        char buffer[64] = {};
        const UINT read = file.Read(buffer, sizeof buffer);
        return std::string(buffer, read);
    }
    std::string path;
};

TEST_F(FileTest, OpensOnlyAnExistingFileUnlessAskedToCreate) {
    CFile file;
    // Without modeCreate, neither reading nor writing creates a missing file, and a failed Open
    // leaves the object closed.
    EXPECT_FALSE(file.Open(path.c_str(), CFile::modeRead));
    EXPECT_FALSE(file.Open(path.c_str(), CFile::modeWrite));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadAll(), "<missing>");
    EXPECT_FALSE(file.Open(nullptr, CFile::modeRead));
}

TEST_F(FileTest, WritesOverTheStartAndCutsToALength) {
    {
        // Each block closes its file at its end. Without sharing the open is exclusive (test 242),
        // so ReadAll's open would fail while it stayed open.
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        EXPECT_TRUE(file.Write("192.168.100.200 ", 16));
    }
    EXPECT_EQ(ReadAll(), "192.168.100.200 ");
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeWrite));
        EXPECT_TRUE(file.Write("10.0.0.5 ", 9));
        EXPECT_EQ(file.GetLength(), 16u) << "writing alone keeps the rest";
        EXPECT_TRUE(file.SetLength(9));
    }
    EXPECT_EQ(ReadAll(), "10.0.0.5 ");
    {
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    }
    EXPECT_EQ(ReadAll(), "") << "create empties an existing file";
}

TEST_F(FileTest, OpensExclusivelyUnlessSharingIsAsked) {
    CFile first;
    ASSERT_TRUE(first.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    CFile second;
    // The first open, made without a share flag, denies this read. Both opens succeed only when
    // each asks for shareDenyNone.
    EXPECT_FALSE(second.Open(path.c_str(), CFile::modeRead));
    first.Close();
    ASSERT_TRUE(first.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    EXPECT_TRUE(second.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    char byte = 0;
    EXPECT_EQ(second.Read(&byte, 1), 0u) << "nothing to read in an empty file";
    EXPECT_FALSE(second.Write("x", 1)) << "opened for reading only";
}

} // namespace
