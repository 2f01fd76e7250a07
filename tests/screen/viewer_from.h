// A libvncclient viewer whose connection comes from a chosen loopback address, as the console's
// would from the console's own: the library picks no source address itself, so it is handed a
// connection made here and then takes the steps its own start would. Like the console's viewer
// it proves itself with a console key first and talks sealed through a relay, unless it is told
// to come without a key, as a stranger's viewer would.
#pragma once

#include "keyed/keyed_client.h"

#include <rfb/rfbclient.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace viewer_from {

inline const char* g_password = "";
inline const int kRelayTag = 0; // the client data under which a connection keeps its relay

inline char* Password(rfbClient*) {
    return strdup(g_password);
}

// Closes a connection made by Connect: the frame is the program's to free, not the library's.
inline void Disconnect(rfbClient* client) {
    std::free(client->frameBuffer);
    client->frameBuffer = nullptr;
    auto* keyed =
        static_cast<keyed::KeyedConnection*>(rfbClientGetClientData(client, (void*)&kRelayTag));
    rfbClientCleanup(client);
    delete keyed;
}

// A TCP connection from the address from to server:port; -1 when it cannot be made.
inline int ConnectSocket(const char* from, const char* server, int port) {
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (sock < 0 || ::inet_pton(AF_INET, from, &address.sin_addr) != 1 ||
        ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return -1;
    }
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, server, &address.sin_addr) != 1 ||
        ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return -1;
    }
    return sock;
}

// A viewer on a connection from the address from: nullptr when the connection, the keyed
// handshake or the server's greeting fails (a refusal closes the connection). console: the key
// it proves itself with; nullptr: none, it speaks RFB at once. readTimeoutSeconds: 0 waits for
// the server as long as it takes; otherwise the library gives up (and Connect, or a later read,
// fails) once the server has sent nothing for that long.
inline rfbClient* Connect(const char* from, const char* server, int port, const char* password,
                          const keyed::SecretKey* console, unsigned readTimeoutSeconds = 0,
                          const char* encodings = "zrle hextile raw") {
    int sock = ConnectSocket(from, server, port);
    if (sock < 0) {
        return nullptr;
    }
    keyed::KeyedConnection* keyed = nullptr;
    if (console != nullptr) {
        keyed = new keyed::KeyedConnection(keyed::OpenKeyedConnection(
            platform::Socket(sock), *console, [](const keyed::PublicKey&) { return true; }, 5000));
        if (keyed->met.result != keyed::HandshakeResult::done) {
            delete keyed;
            return nullptr;
        }
        sock = static_cast<int>(keyed->plain.Release());
    }
    // The library counts its read timeout only on a socket that does not block.
    if (readTimeoutSeconds > 0 &&
        ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK) != 0) {
        ::close(sock);
        delete keyed;
        return nullptr;
    }
    g_password = password;
    rfbClient* client = rfbGetClient(8, 3, 4);
    rfbClientSetClientData(client, (void*)&kRelayTag, keyed);
    client->sock = sock;
    std::free(client->serverHost); // the library's own empty text
    client->serverHost = strdup(server);
    client->serverPort = port;
    client->GetPassword = Password;
    client->readTimeout = readTimeoutSeconds;
    client->appData.encodingsString = encodings; // lossless ones: pixels are compared
    if (!InitialiseRFBConnection(client)) {
        rfbClientCleanup(client);
        delete keyed;
        return nullptr;
    }
    client->width = client->si.framebufferWidth;
    client->height = client->si.framebufferHeight;
    // Every later request asks for changes anywhere, as the library's own start would set it.
    client->updateRect.x = client->updateRect.y = 0;
    client->updateRect.w = client->width;
    client->updateRect.h = client->height;
    if (!client->MallocFrameBuffer(client) || !SetFormatAndEncodings(client) ||
        !SendFramebufferUpdateRequest(client, 0, 0, client->width, client->height, FALSE)) {
        Disconnect(client);
        return nullptr;
    }
    return client;
}

} // namespace viewer_from
