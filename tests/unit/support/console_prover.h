// A console that proves itself to an agent's key port from a loopback address of the test's
// choice, as the real console does after a scan, and says "hello SOURCE".
#pragma once

#include "keyed/signing_keys.h"
#include "platform/net.h"

#include <cstdint>
#include <string>
#include <vector>

// The agent's answer to the console's hello ("ok NAME", "trial NAME"), or what stopped it:
// "no connection", "refused" (the agent does not trust this key), "handshake failed". hello,
// when given, is said instead of "hello SOURCE".
std::string ProveConsoleFrom(const char* source, const char* agent, std::uint16_t keyPort,
                             const keyed::SecretKey& console, const std::string& hello = "");

// A connection from source (a loopback address of the test's choice) to address:port, made
// within 5 s; invalid when it could not be made.
platform::Socket ConnectFrom(const std::string& source, const char* address, std::uint16_t port);

// The console proving itself from source, saying hello as ProveConsoleFrom does, then asking
// each request in turn on the same connection: the hello's answer, then one answer a request,
// "closed" for the first one the agent ended the connection on (and nothing after it).
std::vector<std::string> AskAfterProof(const char* source, const char* agent, std::uint16_t keyPort,
                                       const keyed::SecretKey& console,
                                       const std::vector<std::string>& requests,
                                       const std::string& hello = "");
