// Every control and unit of the main window, by its own name. Handlers reach controls only through these
// enumerators, so a misspelt name fails to compile instead of silently addressing nothing.
#pragma once

#include <cstddef>

namespace tavro {

enum class Ctl {
    主窗口,  // the main window itself (Visible)
    // group boxes
    分组框1,
    分组框2,
    分组框3,
    // in 分组框1: target time, action and to-do task
    图片框1,
    标签8,
    编辑框年,
    标签1,
    编辑框月,
    标签2,
    编辑框日,
    标签3,
    编辑框时,
    标签4,
    编辑框分,
    标签5,
    按钮3,
    按钮保存,
    图片框2,
    标签9,
    单选框关机,
    单选框重启,
    单选框注销,
    单选框待机,
    单选框显示,
    单选框监视,
    图片框3,
    标签10,
    编辑框1,
    按钮1,
    组合框1,
    // in 分组框2: options
    标签24,
    选择框4,
    选择框8,
    选择框5,
    选择框7,
    标签23,
    编辑框2,
    组合框2,
    组合框3,
    // in 分组框3: computer information
    标签6,
    标签11,
    标签13,
    标签14,
    标签12,
    标签15,
    标签16,
    标签18,
    标签17,
    标签19,
    标签20,
    标签21,
    标签22,
    渐变进度条1,
    // directly on the window
    标签25,
    状态条1,
    标签7,
    标签时间,
    透明标签1,
    // units without a place on the screen
    时钟定时,
    时钟提示,
    时钟当前时间,
    通用对话框1,
    托盘图标1,
    菜单文件,
    菜单选项,
    菜单退出,
    Count
};

constexpr std::size_t kControlCount = static_cast<std::size_t>(Ctl::Count);

// The control's own name as UTF-8 text, e.g. "编辑框年".
const char* ControlName(Ctl c);

enum class Prop { Visible, Text, Period, Position, FileName, TextColour, Ticked, SelectedIndex };

const char* PropName(Prop p);

}  // namespace tavro
