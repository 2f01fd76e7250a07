// A PC of the room for the console's end-to-end tests, natively: the room's own screen server
// over a 640 x 400 desktop of one colour on ADDRESS:5900, letting in only the console whose
// public key is in KEY_FILE. Its student's screen shows the lock as a colour of its own over the
// whole desktop (the console's thumbnail then shows it, as it would the lock's picture) and
// says "student: lock TEXT", "student: unlock" and "student: message TEXT"; a line "close" on
// standard input closes the message, as the student would. The server's own lines follow.
// Says "serving ADDRESS" once it listens; ends at the end of its input.
//   cluma-room-screen ADDRESS RRGGBB KEY_FILE
#include "keyed/key_store.h"
#include "screen/screen_server.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr FrameSize kSize{640, 400};
constexpr std::uint32_t kLockColour = 0xC800C8; // a colour no other screen of the test shows

std::mutex outputLock;

void Say(const std::string& line) {
    std::lock_guard<std::mutex> hold(outputLock);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class OneColourDesktop : public Desktop {
public:
    explicit OneColourDesktop(std::uint32_t colour) : colour_(colour) {}
    FrameSize Size() override { return kSize; }
    bool Capture(std::uint32_t* pixels, FrameSize size, const ScreenRect& area) override {
        const std::uint32_t shown = locked.load() ? kLockColour : colour_;
        for (int y = area.y; y < area.y + area.height; ++y) {
            std::fill_n(pixels + y * size.width + area.x, area.width, shown);
        }
        return true;
    }
    CursorShape Cursor() override { return {}; }
    PointerPosition Pointer() override { return {}; }
    void MovePointer(int, int, int) override {}
    void PressKey(std::uint32_t, bool) override {}
    bool SecureAttention(std::string&) override { return false; }

    std::atomic<bool> locked{false};

private:
    std::uint32_t colour_;
};

class SayingStudent : public StudentScreen {
public:
    explicit SayingStudent(OneColourDesktop& desktop) : desktop_(desktop) {}
    void Lock(const std::string& line) override {
        desktop_.locked = true;
        Say("student: lock " + line);
    }
    void Unlock() override {
        desktop_.locked = false;
        Say("student: unlock");
    }
    void ShowMessage(const std::string& text) override {
        open = true;
        Say("student: message " + text);
    }
    bool MessageOpen() override { return open; }

    std::atomic<bool> open{false};

private:
    OneColourDesktop& desktop_;
};

// The server's log, to standard output a whole line at a time.
class LineOutput : public std::streambuf {
protected:
    int overflow(int c) override {
        if (c == '\n') {
            Say(line_);
            line_.clear();
        } else if (c != EOF) {
            line_.push_back(static_cast<char>(c));
        }
        return c;
    }

private:
    std::string line_;
};

} // namespace

int main(int argc, char** argv) {
    bool missing = false;
    std::string error;
    const std::optional<keyed::PublicKey> console =
        argc == 4 ? keyed::ReadPublicKeyFile(keyed::KeyRole::console, argv[3], missing, error)
                  : std::nullopt;
    if (!console) {
        std::fprintf(stderr, "usage: cluma-room-screen ADDRESS RRGGBB KEY_FILE (%s)\n",
                     error.c_str());
        return 2;
    }
    OneColourDesktop desktop(static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 16)));
    SayingStudent student(desktop);
    LineOutput output;
    std::ostream log(&output);
    const keyed::SecretKey pcKey = *keyed::GenerateSecretKey();
    ScreenServerSettings settings;
    settings.bindAddress = argv[1];
    settings.password = "fernway_417";
    settings.pcKey = [pcKey] { return std::optional<keyed::SecretKey>(pcKey); };
    settings.acceptConsole = [key = *console](const keyed::PublicKey& shown) {
        return shown == key;
    };
    settings.student = &student;
    ScreenServer server(desktop, settings, log);
    if (!server.Start(error)) {
        std::fprintf(stderr, "cluma-room-screen: %s\n", error.c_str());
        return 1;
    }
    std::atomic<bool> stop{false};
    std::thread serving([&] { server.Run(stop); });
    Say(std::string("serving ") + argv[1]);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "close") {
            student.open = false;
        }
    }
    stop = true;
    serving.join();
    return 0;
}
