// A window that holds a value for every (control, property), starting from the layout table, and logs every read
// ("get 编辑框年.Text"), every write ("set 时钟定时.Period=1000") and every operation of its own ("ShowMessage(...)"),
// controls by their designer names. Its boxes, dialog and menu wait as a platform's do: each reports its nested loop's
// return.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "core/ports.h"
#include "fakes/call_log.h"

namespace tavro::test {

class FakeWindow : public Window {
public:
    explicit FakeWindow(CallLog& log);

    // --- set by the test
    bool openDialogResult = false;
    std::string openDialogFile;           // written to OpenDialog.FileName when the dialog "chooses" a file
    std::function<void()> duringMessage;  // runs inside ShowMessage, as ticks do while a box is open
    bool trayIconShown = true;            // false: a desktop without a tray, or a taskbar that refused the icon

    Value GetProperty(Ctl control, Prop property) override;
    void SetProperty(Ctl control, Prop property, const Value& value) override;
    void ShowMessage(const std::string& text, const std::string& title) override;
    void ProcessPendingEvents() override;
    bool ShowOpenDialog() override;
    void PopupTrayMenu() override;
    bool ShowTrayBalloon(const std::string& title, const std::string& text) override;
    bool TrayIconShown() override;
    void Minimise() override;
    void Destroy() override;
    bool Destroyed() const override { return destroyed_; }

    // Test-side access, not logged.
    void Reset();  // back to the layout's starting values, not destroyed
    void Put(Ctl control, Prop property, const Value& value) { values_[{control, property}] = value; }
    void PutText(Ctl control, const std::string& text) { Put(control, Prop::Text, text); }
    void PutTicked(Ctl control, bool ticked) { Put(control, Prop::Ticked, std::int64_t{ticked ? 1 : 0}); }
    Value Peek(Ctl control, Prop property) const { return values_.at({control, property}); }
    std::string TextOf(Ctl control) const { return AsText(Peek(control, Prop::Text)); }
    std::int64_t NumberOf(Ctl control, Prop property) const { return AsInteger(Peek(control, property)); }

private:
    CallLog& log_;
    std::map<std::pair<Ctl, Prop>, Value> values_;
    bool destroyed_ = false;
};

// "编辑框年.Text", as the log writes it.
std::string Describe(Ctl control, Prop property);

}  // namespace tavro::test
