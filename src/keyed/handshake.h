// How a console and a PC meet on a keyed connection. Each side makes a fresh key-exchange key
// pair for this connection alone; the PC signs both halves of the exchange with its own key,
// then the console signs them with the console's key, together with the IPv4 address it
// dialled. A proof is good for this connection only: it cannot be replayed on another, nor
// relayed by a program in the middle, which would have to put its own exchange key in the place
// of one that is signed. Nor can a machine that a console proved itself to (a student's laptop
// answering the search) pass that proof on to a real PC whole: the PC takes it only when the
// address signed is the one the connection reached on this PC. The session keys come from the
// exchange, so what was sent stays secret even if a key is stolen later.
//
//   console -> PC   "ClumaK02", console's exchange key                        40 bytes
//   PC -> console   "ClumaK02", PC's exchange key, PC's key, PC's signature  136 bytes
//   console -> PC   console's key, console's signature                        96 bytes
//   PC -> console   'A' (accepted) or 'U' (this console's key is not trusted)  1 byte
//
// Sealed frames (sealed_channel.h) follow an 'A'.
#pragma once

#include "keyed/byte_stream.h"
#include "keyed/session_keys.h"
#include "keyed/signing_keys.h"

#include <functional>
#include <string>

namespace keyed {

enum class HandshakeResult {
    done,            // both proved themselves; the session keys are ready
    brokenOff,       // the connection ended, failed or ran out of time half-way
    notThisProtocol, // the peer speaks something else
    badProof,        // a signature or an exchange key that does not hold
    refusedKey,      // the peer's key is not the one trusted (decided by this side)
    refusedByPeer,   // the PC does not trust this console's key
};

// Whether a peer's key, proven to be held by the peer, is one this side trusts.
using KeyVerdict = std::function<bool(const PublicKey&)>;

struct HandshakeOutcome {
    HandshakeResult result = HandshakeResult::brokenOff;
    PublicKey peerKey; // set once the peer proved it holds it, whether trusted or not
    SessionKeys keys;  // only after done
};

// The console's side: proves itself with the console's secret key to a PC whose key
// acceptPc trusts, at the dotted address dialled. A PC it refuses is told nothing about the
// console.
HandshakeOutcome ProveConsole(ByteStream& stream, const SecretKey& console,
                              const std::string& dialled, const KeyVerdict& acceptPc);

// The PC's side: proves the PC with its secret key and takes a console whose key
// acceptConsole trusts and whose proof names local, the dotted address of this PC that the
// connection reached (an empty or unknown one takes no proof).
HandshakeOutcome AnswerConsole(ByteStream& stream, const SecretKey& pc, const std::string& local,
                               const KeyVerdict& acceptConsole);

} // namespace keyed
