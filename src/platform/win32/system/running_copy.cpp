#include "platform/win32/system/running_copy.h"

#include <sddl.h>

#include <cstdint>
#include <vector>

#include "platform/win32/base/wide.h"
#include "platform/win32/system/paths.h"

namespace tavro::win32 {
namespace {

// How long a later start waits for the running copy's window. A copy still starting shows its window itself when
// its start is done; one that never gets that far is not worth more of the user's wait.
constexpr ULONGLONG kWaitForWindowMs = 30000;
constexpr DWORD kLookEveryMs = 20;

// What the running copy tells later starts. Handles of windows keep their meaning in 32 bits, so the 32-bit and
// 64-bit programs read the same record.
struct WindowRecord {
    volatile LONG window;
    volatile LONG processId;
};

// Object names are limited and a path may hold any character: the name carries a hash of the path as Windows
// compares paths (FNV-1a over its UTF-16 units).
std::wstring NameFor(const std::string& settingsPath) {
    if (settingsPath.empty()) return {};
    const std::wstring key = ComparablePath(Widen(settingsPath));
    if (key.empty()) return {};
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t ch : key) {
        for (const unsigned byte : {static_cast<unsigned>(ch) & 0xFFu, (static_cast<unsigned>(ch) >> 8) & 0xFFu}) {
            hash ^= byte;
            hash *= 1099511628211ull;
        }
    }
    wchar_t hex[17] = {};
    for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = L"0123456789abcdef"[hash & 0xF];
    return L"Local\\tavro-" + std::wstring(hex);
}

// The objects belong to this user whatever the token that makes them: an elevated copy's default would keep the
// user's own unelevated starts out, and its integrity level would keep them from writing. Any copy of this user
// opens them, at medium integrity or above.
class ForThisUser {
public:
    ForThisUser() {
        HANDLE opened = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return;
        const OwnedHandle token(opened);
        DWORD size = 0;
        GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
        if (size == 0) return;
        std::vector<BYTE> buffer(size);
        if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return;
        wchar_t* sid = nullptr;
        if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) return;
        const std::wstring access = L"D:P(A;;GA;;;" + std::wstring(sid) + L")(A;;GA;;;SY)";
        LocalFree(sid);
        // Without the label where the system takes none.
        for (const std::wstring& sddl : {access + L"S:(ML;;NW;;;ME)", access}) {
            if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor_,
                                                                     nullptr))
                break;
            descriptor_ = nullptr;
        }
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = descriptor_;
        attributes_.bInheritHandle = FALSE;
    }
    ~ForThisUser() {
        if (descriptor_) LocalFree(descriptor_);
    }
    ForThisUser(const ForThisUser&) = delete;
    ForThisUser& operator=(const ForThisUser&) = delete;

    SECURITY_ATTRIBUTES* get() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// Asks the running copy to show its window, once it has one; false while it has none yet. True also for a copy of
// another user, whose record this one may not read: there is no asking it, and no waiting for it either.
bool AskToShow(const std::wstring& mappingName) {
    const OwnedHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, mappingName.c_str()));
    if (!mapping) return GetLastError() == ERROR_ACCESS_DENIED;
    auto* record = static_cast<WindowRecord*>(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(WindowRecord)));
    if (!record) return false;
    const LONG window = record->window;
    MemoryBarrier();
    const DWORD processId = static_cast<DWORD>(record->processId);
    UnmapViewOfFile(record);

    HWND hwnd = static_cast<HWND>(LongToHandle(window));
    DWORD owner = 0;
    if (!hwnd || !IsWindow(hwnd) || !GetWindowThreadProcessId(hwnd, &owner) || owner != processId) return false;
    // This start came from the user, who may hand the foreground on; the running copy then takes it.
    AllowSetForegroundWindow(processId);
    PostMessageW(hwnd, RegisterWindowMessageW(kShowWindowMessage), 0, 0);
    return true;
}

}  // namespace

RunningCopy::Start RunningCopy::Claim(const std::string& settingsPath) {
    const std::wstring name = NameFor(settingsPath);
    if (name.empty()) return Start::First;
    ForThisUser security;
    mutex_.Reset(CreateMutexW(security.get(), FALSE, name.c_str()));
    // A start at a lower integrity level than the objects' label may not open them for writing; waiting on the mutex
    // and reading the record are still allowed.
    if (!mutex_ && GetLastError() == ERROR_ACCESS_DENIED) mutex_.Reset(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()));
    if (!mutex_) return Start::First;

    const std::wstring mappingName = name + L"-window";
    const ULONGLONG deadline = GetTickCount64() + kWaitForWindowMs;
    for (;;) {
        // Owned by the copy that runs until it ends; abandoned, and so had here, when that copy was killed.
        const DWORD waited = WaitForSingleObject(mutex_.get(), kLookEveryMs);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            owned_ = true;
            break;
        }
        if (waited != WAIT_TIMEOUT) return Start::First;
        if (AskToShow(mappingName) || GetTickCount64() >= deadline) return Start::AnotherRuns;
    }

    mapping_.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, security.get(), PAGE_READWRITE, 0, sizeof(WindowRecord),
                                      mappingName.c_str()));
    if (mapping_) view_ = MapViewOfFile(mapping_.get(), FILE_MAP_WRITE, 0, 0, sizeof(WindowRecord));
    if (view_) {
        // A record left by a copy that was killed names its window no more.
        auto* record = static_cast<WindowRecord*>(view_);
        InterlockedExchange(&record->window, 0);
        InterlockedExchange(&record->processId, static_cast<LONG>(GetCurrentProcessId()));
    }
    return Start::First;
}

void RunningCopy::Publish(HWND window) {
    if (view_) InterlockedExchange(&static_cast<WindowRecord*>(view_)->window, HandleToLong(window));
}

RunningCopy::~RunningCopy() {
    Publish(nullptr);
    if (view_) UnmapViewOfFile(view_);
    if (owned_) ReleaseMutex(mutex_.get());
}

}  // namespace tavro::win32
