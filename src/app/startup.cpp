// The main window's created event.
#include "app/lifecycle.h"
#include "settings/settings.h"
#include "ui/clock.h"

namespace tavro {

void InitMainWindow(Context& ctx) {
    FillComputerInfo(ctx);
    // A write killed half-way in an earlier run left its temporary file beside the settings; the settings themselves
    // are whole either way.
    ctx.runtime.RemoveInterruptedWrites(SettingsFilePath(ctx));
    RestoreSettings(ctx);
}

}  // namespace tavro
