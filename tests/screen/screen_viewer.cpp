// The end-to-end tests' viewer: connects to a screen server from a chosen loopback address and
// then answers commands on standard input, one line each, until "quit" or the end of input:
//   frame PATH   writes the screen as it has arrived so far to PATH (binary PPM), says "ok"
//   first PATH   writes the screen as the server's first whole update left it (the whole
//                screen as the server looked at it for a new viewer), says "ok", or "none"
//                before then
//   click X Y    presses and releases the left button at (X, Y), says "ok"
//   key KEYSYM down|up
//                sends a key (its keysym in hexadecimal, as keysymdef.h writes it), says "ok"
//   lock TEXT, unlock, message TEXT
//                sends the console's command (the rest of the line is its text), says "ok"
// It first says "connected NAME WIDTH HEIGHT", or "refused" and ends with 1. It proves itself
// with the console key in KEYFILE (made there when missing), or with none for "-".
// Usage: cluma-screen-viewer FROM SERVER PORT PASSWORD KEYFILE
//        cluma-screen-viewer --make-key KEYFILE   (makes the key when missing; says its public
//                                                  half, for the PCs that are to trust it)
#include "viewer_from.h"

#include "keyed/key_store.h"
#include "room/screen_commands.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Quiet(const char*, ...) {}

// The frame as the first update that covered all of it left it, kept before later updates
// change it. Updates before that one may carry only the cursor.
std::vector<std::uint8_t> g_firstFrame;
long long g_updateArea = 0; // the pixels the update being read has covered so far

void CountRect(rfbClient*, int, int, int width, int height) {
    g_updateArea += static_cast<long long>(width) * height;
}

void KeepFirstFrame(rfbClient* client) {
    const std::size_t pixels = std::size_t{4} * client->width * client->height;
    if (g_firstFrame.empty() && g_updateArea >= static_cast<long long>(pixels / 4)) {
        g_firstFrame.assign(client->frameBuffer, client->frameBuffer + pixels);
    }
    g_updateArea = 0;
}

bool WriteFrame(const rfbClient* client, const std::uint8_t* pixels, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", client->width, client->height);
    const rfbPixelFormat& f = client->format;
    for (int i = 0; i < client->width * client->height; ++i) {
        std::uint32_t value = 0;
        std::memcpy(&value, pixels + i * 4, 4);
        unsigned char rgb[3] = {static_cast<unsigned char>(value >> f.redShift),
                                static_cast<unsigned char>(value >> f.greenShift),
                                static_cast<unsigned char>(value >> f.blueShift)};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--make-key") {
        keyed::OwnKey made = keyed::LoadOrMakeSecretKey(keyed::KeyRole::console, argv[2]);
        if (!made.key) {
            std::cerr << "cluma-screen-viewer: " << made.error << "\n";
            return 1;
        }
        std::cout << keyed::FormatPublicKey(keyed::KeyRole::console, made.key->Public());
        return 0;
    }
    if (argc != 6) {
        std::cerr << "usage: cluma-screen-viewer FROM SERVER PORT PASSWORD KEYFILE\n";
        return 64;
    }
    rfbClientLog = rfbClientErr = Quiet;
    keyed::OwnKey console;
    if (std::string(argv[5]) != "-") {
        console = keyed::LoadOrMakeSecretKey(keyed::KeyRole::console, argv[5]);
        if (!console.key) {
            std::cerr << "cluma-screen-viewer: " << console.error << "\n";
            return 1;
        }
    }
    rfbClient* client = viewer_from::Connect(argv[1], argv[2], std::atoi(argv[3]), argv[4],
                                             console.key ? &*console.key : nullptr);
    if (client == nullptr) {
        std::cout << "refused" << std::endl;
        return 1;
    }
    client->GotFrameBufferUpdate = CountRect;
    client->FinishedFrameBufferUpdate = KeepFirstFrame;
    std::cout << "connected " << client->desktopName << " " << client->width << " "
              << client->height << std::endl;
    std::string line;
    while (true) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {client->sock, POLLIN, 0}};
        if (::poll(fds, 2, 1000) < 0) {
            break;
        }
        if (fds[1].revents != 0 && !HandleRFBServerMessage(client)) {
            std::cout << "lost" << std::endl;
            break;
        }
        if (fds[0].revents == 0) {
            continue;
        }
        if (!std::getline(std::cin, line) || line == "quit") {
            break;
        }
        std::istringstream words(line);
        std::string command, path, direction;
        int x = 0, y = 0;
        unsigned keysym = 0;
        words >> command;
        if (command == "frame" && words >> path) {
            std::cout << (WriteFrame(client, client->frameBuffer, path) ? "ok" : "error")
                      << std::endl;
        } else if (command == "first" && words >> path) {
            std::cout << (g_firstFrame.empty()                            ? "none"
                          : WriteFrame(client, g_firstFrame.data(), path) ? "ok"
                                                                          : "error")
                      << std::endl;
        } else if (command == "click" && words >> x >> y) {
            SendPointerEvent(client, x, y, rfbButton1Mask);
            SendPointerEvent(client, x, y, 0);
            std::cout << "ok" << std::endl;
        } else if (command == "key" && words >> std::hex >> keysym >> direction &&
                   (direction == "down" || direction == "up")) {
            SendKeyEvent(client, keysym, direction == "down" ? TRUE : FALSE);
            std::cout << "ok" << std::endl;
        } else if (command == "lock" || command == "unlock" || command == "message") {
            ScreenCommand sent;
            sent.kind = command == "lock"     ? ScreenCommandKind::lock
                        : command == "unlock" ? ScreenCommandKind::unlock
                                              : ScreenCommandKind::message;
            sent.text = line.size() > command.size() + 1 ? line.substr(command.size() + 1) : "";
            const std::string bytes = EncodeScreenCommand(sent);
            std::cout << (WriteToRFBServer(client, bytes.data(), static_cast<int>(bytes.size()))
                              ? "ok"
                              : "error")
                      << std::endl;
        } else {
            std::cout << "error" << std::endl;
        }
    }
    viewer_from::Disconnect(client);
    return 0;
}
