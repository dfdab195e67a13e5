// What the tests print and log for a control and a property: the control's designer name, as the layout table
// gives it, and the property's own name.
#pragma once

#include "core/layout.h"
#include "core/names.h"

namespace tavro {

inline const char* ControlName(Ctl c) {
    return SpecOf(c).designer;
}

inline const char* PropName(Prop p) {
    switch (p) {
        case Prop::Visible:
            return "Visible";
        case Prop::Text:
            return "Text";
        case Prop::Period:
            return "Period";
        case Prop::Position:
            return "Position";
        case Prop::FileName:
            return "FileName";
        case Prop::TextColour:
            return "TextColour";
        case Prop::Ticked:
            return "Ticked";
        case Prop::SelectedIndex:
            return "SelectedIndex";
    }
    return "";
}

}  // namespace tavro
