// The program's icons (the Windows program's .ico files, built in as resources) and its colours.
#pragma once

#include <QColor>
#include <QIcon>
#include <cstdint>

#include "core/layout.h"

namespace tavro::qt {

QIcon IconOf(Icon icon);
// A colour of the layout table (0x00BBGGRR).
QColor ColourOf(Colour bgr);

}  // namespace tavro::qt
