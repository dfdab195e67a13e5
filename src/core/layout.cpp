/*
 * Holds the main window's design as a table of control rows and derives from it what the platforms
 * need: each control's place in window coordinates, the pairs of rows that overlap, the order in
 * which to stack them so that opaque controls cover see-through ones, and the free part of a value
 * label's box where its text can go. BuildLayout fills the table once through small row builders,
 * which fix the flags and colours of each kind. Layout caches the table, and SpecOf indexes it by
 * name and adds a row for the window itself.
 */
#include "core/layout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace tavro {
namespace {

constexpr Ctl kWin = Ctl::MainWindow;
constexpr Ctl kTask = Ctl::TaskGroup;
constexpr Ctl kOptions = Ctl::OptionsGroup;
constexpr Ctl kInfo = Ctl::InfoGroup;

// Left and top are offsets inside the parent; RectOf turns them into window coordinates.
struct Box {
    int left, top, width, height;
};

// A control's name in the code and the designer's name for it.
struct Named {
    Ctl name;
    const char* designer;
};

// Every row starts here, with no background colour, max length 0, no items, no icon and the
// default font; the builders below override single fields afterwards.
ControlSpec Base(Named name, Kind kind, Ctl parent, Box b, const char* caption, Colour text, unsigned flags) {
    return ControlSpec{name.name, name.designer, kind,      parent, b.left, b.top, b.width,    b.height,
                       caption,   text,          kNoColour, flags,  0,      {},    Icon::None, FontSpec{}};
}

ControlSpec Group(Named name, Box b, const char* caption, Colour colour) {
    // Groups are always children of the window, so RectOf never needs more than one parent's
    // offset for their children.
    return Base(name, Kind::GroupBox, kWin, b, caption, colour, 0);
}

ControlSpec Label(Named name, Ctl parent, Box b, const char* caption, Colour colour, unsigned flags = 0) {
    return Base(name, Kind::Label, parent, b, caption, colour, flags);
}

// A label that the program fills while it runs, in green like the captions beside it.
ControlSpec Value(Named name, Ctl parent, Box b) {
    // The kValue flag makes Shows count such a label even though its caption is empty.
    return Base(name, Kind::Label, parent, b, "", kGreen, kValue);
}

ControlSpec Picture(Named name, Box b, Icon icon) {
    ControlSpec s = Base(name, Kind::PictureBox, kTask, b, "", kNoColour, 0);
    s.icon = icon;
    return s;
}

// The five target boxes: digits only, white on green, no border.
ControlSpec TimeEdit(Named name, Box b, int maxLength) {
    // Every target box is a child of the task group and a tab stop with no border.
    ControlSpec s = Base(name, Kind::Edit, kTask, b, "", kWhite, kDigitsOnly | kNoBorder | kTabStop);
    s.backColour = kGreen;
    s.maxLength = maxLength;
    return s;
}

ControlSpec Button(Named name, Box b, const char* caption, unsigned extra = 0) {
    return Base(name, Kind::Button, kTask, b, caption, kNoColour, kTabStop | extra);
}

ControlSpec Radio(Named name, Box b, const char* caption, unsigned extra = 0) {
    return Base(name, Kind::RadioButton, kTask, b, caption, kBlue, kTabStop | extra);
}

ControlSpec Check(Named name, Box b, const char* caption, Colour colour) {
    return Base(name, Kind::CheckBox, kOptions, b, caption, colour, kTabStop);
}

ControlSpec Combo(Named name, Ctl parent, Box b, const char* caption, std::vector<const char*> items,
                  unsigned extra = 0) {
    ControlSpec s = Base(name, Kind::ComboBox, parent, b, caption, kNoColour, kTabStop | extra);
    s.items = std::move(items);
    return s;
}

// Timers, the dialog, the tray icon and the menu have no place on the screen.
ControlSpec Unit(Named name, Kind kind, Ctl parent = kWin, const char* caption = "") {
    // Its zero box has no meaning, since HasPlace leaves out all of these kinds.
    return Base(name, kind, parent, Box{0, 0, 0, 0}, caption, kNoColour, 0);
}

std::vector<ControlSpec> BuildLayout() {
    ControlSpec advanced =
        Label({Ctl::AdvancedLink, "标签24"}, kOptions, {159, 13, 40, 27}, "高级(A)", kGrey, kHandCursor);
    advanced.font = FontSpec{"宋体", -12, true};

    ControlSpec taskPath = Base({Ctl::TaskPath, "编辑框1"}, Kind::Edit, kTask, {111, 71, 216, 20}, "", kRed, kTabStop);
    taskPath.backColour = kWhite;

    // Disabled by default, with a silver background and room for two digits.
    ControlSpec reminderAmount = Base({Ctl::ReminderAmount, "编辑框2"}, Kind::Edit, kOptions, {41, 112, 40, 19}, "",
                                      kBlack, kDisabled | kTabStop);
    reminderAmount.backColour = kSilver;
    reminderAmount.maxLength = 2;

    ControlSpec cpuBar =
        Base({Ctl::CpuLoadBar, "渐变进度条1"}, Kind::ProgressBar, kInfo, {71, 121, 144, 12}, "", kNoColour, kTabStop);

    // Row order matters: DrawnAbove puts the later of two rows above when both paint alike, and
    // StackingOrder keeps this order inside each of its passes.
    return {
        Group({Ctl::TaskGroup, "分组框1"}, {8, 4, 440, 100}, "[定时任务]", kBlack),
        Group({Ctl::OptionsGroup, "分组框2"}, {8, 120, 208, 144}, "[选项设置]", kBlue),
        Group({Ctl::InfoGroup, "分组框3"}, {224, 122, 223, 142}, "[计算机信息:]", kBlue),

        Picture({Ctl::TimeIcon, "图片框1"}, {2, 19, 24, 16}, Icon::B),
        Label({Ctl::TimeCaption, "标签8"}, kTask, {29, 16, 76, 24}, "操作任务时间:", kBlack),
        TimeEdit({Ctl::TargetYear, "编辑框年"}, {113, 19, 34, 17}, 4),
        Label({Ctl::YearUnit, "标签1"}, kTask, {154, 19, 23, 24}, "年", kGreen),
        TimeEdit({Ctl::TargetMonth, "编辑框月"}, {169, 18, 24, 17}, 2),
        Label({Ctl::MonthUnit, "标签2"}, kTask, {196, 18, 16, 24}, "月", kGreen),
        TimeEdit({Ctl::TargetDay, "编辑框日"}, {213, 18, 24, 17}, 2),
        Label({Ctl::DayUnit, "标签3"}, kTask, {239, 23, 16, 16}, "日", kGreen),
        TimeEdit({Ctl::TargetHour, "编辑框时"}, {253, 18, 24, 17}, 2),
        Label({Ctl::HourUnit, "标签4"}, kTask, {283, 24, 16, 14}, "时", kGreen),
        TimeEdit({Ctl::TargetMinute, "编辑框分"}, {299, 18, 24, 17}, 2),
        Label({Ctl::MinuteUnit, "标签5"}, kTask, {329, 23, 16, 16}, "分", kGreen),
        Button({Ctl::NowButton, "按钮3"}, {350, 14, 41, 30}, "默认"),
        Button({Ctl::SaveButton, "按钮保存"}, {392, 14, 40, 30}, "保存"),
        Picture({Ctl::ActionIcon, "图片框2"}, {6, 44, 16, 16}, Icon::C),
        Label({Ctl::ActionCaption, "标签9"}, kTask, {27, 46, 80, 16}, "到时任务选择:", kBlack),
        Radio({Ctl::PowerOff, "单选框关机"}, {107, 48, 48, 16}, "关机", kGroupStart),
        Radio({Ctl::Restart, "单选框重启"}, {148, 48, 50, 16}, "重启"),
        Radio({Ctl::LogOff, "单选框注销"}, {188, 48, 48, 16}, "注销"),
        Radio({Ctl::Standby, "单选框待机"}, {232, 48, 47, 16}, "待机"),
        Radio({Ctl::DisplayOff, "单选框显示"}, {273, 48, 80, 16}, "关闭显示器"),
        Radio({Ctl::MonitorOff, "单选框监视"}, {351, 48, 84, 16}, "关闭监视器"),
        Picture({Ctl::TaskIcon, "图片框3"}, {5, 66, 18, 23}, Icon::D),
        Label({Ctl::TaskCaption, "标签10"}, kTask, {29, 68, 76, 24}, "扩展应用程序:", kBlack),
        taskPath,
        Button({Ctl::BrowseButton, "按钮1"}, {301, 71, 25, 19}, ">>", kHandCursor),
        Combo({Ctl::TaskKind, "组合框1"}, kTask, {336, 71, 96, 20}, "选择方式",
              {"查杀进程", "运行程序", "删除文件", "播放音乐"}),

        advanced,
        Check({Ctl::StartWithSession, "选择框4"}, {6, 17, 122, 24}, "是否开机自动运行", kBlack),
        Check({Ctl::SyncTime, "选择框8"}, {6, 44, 168, 16}, "是否网络同步时间", kBlack),
        Check({Ctl::MinimiseToTray, "选择框5"}, {6, 62, 130, 24}, "最小化到托盘", kBlack),
        Check({Ctl::Reminder, "选择框7"}, {6, 87, 194, 16}, "是否到指定时间提示信息参数↓", kRed),
        Label({Ctl::ReminderCaption, "标签23"}, kOptions, {5, 113, 35, 18}, "定义：", kGrey),
        reminderAmount,
        Combo({Ctl::ReminderUnit, "组合框2"}, kOptions, {85, 112, 59, 20}, "类型↓", {"秒", "分钟", "小时"}, kDisabled),
        Combo({Ctl::ReminderMode, "组合框3"}, kOptions, {147, 112, 56, 20}, "方式↓", {"准时", "提前", "延时"},
              kDisabled),

        Label({Ctl::InfoBackdrop, "标签6"}, kInfo, {8, 22, 200, 104}, "", kBlack),
        Label({Ctl::ComputerNameCaption, "标签11"}, kInfo, {8, 22, 64, 16}, "计算机名:", kGreen),
        Value({Ctl::ComputerName, "标签13"}, kInfo, {78, 19, 128, 24}),
        Value({Ctl::ProcessorName, "标签14"}, kInfo, {58, 35, 163, 28}),
        Label({Ctl::ProcessorCaption, "标签12"}, kInfo, {8, 42, 56, 16}, "处理器名:", kGreen),
        Label({Ctl::MemoryCaption, "标签15"}, kInfo, {8, 57, 56, 24}, "内存大小:", kGreen),
        Value({Ctl::MemorySize, "标签16"}, kInfo, {64, 57, 152, 24}),
        Label({Ctl::IpCaption, "标签18"}, kInfo, {9, 76, 48, 24}, "IP地址:", kGreen),
        Label({Ctl::IpBackdrop, "标签17"}, kInfo, {8, 80, 56, 24}, "", kBlack),
        Value({Ctl::IpAddress, "标签19"}, kInfo, {59, 83, 136, 10}),
        Label({Ctl::LatencyCaption, "标签20"}, kInfo, {8, 97, 64, 24}, "网络延迟：", kGreen),
        Value({Ctl::Latency, "标签21"}, kInfo, {68, 97, 52, 24}),
        Label({Ctl::CpuLoadCaption, "标签22"}, kInfo, {8, 120, 64, 16}, "CPU使用率：", kGreen),
        cpuBar,

        Label({Ctl::SpareLabel, "标签25"}, kWin, {103, 105, 105, 16}, "", kBlack),
        Base({Ctl::StatusBar, "状态条1"}, Kind::StatusBar, kWin, {0, 265, 453, 20}, "", kNoColour, 0),
        Label({Ctl::ClockCaption, "标签7"}, kWin, {8, 264, 56, 24}, "当前时间:", kGreen),
        Value({Ctl::ClockLine, "标签时间"}, kWin, {72, 264, 200, 24}),
        Base({Ctl::PromoLabel, "透明标签1"}, Kind::TransparentLabel, kWin, {307, 263, 137, 24}, "蓝杉定时器 · 定时关机",
             kRed, kHandCursor),

        Unit({Ctl::ScheduleTimer, "时钟定时"}, Kind::Timer),
        Unit({Ctl::ReminderTimer, "时钟提示"}, Kind::Timer),
        Unit({Ctl::ClockTimer, "时钟当前时间"}, Kind::Timer),
        Unit({Ctl::OpenDialog, "通用对话框1"}, Kind::OpenDialog),
        Unit({Ctl::TrayIcon, "托盘图标1"}, Kind::TrayIcon),
        Unit({Ctl::FileMenu, "菜单文件"}, Kind::Menu, kWin, "文件"),
        Unit({Ctl::ShowItem, "菜单选项"}, Kind::MenuItem, Ctl::FileMenu, "选项"),
        Unit({Ctl::ExitItem, "菜单退出"}, Kind::MenuItem, Ctl::FileMenu, "退出"),
    };
}

Rect RectOf(const ControlSpec& s) {
    int left = s.left, top = s.top;
    // Only one level of nesting is added. ComputerName at {78, 19} inside InfoGroup at {224, 122}
    // gives the rectangle 302, 141 to 430, 165.
    if (s.parent != kWin) {
        const ControlSpec& frame = SpecOf(s.parent);
        left += frame.left;
        top += frame.top;
    }
    return Rect{left, top, left + s.width, top + s.height};
}

// The row for the window itself, so that SpecOf answers for every name.
ControlSpec WindowRow() {
    const WindowSpec& w = MainWindowSpec();
    // The window's row takes its place, title and icon from MainWindowSpec, so that the two never
    // differ.
    ControlSpec s = Base({Ctl::MainWindow, "主窗口"}, Kind::Window, kWin, {w.left, w.top, w.width, w.height}, w.title,
                         kNoColour, 0);
    s.icon = w.icon;
    return s;
}

}  // namespace

