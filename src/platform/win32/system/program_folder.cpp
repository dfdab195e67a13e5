/*
 * Finds the running executable's folder once, from GetModuleFileNameW, and builds the settings
 * file's path from it.
 */
#include "platform/win32/system/program_folder.h"

#include <windows.h>

#include "core/texts.h"
#include "platform/win32/base/wide.h"

namespace tavro::win32 {
namespace {

std::string FindProgramDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A result equal to the buffer size means the path was cut off.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        // Doubling from MAX_PATH stops once the buffer has reached 32768 units.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);  // a long path: try again with room enough
    }
    // The last separator of either kind ends the folder.
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    path.resize(slash);
    return Narrow(path);
}

}  // namespace

std::string ProgramDirectory() {
    // Computed at the first call only, an empty result included.
    static const std::string folder = FindProgramDirectory();
    return folder;
}

std::string SettingsFilePath() {
    const std::string folder = ProgramDirectory();
    return folder.empty() ? std::string() : folder + "\\" + texts::kSettingsFileName;
}

}  // namespace tavro::win32
