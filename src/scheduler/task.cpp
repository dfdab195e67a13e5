// The to-do task beside the power action: its run at the target minute and the two handlers that keep its row
// consistent while the user edits it.
#include "core/texts.h"
#include "scheduler/scheduler.h"

namespace tavro {
namespace {

enum TaskKind : std::int64_t { kKillProcess = 0, kRunProgram = 1, kDeleteFile = 2, kPlayMusic = 3 };

}  // namespace

void RunScheduledTask(Context& ctx) {
    switch (ctx.window.GetSelectedIndex(Ctl::TaskKind)) {
        case kKillProcess:
            ctx.programs.EndProcesses(ctx.window.GetText(Ctl::TaskPath));
            break;
        case kRunProgram:
            ctx.programs.Run(ctx.window.GetText(Ctl::TaskPath));
            break;
        case kDeleteFile:
            ctx.programs.RemoveFile(ctx.window.GetText(Ctl::TaskPath));
            break;
        case kPlayMusic:
            ctx.programs.PlayMusic(ctx.window.GetText(Ctl::TaskPath));
            break;
        default:  // nothing selected
            break;
    }
}

void UpdateTaskPrompt(Context& ctx) {
    switch (ctx.window.GetSelectedIndex(Ctl::TaskKind)) {
        case kKillProcess:
            // A process is named, not browsed for.
            ctx.window.SetVisible(Ctl::BrowseButton, false);
            ctx.window.SetText(Ctl::TaskPath, texts::kKillPrompt);
            break;
        case kRunProgram:
        case kDeleteFile:
        case kPlayMusic:
            ctx.window.SetVisible(Ctl::BrowseButton, true);
            ctx.window.SetText(Ctl::TaskPath, "");
            break;
        default:
            break;
    }
}

void BrowseTaskFile(Context& ctx) {
    if (!ctx.window.ShowOpenDialog()) return;  // cancelled: the box keeps its text
    ctx.window.SetText(Ctl::TaskPath, AsText(ctx.window.GetProperty(Ctl::OpenDialog, Prop::FileName)));
}

}  // namespace tavro
