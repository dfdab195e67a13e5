// The main window as data: one row per control and unit. Every platform builds its window from this table with
// one loop, and the test fakes take their starting values from it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/names.h"

namespace tavro {

enum class Kind {
    Window,
    GroupBox,
    PictureBox,
    Label,
    Edit,
    Button,
    RadioButton,
    CheckBox,
    ComboBox,
    ProgressBar,  // the gradient progress bar
    StatusBar,
    TransparentLabel,
    Timer,
    OpenDialog,
    TrayIcon,
    Menu,
    MenuItem,
};

constexpr std::int64_t kNoColour = -1;

inline constexpr std::int64_t Rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}  // 0x00BBGGRR

enum Flag : unsigned {
    kDisabled = 1u << 0,
    kDigitsOnly = 1u << 1,
    kNoBorder = 1u << 2,
    kHandCursor = 1u << 3,
    kTabStop = 1u << 4,
    kGroupStart = 1u << 5,  // first button of a radio group
};

enum class Icon { None, A, B, C, D };

struct FontSpec {
    const char* face = nullptr;  // nullptr: the default font
    int height = 0;              // logical units, negative for character height
    bool underline = false;
};

struct ControlSpec {
    Ctl name;
    Kind kind;
    Ctl parent;  // Ctl::主窗口 or a group box; menu items name their menu
    int left, top, width, height;
    const char* caption;  // UTF-8; the content text for combo boxes and edit boxes
    std::int64_t textColour;
    std::int64_t backColour;  // kNoColour: the parent's background
    unsigned flags;
    int maxLength;                   // edit boxes: 0 for no limit
    std::vector<const char*> items;  // combo boxes, by index
    Icon icon;
    FontSpec font;
};

struct WindowSpec {
    const char* title;
    int left, top, width, height;  // outer position and size, frame and title bar included
    Icon icon;
};

struct UnitSpec {
    const char* dialogFilter;      // "可执行文件|*.exe|Mp3文件|*.mp3|"
    const char* dialogInitialDir;  // "D:\\"
    const char* trayTip;
    Icon trayIcon;
};

const WindowSpec& MainWindowSpec();
const UnitSpec& Units();
// Every control and unit except the window itself, parents before children.
const std::vector<ControlSpec>& Layout();
const ControlSpec& SpecOf(Ctl c);

// --- controls that overlap -------------------------------------------------------------------------------------

// Timers, the dialog, the tray icon and the menu have no place on the window.
bool HasPlace(Kind kind);

// How a control paints its rectangle. Frames and the status strip are the background of what lies on them; labels
// and radio buttons draw their text and mark alone, so that what lies beneath shows through; every other control
// fills its whole rectangle.
enum class Paint { Background, SeeThrough, Opaque };
Paint PaintOf(Kind kind);

// Two placed controls whose rectangles overlap, `first` the earlier row; a control and the frame it lies in are
// not counted.
struct Overlap {
    Ctl first, second;
};
std::vector<Overlap> Overlaps();

// Of two overlapping controls, the one that has to lie above for both to show as laid out: a background lies
// beneath what is on it, and a see-through control beneath one that fills its rectangle (a label's rectangle
// reaching into an edit box must not hide the box's first digits). Of two controls that fill their rectangles the
// later row lies above. Ctl::Count where either order shows the same: two see-through controls.
Ctl DrawnAbove(Ctl a, Ctl b);

}  // namespace tavro
