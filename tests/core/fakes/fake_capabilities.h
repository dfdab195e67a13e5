// What a window is handed when the program starts: the computer's capabilities, every fake logging to one log.
#pragma once

#include "core/ports.h"
#include "fakes/call_log.h"
#include "fakes/fake_computer.h"
#include "fakes/fake_settings.h"

namespace tavro::test {

struct FakeCapabilities {
    CallLog log;
    FakeSettings settings{log};
    FakeClock clock{log};
    FakePower power{log};
    FakePrograms programs{log};
    FakeNetwork network{log};
    FakeFacts facts{log};
    FakeAutostart autostart{log};
    Capabilities capabilities{clock, settings, power, programs, network, facts, autostart, kPublicHosts};
};

}  // namespace tavro::test
