// One owner for every kind of Win32 handle: closed once, when the owner goes, by the function its kind needs.
#pragma once

#include <windows.h>
#include <winsock2.h>

#include <utility>

namespace tavro::win32 {

template <typename Kind>
class Owned {
public:
    using Type = typename Kind::Type;

    Owned() = default;
    explicit Owned(Type value) : value_(value) {}
    ~Owned() { Reset(); }
    Owned(Owned&& other) noexcept : value_(other.Release()) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Type get() const { return value_; }
    bool valid() const { return Kind::Valid(value_); }
    explicit operator bool() const { return valid(); }

    Type Release() { return std::exchange(value_, Kind::Empty()); }
    // Closes the one held now and takes `value`. False when closing failed (a file whose last bytes could not be
    // written, say).
    bool Reset(Type value = Kind::Empty()) {
        const Type old = std::exchange(value_, value);
        return Kind::Valid(old) ? Kind::Close(old) : true;
    }

private:
    Type value_ = Kind::Empty();
};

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
    // IcmpCloseHandle, defined beside the echo (system/ping.cpp): only what echoes links iphlpapi.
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
