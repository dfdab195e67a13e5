// A window that holds a value for every (control, property), starting from the layout table, and logs every read
// ("get 编辑框年.Text") and write ("set 时钟定时.Period=1000"), controls by their designer names.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "core/ports.h"
#include "fakes/call_log.h"

namespace tavro::test {

class FakeWindow : public Window {
public:
    explicit FakeWindow(CallLog& log);

    Value GetProperty(Ctl control, Prop property) override;
    void SetProperty(Ctl control, Prop property, const Value& value) override;

    // Test-side access, not logged.
    void Reset();  // back to the layout's starting values
    void Put(Ctl control, Prop property, const Value& value) { values_[{control, property}] = value; }
    void PutText(Ctl control, const std::string& text) { Put(control, Prop::Text, text); }
    void PutTicked(Ctl control, bool ticked) { Put(control, Prop::Ticked, std::int64_t{ticked ? 1 : 0}); }
    Value Peek(Ctl control, Prop property) const { return values_.at({control, property}); }
    std::string TextOf(Ctl control) const { return AsText(Peek(control, Prop::Text)); }
    std::int64_t NumberOf(Ctl control, Prop property) const { return AsInteger(Peek(control, property)); }

private:
    CallLog& log_;
    std::map<std::pair<Ctl, Prop>, Value> values_;
};

// "编辑框年.Text", as the log writes it.
std::string Describe(Ctl control, Prop property);

}  // namespace tavro::test
