// A screen server for the wall's end-to-end test: libvncserver, as the room's screen servers
// are, serving a 640 x 400 screen of one colour on 127.0.0.1:PORT, without a password (the
// PC's agent in front of it lets only the room's console through). Each line "RRGGBB" on
// standard input paints the whole screen anew. Says "serving PORT" once it listens, and
// "viewer N" as its N-th viewer connects.
//   cluma-solid-screen PORT RRGGBB
#include <rfb/rfb.h>

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 400;
int viewers = 0;

rfbNewClientAction CountViewer(rfbClientPtr) {
    std::printf("viewer %d\n", ++viewers); // the library's one serving thread calls this
    std::fflush(stdout);
    return RFB_CLIENT_ACCEPT;
}

bool Paint(std::vector<unsigned char>& pixels, const std::string& colour) {
    if (colour.size() != 6) {
        return false;
    }
    const unsigned long rgb = std::strtoul(colour.c_str(), nullptr, 16);
    for (std::size_t at = 0; at < pixels.size(); at += 4) {
        pixels[at] = static_cast<unsigned char>(rgb >> 16); // red, green, blue, unused
        pixels[at + 1] = static_cast<unsigned char>(rgb >> 8);
        pixels[at + 2] = static_cast<unsigned char>(rgb);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cluma-solid-screen PORT RRGGBB\n");
        return 2;
    }
    std::vector<unsigned char> pixels(kWidth * kHeight * 4, 0);
    if (!Paint(pixels, argv[2])) {
        std::fprintf(stderr, "cluma-solid-screen: not a colour: %s\n", argv[2]);
        return 2;
    }
    rfbLogEnable(0);
    int noArguments = 0;
    rfbScreenInfoPtr screen = rfbGetScreen(&noArguments, nullptr, kWidth, kHeight, 8, 3, 4);
    screen->frameBuffer = reinterpret_cast<char*>(pixels.data());
    screen->port = std::atoi(argv[1]);
    screen->ipv6port = 0;
    screen->listenInterface = inet_addr("127.0.0.1");
    screen->alwaysShared = TRUE;
    screen->newClientHook = CountViewer;
    rfbInitServer(screen);
    if (screen->listenSock == RFB_INVALID_SOCKET) {
        std::fprintf(stderr, "cluma-solid-screen: cannot listen on port %s\n", argv[1]);
        return 1;
    }
    rfbRunEventLoop(screen, 20000, TRUE); // served by the library's own thread
    std::printf("serving %d\n", screen->port);
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        if (Paint(pixels, line)) {
            rfbMarkRectAsModified(screen, 0, 0, kWidth, kHeight);
        }
    }
    return 0; // the end of input ends the server
}