const WindowSpec& MainWindowSpec() {
    static const WindowSpec spec{"蓝杉定时器V1.0.1", 50, 50, 459, 330, Icon::A};
    return spec;
}

const UnitSpec& Units() {
    static const UnitSpec units{"可执行文件|*.exe|Mp3文件|*.mp3|", "D:\\", "蓝杉定时器V1.0.1", Icon::B};
    return units;
}

const std::vector<ControlSpec>& Layout() {
    // Built on the first call, thread-safe under C++11 static initialisation. The vector is never
    // changed afterwards, so the rows' addresses stay fixed, which SpecOf's index and DrawnAbove's
    // comparison depend on.
    static const std::vector<ControlSpec> layout = BuildLayout();
    return layout;
}

const ControlSpec& SpecOf(Ctl c) {
    static const ControlSpec window = WindowRow();
    // Built once; any name without a row keeps nullptr.
    static const std::array<const ControlSpec*, kControlCount> byName = [] {
        std::array<const ControlSpec*, kControlCount> index{};
        for (const ControlSpec& s : Layout()) index[static_cast<std::size_t>(s.name)] = &s;
        // MainWindow has no row in the layout, so its entry points at the separate window row.
        index[static_cast<std::size_t>(Ctl::MainWindow)] = &window;
        return index;
    }();
    const auto i = static_cast<std::size_t>(c);
    // Every name has a row (the layout test checks it); anything else is a caller's bug.
    if (i >= kControlCount || byName[i] == nullptr) std::abort();
    return *byName[i];
}

