// The power action by the radio buttons, and the to-do task row.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control_names.h"
#include "fakes/harness.h"

namespace tavro::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The buttons are read in the order PowerOff, Restart, LogOff, Standby, DisplayOff, MonitorOff,
// and reading stops at the first ticked one. So the count of get calls is its position, and six
// when none is ticked; Standby with MonitorOff gives code 4 after four reads.
TEST(PowerAction, FirstTickedButtonWinsAndLaterOnesAreNotRead) {
    struct Row {
        std::vector<Ctl> ticked;
        std::vector<std::string> calls;
        int buttonsRead;
    };
    const Row rows[] = {
        {{}, {}, 6},
        {{Ctl::PowerOff}, {"ShutdownSystem(1)"}, 1},
        {{Ctl::Restart}, {"ShutdownSystem(2)"}, 2},
        {{Ctl::LogOff}, {"ShutdownSystem(3)"}, 3},
        {{Ctl::Standby}, {"ShutdownSystem(4)"}, 4},
        {{Ctl::DisplayOff}, {"DisplayOff"}, 5},
        {{Ctl::MonitorOff}, {"DisplayOff"}, 6},  // the monitor and the display are one
        {{Ctl::Restart, Ctl::PowerOff}, {"ShutdownSystem(1)"}, 1},
        {{Ctl::Standby, Ctl::MonitorOff}, {"ShutdownSystem(4)"}, 4},
        {{Ctl::DisplayOff, Ctl::MonitorOff}, {"DisplayOff"}, 5},
    };
    for (const Row& r : rows) {
        Harness h;
        std::string name;
        // ControlName joins the ticked controls only to label the trace.
        for (Ctl c : r.ticked) {
            h.window.PutTicked(c, true);
            name += ControlName(c);
        }
        SCOPED_TRACE(name.empty() ? "none" : name);

        RunPowerAction(h.ctx);

        // The shutdown codes 1 to 4 follow the first four button positions; the display and
        // monitor buttons both end in the same DisplayOff call.
        EXPECT_THAT(h.log.Only({"ShutdownSystem", "DisplayOff"}), ElementsAreArray(r.calls));
        EXPECT_EQ(h.log.Count("get "), r.buttonsRead);
    }
}

// Index 0 ends processes, 1 runs a program, 2 deletes a file and 3 plays music; -1 and 4 run
// nothing. The box text is passed as typed, the prompt text and an empty string included.
TEST(ScheduledTask, SelectedIndexPicksTheJob) {
    struct Row {
        std::int64_t index;
        std::string text;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {-1, "C:\\tools\\a.exe", {}},
        {0, "[输入定时结束的进程名]", {"EndProcesses([输入定时结束的进程名])"}},
        {0, "", {"EndProcesses()"}},
        {1, "C:\\tools\\a.exe -x", {"RunProgram(C:\\tools\\a.exe -x)"}},
        {2, "D:\\old.log", {"DeleteFile(D:\\old.log)"}},
        {3, "D:\\music\\晚安.mp3", {"PlayMusic(D:\\music\\晚安.mp3)"}},
        {4, "C:\\tools\\a.exe", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        Harness h;
        h.window.Put(Ctl::TaskKind, Prop::SelectedIndex, r.index);
        h.window.PutText(Ctl::TaskPath, r.text);

        RunScheduledTask(h.ctx);

        EXPECT_THAT(h.log.Only({"EndProcesses", "RunProgram", "DeleteFile", "PlayMusic"}), ElementsAreArray(r.calls));
    }
}

// Index 0 hides the browse button and puts the process-name prompt in the box; 1 to 3 show the
// button and empty the box; -1 and 7 leave both as they were, the button hidden and the restored
// text kept.
TEST(ScheduledTask, ChoosingAKindResetsThePrompt) {
    struct Row {
        std::int64_t index;
        std::int64_t buttonVisible;
        std::string text;
    };
    const std::string restored = "D:\\backup\\run.bat";
    const Row rows[] = {
        {0, 0, "[输入定时结束的进程名]"}, {1, 1, ""}, {2, 1, ""}, {3, 1, ""}, {-1, 0, restored}, {7, 0, restored},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        Harness h;
        h.window.Put(Ctl::BrowseButton, Prop::Visible, std::int64_t{0});  // hidden by an earlier choice of 查杀进程
        h.window.PutText(Ctl::TaskPath, restored);
        h.window.Put(Ctl::TaskKind, Prop::SelectedIndex, r.index);

        UpdateTaskPrompt(h.ctx);

        EXPECT_EQ(h.window.NumberOf(Ctl::BrowseButton, Prop::Visible), r.buttonVisible);
        EXPECT_EQ(h.window.TextOf(Ctl::TaskPath), r.text);
    }
}

// A cancelled dialog leaves the box unchanged, and only a confirmed one writes the chosen path;
// the dialog is opened on each call.
TEST(ScheduledTask, BrowsePutsTheChosenFileInTheBox) {
    Harness h;
    h.window.PutText(Ctl::TaskPath, "before");
    h.window.openDialogResult = false;
    BrowseTaskFile(h.ctx);
    EXPECT_EQ(h.window.TextOf(Ctl::TaskPath), "before");

    h.window.openDialogResult = true;
    h.window.openDialogFile = "D:\\音乐\\song.mp3";
    BrowseTaskFile(h.ctx);
    EXPECT_EQ(h.window.TextOf(Ctl::TaskPath), "D:\\音乐\\song.mp3");
    EXPECT_EQ(h.log.Count("ShowOpenDialog"), 2);
}

}  // namespace
}  // namespace tavro::test
