// The requests between the listener, which reads them, and the presenter, who is asked them one
// at a time. One node (one peer address) has at most one request held here, from the moment
// its connection is accepted until the presenter has answered it, so that one machine that
// connects again and again costs the presenter one question. The queue is bounded: a room that
// asks more at once than fits waits for nobody and loses only what does not fit.
//
// The room's PCs, the ones the console has found, are told apart from addresses it has not
// found: a student's laptop may hold many addresses, and each would count as a node. Those
// addresses share a small part of the queue of their own, so however many there are, a found
// PC's request is never refused nor pushed out because of them.
#pragma once

#include "push/push_protocol.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// One request as the listener holds it: zero-filled, zero-terminated byte strings.
struct PushRequest {
    char peerAddress[64];             // dotted decimal, as the connection's peer address
    char nodeName[64];                // the registry's name for that address, or empty
    char reason[kMaxReasonBytes + 1]; // the one receive's bytes; the last byte stays zero
};

// Requests from found PCs read or being read, not yet shown: more are dropped. Each is one
// node's, so this is more than a room's worth.
inline constexpr std::size_t kMaxWaitingPushRequests = 64;

// Requests from addresses the console has not found, read or being read, not yet shown: all
// such addresses together, beside the found PCs' part. A PC that answered no search yet (just
// switched on) can still ask, while a machine with dozens of addresses holds only this many
// places.
inline constexpr std::size_t kMaxUnknownPushRequests = 16;

// Whether the console has found the address a request comes from (the node registry has it).
enum class PushSender {
    found,
    unknown,
};

enum class PushAdmission {
    admitted,    // its reading may begin; Add follows when it has been read
    sameAddress, // that address has a request being read, waiting or shown
    full,        // the found PCs' part is full: kMaxWaitingPushRequests are read or being read
    unknownFull, // the part of the addresses not found is full
};

class PushRequestQueue {
public:
    explicit PushRequestQueue(std::size_t maxWaiting = kMaxWaitingPushRequests,
                              std::size_t maxUnknownWaiting = kMaxUnknownPushRequests);

    // A connection from address was accepted: may it be read?
    PushAdmission Admit(const std::string& address, PushSender sender);
    // An admitted request has been read: it waits behind those read before it, found or not.
    void Add(const PushRequest& request);
    // Waits until a request waits and hands it out to be shown, first read first; nullopt once
    // the queue is closed and nothing waits any more.
    std::optional<PushRequest> NextToAsk();
    // The presenter answered the request of address: that address may ask again.
    void Answered(const std::string& address);
    // No more requests come; those waiting are still handed out.
    void Close();
    // How many have been read and wait to be shown.
    std::size_t Waiting();

private:
    // Requests of one kind of sender admitted and not yet handed out (being read or waiting).
    std::size_t& Pending(PushSender sender);

    const std::size_t maxWaiting_;
    const std::size_t maxUnknownWaiting_;
    std::mutex lock_;
    std::condition_variable added_;
    // Addresses with a request being read, waiting or shown, and whose part holds it.
    std::map<std::string, PushSender> held_;
    std::size_t pendingFound_ = 0;
    std::size_t pendingUnknown_ = 0;
    std::deque<PushRequest> waiting_;
    bool closed_ = false;
};
