// The window table: every control once, each inside its parent, and the settings that behaviour depends on.
#include "core/layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "control_names.h"

namespace tavro {
namespace {

using ::testing::ElementsAre;

bool IsContainer(Ctl c) {
    return c == Ctl::MainWindow || SpecOf(c).kind == Kind::GroupBox || SpecOf(c).kind == Kind::Menu;
}

TEST(Layout, EveryControlOnceParentsFirst) {
    std::set<Ctl> seen;
    for (const ControlSpec& s : Layout()) {
        SCOPED_TRACE(ControlName(s.name));
        EXPECT_NE(s.name, Ctl::MainWindow);
        EXPECT_TRUE(seen.insert(s.name).second) << "listed twice";
        EXPECT_TRUE(IsContainer(s.parent));
        EXPECT_TRUE(s.parent == Ctl::MainWindow || seen.count(s.parent) == 1) << "parent comes later";
        EXPECT_EQ(&SpecOf(s.name), &s);
        EXPECT_NE(s.caption, nullptr);
    }
    EXPECT_EQ(seen.size(), kControlCount - 1);  // all but the window itself
    EXPECT_EQ(SpecOf(Ctl::MainWindow).kind, Kind::Window);
}

// A mistyped coordinate shows as a control sticking out of its group box or off the status strip.
TEST(Layout, ControlsLieInsideTheirParent) {
    const WindowSpec& w = MainWindowSpec();
    for (const ControlSpec& s : Layout()) {
        if (!HasPlace(s.kind)) continue;
        SCOPED_TRACE(ControlName(s.name));
        EXPECT_GT(s.width, 0);
        EXPECT_GT(s.height, 0);
        const int parentWidth = s.parent == Ctl::MainWindow ? w.width : SpecOf(s.parent).width;
        const int parentHeight = s.parent == Ctl::MainWindow ? w.height : SpecOf(s.parent).height;
        EXPECT_GE(s.left, 0);
        EXPECT_GE(s.top, 0);
        EXPECT_LE(s.left + s.width, parentWidth);
        EXPECT_LE(s.top + s.height, parentHeight);
    }
}

std::set<Ctl> WithFlag(unsigned flag) {
    std::set<Ctl> out;
    for (const ControlSpec& s : Layout()) {
        if (s.flags & flag) out.insert(s.name);
    }
    return out;
}

TEST(Layout, DisabledHandCursorAndGroupStart) {
    EXPECT_EQ(WithFlag(kDisabled), (std::set<Ctl>{Ctl::ReminderAmount, Ctl::ReminderUnit, Ctl::ReminderMode}));
    EXPECT_EQ(WithFlag(kHandCursor), (std::set<Ctl>{Ctl::AdvancedLink, Ctl::BrowseButton, Ctl::PromoLabel}));
    EXPECT_EQ(WithFlag(kGroupStart), (std::set<Ctl>{Ctl::PowerOff}));
    for (const ControlSpec& s : Layout()) {
        const bool focusable = s.kind == Kind::Edit || s.kind == Kind::Button || s.kind == Kind::RadioButton ||
                               s.kind == Kind::CheckBox || s.kind == Kind::ComboBox || s.kind == Kind::ProgressBar;
        EXPECT_EQ((s.flags & kTabStop) != 0, focusable) << ControlName(s.name);
    }
}

TEST(Layout, TargetBoxesTakeDigitsUpToTheirWidth) {
    struct Row {
        Ctl box;
        int maxLength;
    };
    for (const Row& r : {Row{Ctl::TargetYear, 4}, Row{Ctl::TargetMonth, 2}, Row{Ctl::TargetDay, 2},
                         Row{Ctl::TargetHour, 2}, Row{Ctl::TargetMinute, 2}}) {
        const ControlSpec& s = SpecOf(r.box);
        SCOPED_TRACE(ControlName(r.box));
        EXPECT_EQ(s.kind, Kind::Edit);
        EXPECT_EQ(s.maxLength, r.maxLength);
        EXPECT_EQ(s.flags & (kDigitsOnly | kNoBorder), kDigitsOnly | kNoBorder);
        EXPECT_EQ(s.textColour, Rgb(255, 255, 255));
        EXPECT_EQ(s.backColour, Rgb(0, 128, 0));
    }
    EXPECT_EQ(SpecOf(Ctl::TaskPath).maxLength, 0);
    EXPECT_EQ(SpecOf(Ctl::TaskPath).flags & kDigitsOnly, 0u);
    EXPECT_EQ(SpecOf(Ctl::ReminderAmount).maxLength, 2);
}

// The task handlers go by the item index, so the order of the items is behaviour.
TEST(Layout, ComboItemsAndCaptions) {
    EXPECT_THAT(SpecOf(Ctl::TaskKind).items, ElementsAre(std::string("查杀进程"), std::string("运行程序"),
                                                         std::string("删除文件"), std::string("播放音乐")));
    EXPECT_STREQ(SpecOf(Ctl::TaskKind).caption, "选择方式");
    EXPECT_THAT(SpecOf(Ctl::ReminderUnit).items,
                ElementsAre(std::string("秒"), std::string("分钟"), std::string("小时")));
    EXPECT_THAT(SpecOf(Ctl::ReminderMode).items,
                ElementsAre(std::string("准时"), std::string("提前"), std::string("延时")));
    for (Ctl c : {Ctl::ShowItem, Ctl::ExitItem}) EXPECT_EQ(SpecOf(c).parent, Ctl::FileMenu);
    EXPECT_STREQ(SpecOf(Ctl::ShowItem).caption, "选项");
    EXPECT_STREQ(SpecOf(Ctl::ExitItem).caption, "退出");
    // The promotional caption names no web address.
    const std::string promo = SpecOf(Ctl::PromoLabel).caption;
    EXPECT_EQ(promo.find("www"), std::string::npos);
    EXPECT_EQ(promo.find("http"), std::string::npos);
}

TEST(Layout, WindowUnitsAndIcons) {
    const WindowSpec& w = MainWindowSpec();
    EXPECT_STREQ(w.title, "蓝杉定时器V1.0.1");
    EXPECT_EQ(w.icon, Icon::A);
    EXPECT_STREQ(Units().dialogFilter, "可执行文件|*.exe|Mp3文件|*.mp3|");
    EXPECT_STREQ(Units().dialogInitialDir, "D:\\");
    EXPECT_STREQ(Units().trayTip, "蓝杉定时器V1.0.1");
    EXPECT_EQ(Units().trayIcon, Icon::B);
    EXPECT_EQ(SpecOf(Ctl::TimeIcon).icon, Icon::B);
    EXPECT_EQ(SpecOf(Ctl::ActionIcon).icon, Icon::C);
    EXPECT_EQ(SpecOf(Ctl::TaskIcon).icon, Icon::D);
    const FontSpec& f = SpecOf(Ctl::AdvancedLink).font;
    EXPECT_STREQ(f.face, "宋体");
    EXPECT_EQ(f.height, -12);
    EXPECT_TRUE(f.underline);
    EXPECT_EQ(SpecOf(Ctl::ClockLine).textColour, Rgb(0, 128, 0));
}

// Every pair of controls whose rectangles overlap, with the one that lies above. Two see-through controls show
// through each other in either order; every other overlap is listed, so that a new one, or an old one that the
// stacking rule would now order otherwise, shows here first. (The boxes' first digits were once hidden under the
// labels beside them: 年 reaches 8 pixels into the month box, 日 2 into the hour box.)
TEST(Layout, EveryOverlapIsOneTheStackingRuleHandles) {
    std::vector<std::string> ordered;
    for (const Overlap& o : Overlaps()) {
        const Ctl above = DrawnAbove(o.first, o.second);
        EXPECT_EQ(DrawnAbove(o.second, o.first), above) << "the rule does not depend on the order asked";
        const std::string pair = std::string(ControlName(o.first)) + " " + ControlName(o.second);
        if (above == Ctl::Count) {
            EXPECT_EQ(PaintOf(SpecOf(o.first).kind), Paint::SeeThrough) << pair;
            EXPECT_EQ(PaintOf(SpecOf(o.second).kind), Paint::SeeThrough) << pair;
            continue;
        }
        ordered.push_back(pair + " -> " + ControlName(above));
    }
    EXPECT_THAT(ordered,
                ElementsAre(
                    // Labels lying partly on a frame's line or on the status strip.
                    "分组框2 标签25 -> 标签25", "分组框3 透明标签1 -> 透明标签1",
                    // A label's rectangle reaching into an edit box: the whole box shows.
                    "标签1 编辑框月 -> 编辑框月", "标签3 编辑框时 -> 编辑框时",
                    // The browse button at the right end of the path box.
                    "编辑框1 按钮1 -> 按钮1",
                    // The empty label under the computer's facts, and the CPU label's last pixel.
                    "标签6 渐变进度条1 -> 渐变进度条1", "标签22 渐变进度条1 -> 渐变进度条1", "状态条1 标签7 -> 标签7",
                    "状态条1 标签时间 -> 标签时间", "状态条1 透明标签1 -> 透明标签1"));
}

// The stacking: each placed control once; every overlap with its upper control above; and the dialog keys, which
// follow it, reach the controls that take the focus in the table's order, but for ">>", just before its box.
TEST(Layout, StackingPutsEachOverlapsUpperControlAboveAndKeepsTheDialogKeysOrder) {
    const std::vector<Ctl> order = StackingOrder();
    const auto at = [&order](Ctl c) { return std::find(order.begin(), order.end(), c) - order.begin(); };
    std::vector<Ctl> placed, tabStops;
    for (const ControlSpec& row : Layout()) {
        if (!HasPlace(row.kind)) continue;
        placed.push_back(row.name);
        if (row.flags & kTabStop) tabStops.push_back(row.name);
    }
    EXPECT_THAT(order, ::testing::UnorderedElementsAreArray(placed));
    for (const Overlap& o : Overlaps()) {
        const Ctl above = DrawnAbove(o.first, o.second);
        if (above == Ctl::Count) continue;
        const Ctl below = above == o.first ? o.second : o.first;
        EXPECT_LT(at(above), at(below)) << ControlName(above) << " lies beneath " << ControlName(below);
    }
    std::vector<Ctl> keys;
    for (Ctl c : order)
        if (SpecOf(c).flags & kTabStop) keys.push_back(c);
    std::vector<Ctl> expected = tabStops;
    expected.erase(std::find(expected.begin(), expected.end(), Ctl::BrowseButton));
    expected.insert(std::find(expected.begin(), expected.end(), Ctl::TaskPath), Ctl::BrowseButton);
    EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace tavro
