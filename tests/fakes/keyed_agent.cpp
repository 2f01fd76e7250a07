// A PC's agent as far as the wall's commands go, natively on a loopback address: it answers the
// probe with NAME, takes the console whose public key KEYFILE holds on the key port, answers
// "mac" with MAC and every power or open request as done, and writes each request it was sent
// ("asked REQUEST"), until it is ended.   cluma-keyed-agent ADDRESS NAME KEYFILE MAC
#include "room/room_protocol.h"
#include "support/fake_keyed_agent.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    std::string line;
    std::ifstream file(argc == 5 ? argv[3] : "");
    std::getline(file, line);
    const auto console = keyed::ParsePublicKey(keyed::KeyRole::console, line);
    int error = 0;
    platform::Socket probe = platform::Listen(argc == 5 ? argv[1] : "", kProbePort, 8, error);
    if (!console || !probe.Valid()) {
        std::cerr << "usage: cluma-keyed-agent ADDRESS NAME KEYFILE MAC (a free address)\n";
        return 2;
    }
    const std::string name = argv[2], mac = argv[4];
    FakeKeyedAgent agent(argv[1], kKeyPort, *console, [&](const std::string& request) {
        std::cout << "asked " << request << std::endl; // one request at a time
        return request == "mac"                  ? "mac " + mac
               : request.rfind("power ", 0) == 0 ? std::string("power ok")
                                                 : std::string("open ok");
    });
    std::cout << "serving " << argv[1] << std::endl;
    for (std::string peer;;) { // until it is ended
        platform::Socket asker = platform::Accept(probe, peer);
        platform::Send(asker, name.data(), static_cast<int>(name.size()));
        platform::WaitReadable(asker, 1000); // the console closes once it has the name
    }
}
