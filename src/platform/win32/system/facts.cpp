/*
 * Reads facts about this computer on Windows. The constructor starts one errand that reads the
 * name, processor, memory and IPv4 address, and Take hands each fact out on its first request and
 * reads it directly after that. Processor load comes from GetSystemTimes through a load meter
 * under its own mutex, apart from the early facts' mutex.
 */
#include "platform/win32/system/facts.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
// clang-format on

#include <mutex>
#include <utility>
#include <vector>

#include "core/text.h"
#include "platform/win32/base/wide.h"

namespace tavro::win32 {
namespace {
std::uint64_t Ticks(const FILETIME& f) {
    // The two 32-bit halves are joined into one count of 100-nanosecond units, so that readings
    // can be subtracted.
    return (std::uint64_t{f.dwHighDateTime} << 32) | f.dwLowDateTime;
}

std::string ReadComputerName() {
    wchar_t name[256];
    DWORD size = 256;
    // On success, size holds the length without the NUL, so the string takes exactly the name. The
    // DNS host name comes first, and the NetBIOS name is the fallback.
    if (GetComputerNameExW(ComputerNameDnsHostname, name, &size) && size > 0) return Narrow(std::wstring(name, size));
    // A failed call may leave the needed length in size, so it is set back before the second try.
    size = 256;
    if (GetComputerNameW(name, &size)) return Narrow(std::wstring(name, size));
    return {};
}

std::string ReadProcessorName() {
    wchar_t value[256] = {};
    // One character is held back so that the zero-filled buffer still ends in a NUL at its full
    // length.
    DWORD bytes = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString",
                     RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS)
        return {};
    return std::string(Trim(Narrow(value)));
}

std::int64_t ReadMemorySizeMB() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    // Whole megabytes, rounded down: 8,589,934,592 bytes gives 8192.
    return static_cast<std::int64_t>(status.ullTotalPhys / (1024 * 1024));
}

std::string ReadLocalIpAddress() {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG r = ERROR_BUFFER_OVERFLOW;
    // On overflow the call writes the size it needs into size, and the loop retries with that
    // size. Three tries allow for the list growing between calls.
    for (int attempt = 0; attempt < 3 && r == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        r = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                 nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (r != NO_ERROR) return {};
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
        // Adapters are taken in the order Windows lists them, and the first IPv4 unicast address
        // of one that is up and not loopback is returned.
        if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
            const sockaddr* sa = u->Address.lpSockaddr;
            if (!sa || sa->sa_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN] = {};
            in_addr address = reinterpret_cast<const sockaddr_in*>(sa)->sin_addr;
            if (inet_ntop(AF_INET, &address, text, sizeof text)) return text;
        }
    }
    return {};
}

}  // namespace

Win32Facts::Win32Facts()
    : reading_(net::Errand<EarlyFacts>::Start([] {
          EarlyFacts facts;
          facts.computerName = ReadComputerName();
          facts.processorName = ReadProcessorName();
          facts.memorySizeMB = ReadMemorySizeMB();
          facts.localIpAddress = ReadLocalIpAddress();
          return facts;
      })) {}  // with no thread to be had, each fact is read when it is asked for

template <typename T>
T Win32Facts::Take(std::optional<T> EarlyFacts::*fact, T (*read)()) {
    {
        std::lock_guard<std::mutex> lock(earlyMutex_);
        if (reading_) {
            // Each reading is bounded by itself: this waits at most as long as reading them here would.
            reading_->Wait();
            // A reading that gave nothing leaves early_ empty, so every fact then falls back to
            // its direct reading.
            if (std::optional<EarlyFacts> facts = reading_->Take()) early_ = std::move(*facts);
            reading_.reset();
        }
        // The exchange empties the stored fact, so a second request for it reads afresh.
        if (std::optional<T>& early = early_.*fact) return *std::exchange(early, std::nullopt);
    }
    // The direct reading runs outside the lock, so a slow one does not hold up the other facts.
    return read();
}

std::int64_t Win32Facts::CpuUsage() {
    // The window's thread asks; a test's may ask beside it.
    std::lock_guard<std::mutex> lock(mutex_);
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return 0;
    // Kernel time includes the idle time.
    const std::uint64_t i = Ticks(idle), total = Ticks(kernel) + Ticks(user);
    return meter_.Next(i, total);
}

std::string Win32Facts::ComputerName() {
    return Take(&EarlyFacts::computerName, &ReadComputerName);
}

std::string Win32Facts::ProcessorName() {
    return Take(&EarlyFacts::processorName, &ReadProcessorName);
}

std::int64_t Win32Facts::MemorySizeMB() {
    return Take(&EarlyFacts::memorySizeMB, &ReadMemorySizeMB);
}

std::string Win32Facts::LocalIpAddress() {
    return Take(&EarlyFacts::localIpAddress, &ReadLocalIpAddress);
}

}  // namespace tavro::win32
