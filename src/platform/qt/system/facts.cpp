/*
 * Gives the information panel this computer's facts on Linux: name, processor and memory are read
 * under procRoot_ through procfs, and the local IPv4 address comes from the system's interface
 * list.
 */
#include "platform/qt/system/facts.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace tavro::qt {

// cpu_ is built from the member procRoot_, which is already filled because it is declared first;
// the parameter has been moved from by then.
LinuxFacts::LinuxFacts(std::string procRoot) : procRoot_(std::move(procRoot)), cpu_(procRoot_) {}

std::string LinuxFacts::LocalIpAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    // The loop stops at the first address that converts, so a later interface never replaces it.
    for (const ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        const in_addr address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
        if (inet_ntop(AF_INET, &address, text, sizeof text)) found = text;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace tavro::qt
