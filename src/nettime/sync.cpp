// Setting the computer's clock from the web time page, with the progress and the outcome on the status label.
#include "core/codec.h"
#include "core/handlers.h"
#include "core/text.h"
#include "core/texts.h"
#include "nettime/time_page.h"
#include "settings/settings.h"

namespace tavro {
namespace {

void FailFetch(Context& ctx) {
    ctx.runtime.ShowMessage(texts::kSyncFetchFailedMessage, kMessageInformation, texts::kTitleNetTime);
    ctx.window.SetText(Ctl::标签时间, texts::kSyncFetchFailedCaption);
}

}  // namespace

void SyncNetworkTime(Context& ctx) {
    ctx.window.SetProperty(Ctl::标签时间, Prop::TextColour, kRed);
    ctx.window.SetText(Ctl::标签时间, texts::kSyncInProgress);
    // The fetch blocks the window: paint the progress caption first.
    ctx.runtime.ProcessPendingEvents();

    const std::string url =
        "http://" + SettingOrDefault(ctx, texts::kKeyTimeHost, texts::kDefaultTimeHost) + texts::kTimePagePath;
    const std::optional<std::string> body = ctx.system.HttpGet(url);
    // The page names the time of its arrival; the time the user then spends reading the box below is added back
    // before the clock is set.
    const std::int64_t arrivedMs = ctx.runtime.MonotonicMs();

    const std::optional<std::string> pageTime = body ? ParseTimePage(*body) : std::nullopt;
    if (!pageTime) {
        FailFetch(ctx);
        return;
    }
    const std::string timeText = GbkToUtf8(*pageTime);

    ctx.window.SetText(Ctl::标签时间, texts::kSyncNetworkTimeIs + timeText);
    ctx.runtime.ShowMessage(texts::kSyncBeijingTime + timeText, kMessageInformation, texts::kTitleSyncDone);

    // Green only once the clock has really been set; a page time that names no real moment never reaches it.
    bool clockSet = false;
    if (const std::optional<DateTime> pageMoment = ToDateTime(timeText)) {
        const std::int64_t elapsedMs = ctx.runtime.MonotonicMs() - arrivedMs;
        clockSet = ctx.runtime.SetSystemClock(AddMilliseconds(*pageMoment, elapsedMs));
    }
    if (clockSet) {
        ctx.window.SetProperty(Ctl::标签时间, Prop::TextColour, kGreen);
    } else {
        ctx.window.SetText(Ctl::标签时间, texts::kSyncSetClockFailed);
        ctx.runtime.ShowMessage(texts::kSyncSetClockFailed, kMessageInformation, texts::kTitleNetTime);
    }
}

}  // namespace tavro
