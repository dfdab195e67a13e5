#include "platform/win32/system/resolve.h"

#include <cctype>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win32/system/wide.h"

namespace tavro::win32::sys {

int MsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

namespace {

// Shared between the caller and the resolving thread, which may outlive the caller's wait.
struct Lookup {
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;
    std::vector<Address> result;
};

std::vector<Address> FromAddrInfo(const ADDRINFOW* list, unsigned short port) {
    std::vector<Address> out;
    for (const ADDRINFOW* ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
        if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address a;
        std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
        a.length = static_cast<int>(ai->ai_addrlen);
        if (ai->ai_family == AF_INET)
            reinterpret_cast<sockaddr_in*>(&a.storage)->sin_port = htons(port);
        else
            reinterpret_cast<sockaddr_in6*>(&a.storage)->sin6_port = htons(port);
        out.push_back(a);
    }
    return out;
}

bool LiteralAddress(const std::string& host, unsigned short port, int family, Address& out) {
    sockaddr_in v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        std::memcpy(&out.storage, &v4, sizeof v4);
        out.length = sizeof v4;
        return true;
    }
    sockaddr_in6 v6{};
    if (family != AF_INET && inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(&out.storage, &v6, sizeof v6);
        out.length = sizeof v6;
        return true;
    }
    return false;
}

}  // namespace

std::vector<Address> ResolveBefore(const std::string& host, unsigned short port, int family,
                                   Clock::time_point deadline) {
    if (host.empty() || host.size() > 253) return {};
    Address literal;
    if (LiteralAddress(host, port, family, literal)) return {literal};
    // Only what can be a host name goes to the resolver: a settings value of any bytes must not become a query.
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '-' || c == '.' || c == '_')) return {};

    auto lookup = std::make_shared<Lookup>();
    const std::wstring name = Widen(host);
    try {
        std::thread([lookup, name, port, family] {
            // Its own Winsock reference: the caller may have cleaned up long before this returns.
            WinsockSession winsock;
            ADDRINFOW hints{};
            hints.ai_family = family;
            hints.ai_socktype = SOCK_STREAM;
            ADDRINFOW* list = nullptr;
            std::vector<Address> found;
            if (winsock.ok() && GetAddrInfoW(name.c_str(), nullptr, &hints, &list) == 0) {
                found = FromAddrInfo(list, port);
                FreeAddrInfoW(list);
            }
            std::lock_guard<std::mutex> lock(lookup->mutex);
            lookup->result = std::move(found);
            lookup->done = true;
            lookup->doneSignal.notify_all();
        }).detach();
    } catch (...) {
        return {};
    }
    std::unique_lock<std::mutex> lock(lookup->mutex);
    if (!lookup->doneSignal.wait_until(lock, deadline, [&] { return lookup->done; })) return {};
    return lookup->result;
}

}  // namespace tavro::win32::sys
