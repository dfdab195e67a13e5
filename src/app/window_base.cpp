/*
 * Keeps the Window port's shared rules between every handler and the platform's widgets.
 * GetProperty and SetProperty first ask Refused, then answer the dialog's file name, the timer
 * periods and the text colours from fields kept here, and hand every other property to the derived
 * window's widget hooks. Once MarkDestroyed has run, every read gets an empty text or 0 and every
 * write is dropped. End runs its release and music stop at most once, guarded by ended_.
 */
#include "app/window_base.h"

#include <algorithm>

#include "app/lifecycle.h"
#include "core/layout.h"

namespace tavro {

// state_ is declared before gate_, so it is already constructed when the gate receives it.
WindowBase::WindowBase(const Capabilities& capabilities, DestroyedControlAlarm alarm)
    : capabilities_(capabilities), gate_(*this, capabilities, state_, *this), alarm_(std::move(alarm)) {
    // The main window has no row in Layout(), so its entry keeps kNoColour; every other control
    // takes its row's colour, indexed by its name.
    textColours_.fill(kNoColour);
    for (const ControlSpec& spec : Layout()) textColours_[static_cast<std::size_t>(spec.name)] = spec.textColour;
}

bool WindowBase::Refused(Ctl control, Prop property) {
    // Only after MarkDestroyed is anything refused; the alarm, when one was given, hears the
    // control and property before the caller gives its empty answer.
    if (!destroyed_) return false;
    // A handler may never go on with a window that is gone; the gate sees to that, and a test build hears of any
    // slip here.
    if (alarm_) alarm_(control, property);
    return true;
}

Value WindowBase::GetProperty(Ctl control, Prop property) {
    // A refused read answers a value of the kind the caller expects: an empty string for Text and
    // FileName, 0 for everything else.
    if (Refused(control, property))
        return property == Prop::Text || property == Prop::FileName ? Value{std::string()} : Value{std::int64_t{0}};
    switch (property) {
        case Prop::Text:
            // Only the dialog's Text is its file name; any other control's Text falls through to
            // the widget.
            if (control == Ctl::OpenDialog) return fileName_;
            break;
        case Prop::FileName:
            return fileName_;
        case Prop::Period:
            return PeriodOf(control);
        case Prop::TextColour:
            return TextColourOf(control);
        default:
            break;
    }
    return GetWidgetProperty(control, property);
}

void WindowBase::SetProperty(Ctl control, Prop property, const Value& value) {
    if (Refused(control, property)) return;
    switch (property) {
        case Prop::Text:
            if (control != Ctl::OpenDialog) break;
            [[fallthrough]];
        case Prop::FileName:
            fileName_ = AsText(value);
            return;
        case Prop::Period: {
            const std::size_t i = TimerIndex(control);
            // A control that is not a timer has no slot, so the write is dropped without reaching
            // the widget.
            if (i == kTimerCount) return;
            // A negative period is stored as 0, which stops the timer: -500 becomes 0.
            periods_[i] = std::max<std::int64_t>(0, AsInteger(value));
            PeriodSet(control);
            return;
        }
        case Prop::TextColour: {
            const auto i = static_cast<std::size_t>(control);
            // The main window's colour never changes, and names beyond the table are ignored.
            if (i >= textColours_.size() || control == Ctl::MainWindow) return;
            textColours_[i] = AsInteger(value);
            ShowTextColour(control);
            return;
        }
        // The value is clamped before the widget sees it: 150 is stored as 100, and -3 as 0.
        case Prop::Position:
            // A progress bar's position is a percentage.
            SetWidgetProperty(control, property, std::clamp<std::int64_t>(AsInteger(value), 0, 100));
            return;
        default:
            break;
    }
    SetWidgetProperty(control, property, value);
}

bool WindowBase::ShowOpenDialog() {
    if (destroyed_) return false;
    // A cancelled dialog leaves the old name; a chosen file goes through SetProperty into
    // fileName_.
    const std::optional<std::string> chosen = ChooseFile();
    if (!chosen) return false;
    SetProperty(Ctl::OpenDialog, Prop::FileName, *chosen);
    return true;
}

std::int64_t WindowBase::TextColourOf(Ctl control) const {
    const auto i = static_cast<std::size_t>(control);
    return i < textColours_.size() ? textColours_[i] : kNoColour;
}

std::int64_t WindowBase::PeriodOf(Ctl timer) const {
    const std::size_t i = TimerIndex(timer);
    return i < kTimerCount ? periods_[i] : 0;
}

bool WindowBase::End() {
    // A second call returns false, so the state is released and the music stopped only once.
    if (ended_) return false;
    ended_ = true;
    ReleaseState(state_);
    capabilities_.programs.StopMusic();
    return true;
}

}  // namespace tavro
