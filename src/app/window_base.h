// What both programs' main windows share, whatever their widgets: the Window port's rules that hold for every
// control (no control of a destroyed window is read or written; the dialog's file name, the timers' periods and the
// text colours are kept here), the event gate through which every event reaches its handler, and the program's end
// once the window has gone. Each platform's window derives from this and keeps only what its widgets hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/gate.h"
#include "core/ports.h"

namespace tavro {

// Hears of every read or write of a control after the window was destroyed, which the window refuses. The gate sees
// to it that none comes, so one is a fault of the program: the program says so where a developer looks (the
// debugger's output on Windows, the terminal on Linux), and the window tests fail on it.
using DestroyedControlAlarm = std::function<void(Ctl, Prop)>;

class WindowBase : public Window, private GateHost {
public:
    Value GetProperty(Ctl control, Prop property) final;
    void SetProperty(Ctl control, Prop property, const Value& value) final;
    bool ShowOpenDialog() final;
    bool Destroyed() const final { return destroyed_; }

    // Where every event of the window goes.
    EventGate& Gate() { return gate_; }
    // The program's end has come (see End).
    bool Ended() const { return ended_; }

protected:
    WindowBase(const Capabilities& capabilities, DestroyedControlAlarm alarm);

    // What the widgets hold: Visible, Position (0 to 100 when set), Ticked, SelectedIndex, and the Text of every
    // control but the dialog.
    virtual Value GetWidgetProperty(Ctl control, Prop property) = 0;
    virtual void SetWidgetProperty(Ctl control, Prop property, const Value& value) = 0;
    // The control's text colour has changed: show it.
    virtual void ShowTextColour(Ctl control) = 0;
    // The timer's period has been set (0: stopped): the timer starts anew, its first tick about one period away.
    virtual void PeriodSet(Ctl timer) = 0;
    // The open-file dialog, owned by the window: the chosen file, or nothing.
    virtual std::optional<std::string> ChooseFile() = 0;

    // From here on no control exists, and every use of one is refused.
    void MarkDestroyed() { destroyed_ = true; }
    // The colour the control's text is drawn in; kNoColour for the widget's own.
    Colour TextColourOf(Ctl control) const;
    // The timer's period in milliseconds; 0 while it is stopped, and for any other control.
    std::int64_t PeriodOf(Ctl timer) const;
    // The program's end, once the window has gone: the schedule's state released and the music stopped, once
    // however many ways the end is reached. False when it had come before.
    bool End();

private:
    bool Refused(Ctl control, Prop property);

    const Capabilities capabilities_;
    ScheduleState state_;
    EventGate gate_;
    DestroyedControlAlarm alarm_;
    bool destroyed_ = false;
    bool ended_ = false;
    std::string fileName_;
    std::array<Colour, kControlCount> textColours_{};
    std::array<std::int64_t, kTimerCount> periods_{};
};

}  // namespace tavro
