/*
 * A Window for tests that stores every (control, property) value in a map, filled from the layout
 * table by Reset. Calls from the code under test log "get"/"set" entries or their own operation
 * names. Test-side helpers such as Put and Peek skip the log. Modal operations call WaitReturned,
 * and ShowOpenDialog writes its chosen file through the logged SetProperty.
 */
#include "fakes/fake_window.h"

#include "app/waits.h"
#include "control_names.h"
#include "core/layout.h"

namespace tavro::test {

// Joins the control's designer name and the property name with a dot.
std::string Describe(Ctl control, Prop property) {
    return std::string(ControlName(control)) + "." + PropName(property);
}

FakeWindow::FakeWindow(CallLog& log) : log_(log) {
    // After Reset every control holds all eight properties, so Peek on them finds a value.
    Reset();
}

void FakeWindow::Reset() {
    values_.clear();
    destroyed_ = false;
    // Treats every integer from 0 to kControlCount-1 as a Ctl, so the control enumeration must run
    // contiguously from zero.
    for (std::size_t i = 0; i < kControlCount; ++i) {
        const Ctl c = static_cast<Ctl>(i);
        const ControlSpec& spec = SpecOf(c);
        Put(c, Prop::Visible, std::int64_t{1});
        // A control without a caption starts with an empty Text.
        Put(c, Prop::Text, std::string(spec.caption != nullptr ? spec.caption : ""));
        Put(c, Prop::Period, std::int64_t{0});
        Put(c, Prop::Position, std::int64_t{0});
        Put(c, Prop::FileName, std::string());
        Put(c, Prop::TextColour, spec.textColour);
        Put(c, Prop::Ticked, std::int64_t{0});
        // Peek uses map::at, so any property not set here or by Put throws std::out_of_range.
        Put(c, Prop::SelectedIndex, std::int64_t{-1});
    }
}

Value FakeWindow::GetProperty(Ctl control, Prop property) {
    // The read is logged before the value is fetched, so a read of a missing pair is still in the
    // log when Peek throws.
    log_.Add("get " + Describe(control, property));
    return Peek(control, property);
}

void FakeWindow::SetProperty(Ctl control, Prop property, const Value& value) {
    log_.Add("set " + Describe(control, property) + "=" + AsText(value));
    Put(control, property, value);
}

void FakeWindow::ShowMessage(const std::string& text, const std::string& title) {
    log_.Add("ShowMessage(" + text + "|" + title + ")");
    if (duringMessage) duringMessage();
    WaitReturned();  // the box's loop
}

void FakeWindow::ProcessPendingEvents() {
    log_.Add("ProcessPendingEvents");
    WaitReturned();
}

bool FakeWindow::ShowOpenDialog() {
    log_.Add("ShowOpenDialog");
    WaitReturned();
    // Goes through the logged SetProperty, so "set …FileName=" follows "ShowOpenDialog" in the
    // log.
    if (openDialogResult) SetProperty(Ctl::OpenDialog, Prop::FileName, openDialogFile);
    return openDialogResult;
}

void FakeWindow::PopupTrayMenu() {
    log_.Add("PopupTrayMenu");
    WaitReturned();
}

bool FakeWindow::ShowTrayBalloon(const std::string& title, const std::string& text) {
    log_.Add("ShowTrayBalloon(" + title + "|" + text + ")");
    return true;
}

bool FakeWindow::TrayIconShown() {
    log_.Add(std::string("TrayIconShown=") + (trayIconShown ? "1" : "0"));
    return trayIconShown;
}

void FakeWindow::Minimise() {
    log_.Add("Minimise");
}

void FakeWindow::Destroy() {
    // Only raises the flag that Destroyed reports; the stored values stay readable.
    log_.Add("Destroy");
    destroyed_ = true;
}

}  // namespace tavro::test
