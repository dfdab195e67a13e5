// Everything a handler test needs: the fakes on one shared log, fresh program state, and the context that ties them
// together.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/lifecycle.h"
#include "app/save_restore.h"
#include "fakes/fake_capabilities.h"
#include "fakes/fake_window.h"
#include "nettime/nettime.h"
#include "scheduler/scheduler.h"
#include "ui/clock.h"
#include "ui/facts.h"

namespace tavro::test {

struct Harness : FakeCapabilities {
    FakeWindow window{log};
    ScheduleState state;
    Context ctx{capabilities, window, state};

    // A new start of the program over the same program directory: the window back to its layout, the state empty,
    // the log cleared. The settings file stays.
    void Restart() {
        window.Reset();
        state = ScheduleState{};
        log.Clear();
    }

    // A settings key written through the real INI writer, as a hand edit or an earlier Save would leave it.
    void Store(const std::string& key, const std::string& value) {
        ASSERT_TRUE(settings.File().Write({{key, value}})) << key;
    }
    // A settings key as the file holds it, read without a log entry.
    std::string Stored(const std::string& key) { return settings.File().Read(key); }
};

}  // namespace tavro::test
