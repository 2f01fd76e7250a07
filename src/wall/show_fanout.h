// Where a show's packets go besides the room's group: the wall's connection of each PC that
// multicast does not reach. The sending thread hands every packet here; the window's thread
// adds and drops PCs as they report, and drops a PC before its connection ends, so a packet is
// never given to a connection that is gone.
#pragma once

#include "remote/vnc_connection.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class ShowFanout {
public:
    // The PC's packets go over this connection from now on (the wall keeps it alive until Drop).
    void Over(const std::string& address, VncConnection& connection);
    // The PC gets no more packets over its connection; once this returns, the connection is no
    // longer touched.
    void Drop(const std::string& address);
    void DropAll();
    // One packet to every PC on its connection (any thread; it only queues).
    void Send(const std::uint8_t* packet, std::size_t size);
    std::size_t Count() const;

private:
    mutable std::mutex lock_;
    std::map<std::string, VncConnection*> over_;
};
