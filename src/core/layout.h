// The main window as data: one row per control and unit. Every platform builds its window from this table with
// one loop, and the test fakes take their starting values from it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/colour.h"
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

enum Flag : unsigned {
    kDisabled = 1u << 0,
    kDigitsOnly = 1u << 1,
    kNoBorder = 1u << 2,
    kHandCursor = 1u << 3,
    kTabStop = 1u << 4,
    kGroupStart = 1u << 5,  // first button of a radio group
    // A label whose text the program sets while it runs (the computer's facts, the latency, the clock line): a text
    // of any length, which the window fits into the part of the label that shows (TextBoxOf).
    kValue = 1u << 6,
};

enum class Icon { None, A, B, C, D };

struct FontSpec {
    const char* face = nullptr;  // nullptr: the default font
    int height = 0;              // logical units, negative for character height
    bool underline = false;
};

struct ControlSpec {
    Ctl name;
    // The control's name in the window's design ("编辑框年", "选择框4"), by which the window's designer knows it;
    // the code uses `name`.
    const char* designer;
    Kind kind;
    Ctl parent;  // Ctl::MainWindow or a group box; menu items name their menu
    int left, top, width, height;
    const char* caption;  // UTF-8; the content text for combo boxes and edit boxes
    Colour textColour;
    Colour backColour;  // kNoColour: the parent's background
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

// The placed controls from the topmost down, as the window stacks its child windows: the labels beneath every
// other control, keeping the table's order among themselves, and the frames and the status strip beneath them all;
// then each overlap that DrawnAbove orders lifts its upper control to just above the lower one. The dialog keys
// follow this order: the controls that take the focus keep the table's, but for the ">>" button, which comes just
// before its box.
std::vector<Ctl> StackingOrder();

// --- where a value's text may go ------------------------------------------------------------------------------

// A rectangle in pixels: left and top inside it, right and bottom just outside.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool Meets(const Rect& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// A placed control's rectangle in layout pixels, relative to the window's client area.
Rect PlaceOf(Ctl c);

// Whether the control shows something of its own on the window: every placed control but the backgrounds (frames,
// the status strip) and the labels that stay empty (empty in the table, and no value).
bool Shows(Ctl c);

// The largest rectangle inside `own` that meets none of `taken`; of two as large, the higher, then the one more to
// the left. Empty when `taken` covers all of `own`.
Rect LargestFreePart(const Rect& own, const std::vector<Rect>& taken);

// The part of a value label where its text may leave ink: the largest part of its rectangle that no other showing
// control's rectangle covers. The layout overlaps them (the processor's name reaches over the computer's name above
// it, its caption to its left and the memory below it), and a long value drawn across its neighbours is unreadable,
// theirs too. `placeOf` gives the rectangles as the window has them, in its own pixels at its DPI.
Rect TextBoxOf(Ctl value, const std::function<Rect(Ctl)>& placeOf);
inline Rect TextBoxOf(Ctl value) {
    return TextBoxOf(value, [](Ctl c) { return PlaceOf(c); });
}

}  // namespace tavro