bool HasPlace(Kind kind) {
    // These kinds are never drawn on the window, so they never overlap, stack or take space from a
    // text.
    return kind != Kind::Window && kind != Kind::Timer && kind != Kind::OpenDialog && kind != Kind::TrayIcon &&
           kind != Kind::Menu && kind != Kind::MenuItem;
}

Paint PaintOf(Kind kind) {
    switch (kind) {
        case Kind::GroupBox:
        case Kind::StatusBar:
            return Paint::Background;
        case Kind::Label:
        case Kind::TransparentLabel:
        case Kind::RadioButton:
            return Paint::SeeThrough;
        default:
            return Paint::Opaque;
    }
}

std::vector<Overlap> Overlaps() {
    // Each pair is reported once, in row order. Pairs in which one row is the other's parent are
    // skipped, since a group always contains its children.
    std::vector<Overlap> out;
    const std::vector<ControlSpec>& rows = Layout();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!HasPlace(rows[i].kind)) continue;
        const Rect a = RectOf(rows[i]);
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            if (!HasPlace(rows[j].kind) || rows[j].parent == rows[i].name || rows[i].parent == rows[j].name) continue;
            if (a.Meets(RectOf(rows[j]))) out.push_back(Overlap{rows[i].name, rows[j].name});
        }
    }
    return out;
}

