// A PC's agent as far as the console's wall commands go, natively on a loopback address: it
// answers the probe with its name, takes the console whose public key is in KEYFILE on the key
// port, answers "mac" with MAC and every power or open request as done, and writes each request
// it was sent to its output ("asked REQUEST"). The end of its input ends it.
//     cluma-keyed-agent ADDRESS NAME KEYFILE MAC
#include "room/room_protocol.h"
#include "support/fake_keyed_agent.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: cluma-keyed-agent ADDRESS NAME KEYFILE MAC\n";
        return 2;
    }
    const std::string address = argv[1], name = argv[2], mac = argv[4];
    std::ifstream file(argv[3]);
    std::stringstream text;
    text << file.rdbuf();
    std::string line = text.str();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    const auto console = keyed::ParsePublicKey(keyed::KeyRole::console, line);
    int error = 0;
    platform::Socket probe = platform::Listen(address.c_str(), kProbePort, 8, error);
    if (!console || !probe.Valid()) {
        std::cerr << "no console key, or the probe port is taken\n";
        return 1;
    }
    std::mutex output;
    FakeKeyedAgent agent(address.c_str(), kKeyPort, *console, [&](const std::string& request) {
        {
            std::lock_guard<std::mutex> hold(output);
            std::cout << "asked " << request << std::endl;
        }
        if (request == "mac") {
            return "mac " + mac;
        }
        return request.rfind("power ", 0) == 0 ? std::string("power ok") : std::string("open ok");
    });
    std::atomic<bool> stop{false};
    std::thread answering([&] {
        while (!stop) {
            std::string peer;
            if (platform::WaitReadable(probe, 100) == platform::Wait::ready) {
                platform::Socket asker = platform::Accept(probe, peer);
                platform::Send(asker, name.data(), static_cast<int>(name.size()));
                platform::WaitReadable(asker, 1000); // the console closes once it has the name
            }
        }
    });
    std::cout << "serving " << address << std::endl;
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
    stop = true;
    answering.join();
    return 0;
}
