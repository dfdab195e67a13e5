// The native ids of the window's controls and menu items, shared by the window and the tray menu it pops
// up: a menu choice comes back as WM_COMMAND with its item's id.
#pragma once

#include "core/names.h"

namespace tavro::win32 {

constexpr int kFirstControlId = 2000;

constexpr int ControlId(Ctl c) {
    return kFirstControlId + static_cast<int>(c);
}

// The control a WM_COMMAND id names; Ctl::Count for any other id.
constexpr Ctl ControlOfId(int id) {
    const int index = id - kFirstControlId;
    return index >= 0 && index < static_cast<int>(kControlCount) ? static_cast<Ctl>(index) : Ctl::Count;
}

}  // namespace tavro::win32
