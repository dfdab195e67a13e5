// Setting the computer's clock from the web time page, with the progress and the outcome on the status label.
#include "core/codec.h"
#include "core/text.h"
#include "core/texts.h"
#include "nettime/nettime.h"
#include "nettime/time_page.h"

namespace tavro {
namespace {

void FailFetch(Context& ctx) {
    ctx.window.ShowMessage(texts::kSyncFetchFailedMessage, texts::kTitleNetTime);
    ctx.window.SetText(Ctl::ClockLine, texts::kSyncFetchFailedCaption);
}

}  // namespace

void SyncNetworkTime(Context& ctx) {
    ctx.window.SetProperty(Ctl::ClockLine, Prop::TextColour, kRed);
    ctx.window.SetText(Ctl::ClockLine, texts::kSyncInProgress);
    // The fetch blocks the window: paint the progress caption first.
    ctx.window.ProcessPendingEvents();

    const std::string url =
        "http://" + ctx.settings.ValueOr(texts::kKeyTimeHost, ctx.hosts.timePage) + texts::kTimePagePath;
    const std::optional<HttpResponse> page = ctx.network.FetchPage(url);

    const std::optional<std::string> pageTime = page ? ParseTimePage(page->body) : std::nullopt;
    if (!pageTime) {
        FailFetch(ctx);
        return;
    }
    const std::string timeText = GbkToUtf8(*pageTime);

    ctx.window.SetText(Ctl::ClockLine, texts::kSyncNetworkTimeIs + timeText);
    ctx.window.ShowMessage(texts::kSyncBeijingTime + timeText, texts::kTitleSyncDone);

    // Green only once the clock has really been set; a page time that names no real moment never reaches it.
    bool clockSet = false;
    if (const std::optional<DateTime> pageMoment = ToDateTime(timeText)) {
        // The page names the moment its bytes arrived. Everything since (the window's thread held up before it got
        // the page, the user reading the box above) is added, so the clock is set to the time it is now.
        const std::int64_t elapsedMs = ctx.clock.MonotonicMs() - page->arrivedMs;
        clockSet = ctx.clock.Set(AddMilliseconds(*pageMoment, elapsedMs));
    }
    if (clockSet) {
        ctx.window.SetProperty(Ctl::ClockLine, Prop::TextColour, kGreen);
    } else {
        ctx.window.SetText(Ctl::ClockLine, texts::kSyncSetClockFailed);
        ctx.window.ShowMessage(texts::kSyncSetClockFailed, texts::kTitleNetTime);
    }
}

}  // namespace tavro
