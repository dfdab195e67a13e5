// The open-file dialog behind ">>", owned by the window.
#include "platform/win32/app/main_window.h"
// After windows.h, which main_window.h brings in.
#include <commdlg.h>

#include <vector>

#include "app/waits.h"
#include "core/layout.h"
#include "platform/win32/base/system_dll.h"
#include "platform/win32/base/wide.h"

namespace tavro::win32 {

std::optional<std::string> MainWindow::ChooseFile() {
    const UnitSpec& units = Units();
    // "name|pattern|name|pattern|" becomes the NUL-separated list the dialog takes, ending in two NULs.
    std::wstring filter = Widen(units.dialogFilter);
    for (wchar_t& ch : filter)
        if (ch == L'|') ch = L'\0';
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    const std::wstring dir = Widen(units.dialogInitialDir);
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    const bool dirExists = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);

    std::vector<wchar_t> buffer(32768, L'\0');
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd_;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    // Without drive D: the dialog opens where it last was, or in the documents folder.
    ofn.lpstrInitialDir = dirExists ? dir.c_str() : nullptr;
    ofn.Flags =
        OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    using GetOpenFileNameFn = BOOL(WINAPI*)(OPENFILENAMEW*);
    static const auto getOpenFileName = SystemFunction<GetOpenFileNameFn>(L"comdlg32.dll", "GetOpenFileNameW");
    if (!getOpenFileName || !RunNestedLoop([&] { return getOpenFileName(&ofn); })) return std::nullopt;
    return Narrow(buffer.data());
}

}  // namespace tavro::win32