Ctl DrawnAbove(Ctl a, Ctl b) {
    const Paint pa = PaintOf(SpecOf(a).kind);
    const Paint pb = PaintOf(SpecOf(b).kind);
    // Two see-through controls show through each other, so neither is above; Ctl::Count stands for
    // no order.
    if (pa == Paint::SeeThrough && pb == Paint::SeeThrough) return Ctl::Count;
    // Of two different paints, the control whose Paint compares greater goes on top.
    if (pa != pb) return pa > pb ? a : b;
    // Both fill their rectangles (or both are backgrounds): the later row.
    return &SpecOf(a) > &SpecOf(b) ? a : b;
}

std::vector<Ctl> StackingOrder() {
    std::vector<Ctl> order;
    // Earlier in the order means drawn above; each pass appends the rows of the kinds it wants, in
    // row order.
    const auto add = [&order](bool (*wanted)(Kind)) {
        for (const ControlSpec& row : Layout())
            if (HasPlace(row.kind) && wanted(row.kind)) order.push_back(row.name);
    };
    // Radio buttons paint see-through, but they join this first pass, because only labels go in
    // the second.
    add([](Kind k) { return PaintOf(k) != Paint::Background && k != Kind::Label && k != Kind::TransparentLabel; });
    add([](Kind k) { return k == Kind::Label || k == Kind::TransparentLabel; });
    add([](Kind k) { return PaintOf(k) == Paint::Background; });
    const auto at = [&order](Ctl c) { return std::find(order.begin(), order.end(), c); };
    for (const Overlap& o : Overlaps()) {
        const Ctl upper = DrawnAbove(o.first, o.second);
        if (upper == Ctl::Count) continue;
        const Ctl lower = upper == o.first ? o.second : o.first;
        // The pair is already right when upper stands before lower.
        if (at(upper) < at(lower)) continue;
        order.erase(at(upper));
        // Upper stood after lower, so erasing it leaves lower where it was, and upper is put right
        // before it.
        order.insert(at(lower), upper);
    }
    return order;
}

