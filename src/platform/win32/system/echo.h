// The echo on Windows: ICMP.DLL's echo over one handle kept for the whole run (platform/net/echo.h decides the rest).
#pragma once

#include <memory>

#include "platform/net/echo.h"

namespace tavro::win32 {

// A channel over a new ICMP handle; nothing when Windows gives none.
std::unique_ptr<net::EchoChannel> OpenIcmpChannel();

}  // namespace tavro::win32
