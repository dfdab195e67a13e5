#include <windows.h>

#include <algorithm>
#include <string>

#include "core/files.h"
#include "core/replace_temp.h"
#include "platform/win32/base/handle.h"
#include "platform/win32/base/wide.h"

namespace tavro {

using win32::Narrow;
using win32::OwnedHandle;
using win32::OwnedSearch;
using win32::Widen;

namespace {

bool WriteAll(HANDLE h, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

std::string ReplacementTempPath(const std::string& path) {
    return path + ".~tmp" + std::to_string(GetCurrentProcessId());
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
    const std::wstring wide = Widen(path);
    if (wide.empty()) return std::nullopt;
    OwnedHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr)) return std::nullopt;
        if (read == 0) break;
        bytes.append(buffer, read);
    }
    return bytes;
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
    // The new content goes to a file of its own beside the target and replaces it in one move: whenever the
    // process stops, the target holds the old bytes or the new ones, and at worst a stray temporary file remains.
    const std::wstring target = Widen(path);
    const std::wstring temp = Widen(ReplacementTempPath(path));
    if (target.empty() || temp.empty()) return false;
    {
        OwnedHandle file(
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) return false;
        const bool written = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
        // Closed before anything else: a file still open cannot be deleted, and a full disk would leave it behind.
        if (!file.Reset() || !written) {
            DeleteFileW(temp.c_str());
            return false;
        }
    }
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

namespace {

// Whether a process of this id may still be writing. One that cannot be opened for lack of rights is running.
bool ProcessRunning(DWORD id) {
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process.valid()) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    return GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE;
}

}  // namespace

void RemoveInterruptedReplacements(const std::string& path) {
    const std::wstring wide = Widen(path);
    const std::size_t slash = wide.find_last_of(L"\\/");
    const std::wstring dir = slash == std::wstring::npos ? std::wstring() : wide.substr(0, slash + 1);
    const std::string base = Narrow(slash == std::wstring::npos ? wide : wide.substr(slash + 1));
    WIN32_FIND_DATAW found;
    const OwnedSearch search(FindFirstFileW((wide + L".~tmp*").c_str(), &found));
    if (!search) return;
    do {
        const std::optional<unsigned long> owner = ReplacementTempOwner(Narrow(found.cFileName), base);
        if (!owner || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const DWORD id = static_cast<DWORD>(*owner);
        if (id == GetCurrentProcessId() || !ProcessRunning(id)) DeleteFileW((dir + found.cFileName).c_str());
    } while (FindNextFileW(search.get(), &found));
}

bool PathIsFile(const std::string& path) {
    const std::wstring wide = Widen(path);
    if (wide.empty()) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace tavro
