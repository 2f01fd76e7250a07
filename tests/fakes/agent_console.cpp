// The end-to-end tests' console for an agent's key port: proves itself from FROM with the
// console key in KEYFILE, says hello, asks each REQUEST in turn on the same connection and
// prints each answer on a line of its own ("closed" where the agent ended the connection).
// Usage: cluma-agent-console FROM AGENT PORT KEYFILE [REQUEST...]
#include "keyed/key_store.h"
#include "support/console_prover.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: cluma-agent-console FROM AGENT PORT KEYFILE [REQUEST...]\n";
        return 64;
    }
    const keyed::OwnKey console = keyed::LoadOrMakeSecretKey(keyed::KeyRole::console, argv[4]);
    if (!console.key || !platform::StartNetworking(2, 2)) {
        std::cerr << "cluma-agent-console: " << console.error << "\n";
        return 1;
    }
    const auto port = static_cast<std::uint16_t>(std::atoi(argv[3]));
    for (const std::string& answer :
         AskAfterProof(argv[1], argv[2], port, *console.key, {argv + 5, argv + argc})) {
        std::cout << answer << "\n";
    }
    return 0;
}