Rect PlaceOf(Ctl c) {
    return RectOf(SpecOf(c));
}

bool Shows(Ctl c) {
    const ControlSpec& s = SpecOf(c);
    // Background kinds don't count, and neither do labels without a caption, which only fill a
    // rectangle with colour.
    if (!HasPlace(s.kind) || PaintOf(s.kind) == Paint::Background) return false;
    const bool emptyLabel = s.kind == Kind::Label && !(s.flags & kValue) && (!s.caption || !*s.caption);
    return !emptyLabel;
}

Rect LargestFreePart(const Rect& own, const std::vector<Rect>& taken) {
    // The largest free rectangle has each of its edges on an edge of `own` or of something taken: try every choice.
    std::vector<int> lefts{own.left}, rights{own.right}, tops{own.top}, bottoms{own.bottom};
    for (const Rect& t : taken) {
        if (!t.Meets(own)) continue;
        lefts.push_back(t.right);
        rights.push_back(t.left);
        tops.push_back(t.bottom);
        bottoms.push_back(t.top);
    }
    // When nothing is free, the result is the empty rectangle at own's top-left corner.
    Rect best{own.left, own.top, own.left, own.top};
    long long bestArea = 0;
    for (int top : tops)
        for (int left : lefts)
            for (int bottom : bottoms)
                for (int right : rights) {
                    const Rect r{left, top, right, bottom};
                    // Candidates that are empty or reach outside own are skipped before any other
                    // test.
                    if (r.Empty() || r.left < own.left || r.top < own.top || r.right > own.right ||
                        r.bottom > own.bottom)
                        continue;
                    // The area is computed in long long, so an int product can't overflow.
                    const long long area = static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
                    const bool better =
                        area > bestArea ||
                        (area == bestArea && (r.top < best.top || (r.top == best.top && r.left < best.left)));
                    // The cheaper area test comes first; only a candidate that would win is
                    // checked against every taken rectangle.
                    if (!better) continue;
                    bool free = true;
                    for (const Rect& t : taken) free = free && !t.Meets(r);
                    if (free) {
                        best = r;
                        bestArea = area;
                    }
                }
    return best;
}

Rect TextBoxOf(Ctl value, const std::function<Rect(Ctl)>& placeOf) {
    // placeOf supplies every control's rectangle, so a caller can pass PlaceOf or rectangles of
    // its own. The value's own box is left out of taken, and the result is the largest part of
    // that box that no other shown control covers.
    std::vector<Rect> taken;
    for (const ControlSpec& s : Layout())
        if (s.name != value && Shows(s.name)) taken.push_back(placeOf(s.name));
    return LargestFreePart(placeOf(value), taken);
}

}  // namespace tavro
