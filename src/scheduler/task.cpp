// The to-do task beside the power action: its run at the target minute and the two handlers that keep its row
// consistent while the user edits it.
#include "core/texts.h"
#include "scheduler/scheduler.h"

namespace tavro {
namespace {

enum TaskKind : std::int64_t { kKillProcess = 0, kRunProgram = 1, kDeleteFile = 2, kPlayMusic = 3 };

constexpr int kShowMinimised = 2;
constexpr int kPlayRepeating = -1;

}  // namespace

void RunScheduledTask(Context& ctx) {
    switch (ctx.window.GetSelectedIndex(Ctl::组合框1)) {
        case kKillProcess:
            ctx.system.KillProcessByName(ctx.window.GetText(Ctl::编辑框1));
            break;
        case kRunProgram:
            ctx.runtime.RunProgram(ctx.window.GetText(Ctl::编辑框1), false, kShowMinimised);
            break;
        case kDeleteFile:
            ctx.runtime.DeleteFile(ctx.window.GetText(Ctl::编辑框1));
            break;
        case kPlayMusic:
            ctx.runtime.PlayMusic(kPlayRepeating, ctx.window.GetText(Ctl::编辑框1));
            break;
        default:  // nothing selected
            break;
    }
}

void UpdateTaskPrompt(Context& ctx) {
    switch (ctx.window.GetSelectedIndex(Ctl::组合框1)) {
        case kKillProcess:
            // A process is named, not browsed for.
            ctx.window.SetVisible(Ctl::按钮1, false);
            ctx.window.SetText(Ctl::编辑框1, texts::kKillPrompt);
            break;
        case kRunProgram:
        case kDeleteFile:
        case kPlayMusic:
            ctx.window.SetVisible(Ctl::按钮1, true);
            ctx.window.SetText(Ctl::编辑框1, "");
            break;
        default:
            break;
    }
}

void BrowseTaskFile(Context& ctx) {
    if (!ctx.runtime.ShowOpenDialog(Ctl::通用对话框1)) return;  // cancelled: the box keeps its text
    ctx.window.SetText(Ctl::编辑框1, AsText(ctx.window.GetProperty(Ctl::通用对话框1, Prop::FileName)));
}

}  // namespace tavro
