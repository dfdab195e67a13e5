// One owner for every kind of Win32 handle (platform/owned.h): closed once, when the owner goes, by the function its
// kind needs.
#pragma once

#include <windows.h>
#include <winsock2.h>

#include "platform/owned.h"

namespace tavro::win32 {

using platform::Owned;

namespace kinds {

struct Kernel {  // files, events, processes, threads, tokens, snapshots
    using Type = HANDLE;
    static Type Empty() { return nullptr; }
    static bool Valid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static bool Close(Type h) { return CloseHandle(h) != FALSE; }
};
struct Find {  // a FindFirstFile search
    using Type = HANDLE;
    static Type Empty() { return INVALID_HANDLE_VALUE; }
    static bool Valid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static bool Close(Type h) { return FindClose(h) != FALSE; }
};
struct Icmp {  // the echo's IcmpCreateFile handle
    using Type = HANDLE;
    static Type Empty() { return INVALID_HANDLE_VALUE; }
    static bool Valid(Type h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    // IcmpCloseHandle, defined beside the echo (system/echo.cpp): only what echoes links iphlpapi.
    static bool Close(Type h);
};
struct Key {
    using Type = HKEY;
    static Type Empty() { return nullptr; }
    static bool Valid(Type h) { return h != nullptr; }
    static bool Close(Type h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};
struct Socket {
    using Type = SOCKET;
    static Type Empty() { return INVALID_SOCKET; }
    static bool Valid(Type s) { return s != INVALID_SOCKET; }
    static bool Close(Type s) { return closesocket(s) == 0; }
};
template <typename T>
struct Gdi {  // fonts, brushes, regions
    using Type = T;
    static Type Empty() { return nullptr; }
    static bool Valid(Type h) { return h != nullptr; }
    static bool Close(Type h) { return DeleteObject(h) != FALSE; }
};
struct Icon {
    using Type = HICON;
    static Type Empty() { return nullptr; }
    static bool Valid(Type h) { return h != nullptr; }
    static bool Close(Type h) { return DestroyIcon(h) != FALSE; }
};
struct Menu {
    using Type = HMENU;
    static Type Empty() { return nullptr; }
    static bool Valid(Type h) { return h != nullptr; }
    static bool Close(Type h) { return DestroyMenu(h) != FALSE; }
};

}  // namespace kinds

using OwnedHandle = Owned<kinds::Kernel>;
using OwnedSearch = Owned<kinds::Find>;
using OwnedIcmp = Owned<kinds::Icmp>;
using OwnedKey = Owned<kinds::Key>;
using OwnedSocket = Owned<kinds::Socket>;
using OwnedFont = Owned<kinds::Gdi<HFONT>>;
using OwnedBrush = Owned<kinds::Gdi<HBRUSH>>;
using OwnedRegion = Owned<kinds::Gdi<HRGN>>;
using OwnedIcon = Owned<kinds::Icon>;
using OwnedMenu = Owned<kinds::Menu>;

}  // namespace tavro::win32
