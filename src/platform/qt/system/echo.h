// The echo through an unprivileged ICMP socket: no raw socket and no capability, only what the system's
// net.ipv4.ping_group_range allows this user. Where it allows none, every echo gives -1. The socket is kept for the
// whole run (platform/net/echo.h decides the rest).
#pragma once

#include <memory>

#include "platform/net/echo.h"

namespace tavro::qt {

// A channel over a new ICMP datagram socket; nothing when the system allows this user none.
std::unique_ptr<net::EchoChannel> OpenEchoSocket();

// Whether the system lets this user open an echo socket now.
bool EchoSocketAllowed();

}  // namespace tavro::qt
