/*
 * Starts Winsock 2.2 on the first call and keeps the outcome; a failed start is never retried.
 */
#include "platform/win32/system/winsock.h"

#include <winsock2.h>

namespace tavro::win32::sys {

bool EnsureWinsock() {
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace tavro::win32::sys
