// The window as the layout table has it: places, styles, pointers and fonts, glyphs for every caption, and a
// screenshot for people to look at.
#include "core/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "control_names.h"
#include "harness.h"
#include "real_values.h"
// After windows.h, which harness.h brings in.
#include <commctrl.h>

#include "platform/win32/app/control_ids.h"
#include "platform/win32/base/wide.h"

namespace tavro::test {
namespace {

class WindowLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no X display (DISPLAY is empty): the window tests need one";
        ResetMachineState();
        app = std::make_unique<RunningApp>(system, clock);
        ASSERT_TRUE(app->Started());
    }
    void TearDown() override {
        app.reset();
        ResetMachineState();
    }
    RecordingComputer system;
    TestClock clock{At(2026, 12, 13, 9, 5, 7)};
    std::unique_ptr<RunningApp> app;
};

bool HasWindow(Kind k) {
    return k != Kind::Timer && k != Kind::OpenDialog && k != Kind::TrayIcon && k != Kind::Menu && k != Kind::MenuItem;
}

RECT ClientRectOf(HWND child, HWND parent) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(WindowLayoutTest, EveryControlStandsAtItsLayoutPixelsWithItsStyle) {
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    if (dpi != 96) GTEST_SKIP() << "the display is at " << dpi << " DPI; exact pixels hold at 96";

    RECT outer;
    GetWindowRect(app->Handle(), &outer);
    const WindowSpec& ws = MainWindowSpec();
    EXPECT_EQ(outer.left, ws.left);
    EXPECT_EQ(outer.top, ws.top);
    EXPECT_EQ(outer.right - outer.left, ws.width);
    EXPECT_EQ(outer.bottom - outer.top, ws.height);

    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    for (const ControlSpec& spec : Layout()) {
        if (!HasWindow(spec.kind)) continue;
        SCOPED_TRACE(ControlName(spec.name));
        HWND h = app->Control(spec.name);
        ASSERT_NE(h, nullptr);
        int left = spec.left, top = spec.top;
        if (spec.parent != Ctl::MainWindow) {
            const ControlSpec& group = SpecOf(spec.parent);
            left += group.left;
            top += group.top;
        }
        RECT r = ClientRectOf(h, app->Handle());
        EXPECT_EQ(r.left, left);
        EXPECT_EQ(r.top, top);
        EXPECT_EQ(r.right - r.left, spec.width);
        if (spec.kind != Kind::ComboBox) {  // a combo box's window holds its drop-down list too
            EXPECT_EQ(r.bottom - r.top, spec.height);
        }

        LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
        EXPECT_EQ(IsWindowEnabled(h) != FALSE, !(spec.flags & kDisabled));
        EXPECT_EQ((style & WS_TABSTOP) != 0, (spec.flags & kTabStop) != 0);
        if (spec.kind == Kind::Edit) {
            EXPECT_EQ((style & ES_NUMBER) != 0, (spec.flags & kDigitsOnly) != 0);
            if (spec.maxLength > 0) {
                EXPECT_EQ(SendMessageW(h, EM_GETLIMITTEXT, 0, 0), spec.maxLength);
            }
        }
        bool handShown = false;
        app->Call([&](win32::MainWindow&) {
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
            SendMessageW(app->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            handShown = GetCursor() == hand;
        });
        EXPECT_EQ(handShown, (spec.flags & kHandCursor) != 0);
    }

    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(app->Control(Ctl::AdvancedLink), WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(win32::Narrow(std::wstring(font.lfFaceName)), "宋体");
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_TRUE(font.lfUnderline);
}

TEST_F(WindowLayoutTest, RadioButtonsFormOneGroup) {
    const Ctl radios[] = {Ctl::PowerOff, Ctl::Restart, Ctl::LogOff, Ctl::Standby, Ctl::DisplayOff, Ctl::MonitorOff};
    for (Ctl r : radios) EXPECT_EQ(app->Get(r, Prop::Ticked), 0) << ControlName(r);
    // A real click on a radio button, through the control itself.
    for (Ctl picked : {Ctl::LogOff, Ctl::MonitorOff}) {
        SendMessageW(app->Control(picked), BM_CLICK, 0, 0);
        for (Ctl r : radios) EXPECT_EQ(app->Get(r, Prop::Ticked), r == picked ? 1 : 0) << ControlName(r);
    }
}

// Every caption is drawn from glyphs the control's own font has: none shows as a box.
TEST_F(WindowLayoutTest, NoCaptionFallsBackToMissingGlyphBoxes) {
    for (const ControlSpec& spec : Layout()) {
        if (!HasWindow(spec.kind)) continue;
        HWND h = app->Control(spec.name);
        std::wstring text = win32::Widen(app->Text(spec.name));
        if (text.empty()) continue;
        SCOPED_TRACE(ControlName(spec.name));
        HDC dc = GetDC(h);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)));
        std::vector<WORD> glyphs(text.size());
        ASSERT_NE(GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                   GGI_MARK_NONEXISTING_GLYPHS),
                  GDI_ERROR);
        for (std::size_t i = 0; i < text.size(); ++i)
            EXPECT_NE(glyphs[i], 0xFFFF) << "no glyph for U+" << std::hex << static_cast<int>(text[i]);
        SelectObject(dc, old);
        ReleaseDC(h, dc);
    }
}

// The run is the Windows it says it is: Chinese (code page 936) by default, another language's where the script
// was given another locale. Otherwise a run meant for an English Windows would prove nothing.
TEST_F(WindowLayoutTest, WindowsRunsInTheLanguageItWasGiven) {
    const char* locale = std::getenv("TAVRO_LOCALE");
    if (locale && *locale && std::string(locale).rfind("zh_CN", 0) != 0) {
        EXPECT_NE(GetACP(), 936u) << locale;
        EXPECT_NE(PRIMARYLANGID(GetUserDefaultLangID()), LANG_CHINESE) << locale;
    } else {
        EXPECT_EQ(GetACP(), 936u);
        EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_CHINESE);
    }
}

// --- a PNG of the window, stored uncompressed: enough for a look, no library needed -------------------------

std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

void Be32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    Be32(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    Be32(png, Crc(body));
}

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& bgra) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            raw.push_back(static_cast<char>(p[2]));
            raw.push_back(static_cast<char>(p[1]));
            raw.push_back(static_cast<char>(p[0]));
        }
    }
    std::string z = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t pos = 0; pos < raw.size() || pos == 0;) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
        if (last) break;
    }
    Be32(z, (b << 16) | a);
    std::string header;
    Be32(header, static_cast<std::uint32_t>(width));
    Be32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

// Writes a picture into the build's screenshots folder as <stem>.png, or <stem>-<locale>.png for a run in another
// language, which keeps its own picture beside the Chinese one.
void SavePicture(const std::string& stem, int width, int height, const std::vector<std::uint8_t>& bgra) {
    std::string dir = TAVRO_SCREENSHOT_DIR;  // a Unix path; Wine shows the Unix root as drive Z:
    for (char& ch : dir)
        if (ch == '/') ch = '\\';
    dir = "Z:" + dir;
    CreateDirectoryW(win32::Widen(dir).c_str(), nullptr);
    const char* locale = std::getenv("TAVRO_LOCALE");
    const std::string name = stem + (locale && *locale ? std::string("-") + locale : std::string()) + ".png";
    std::string path = dir + "\\" + name;
    WriteBytes(path, EncodePng(width, height, bgra));
    EXPECT_EQ(ReadBytes(path).substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::printf("screenshot: %s/%s\n", TAVRO_SCREENSHOT_DIR, name.c_str());
}

// The window's client area as painted: every part of it painted again, then read back from the window's own
// surface. On the window's thread.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
    COLORREF At(int x, int y) const {
        const std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
        return RGB(p[2], p[1], p[0]);
    }
};

Picture PaintedClientArea(HWND hwnd) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT rc;
    GetClientRect(hwnd, &rc);
    Picture picture;
    picture.width = rc.right;
    picture.height = rc.bottom;
    HDC dc = GetDC(hwnd);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = picture.width;
    bi.bmiHeader.biHeight = -picture.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, picture.width, picture.height, dc, 0, 0, SRCCOPY);
    const auto* first = static_cast<const std::uint8_t*>(bits);
    picture.bgra.assign(first, first + static_cast<std::size_t>(picture.width) * picture.height * 4);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(hwnd, dc);
    return picture;
}

bool Above(HWND upper, HWND lower) {
    for (HWND h = GetWindow(upper, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
        if (h == lower) return true;
    return false;
}

// The window stacks its controls as the layout orders them, from the topmost down; the dialog keys follow it.
TEST_F(WindowLayoutTest, TheControlsStandInTheLayoutsStackingOrder) {
    const auto takesFocus = [](HWND h) {
        return (GetWindowLongW(h, GWL_STYLE) & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) == (WS_TABSTOP | WS_VISIBLE);
    };
    std::vector<HWND> expected, stacked;
    for (Ctl c : StackingOrder()) expected.push_back(app->Control(c));
    std::vector<HWND> tabbed;
    app->Call([&](win32::MainWindow& w) {
        for (HWND h = GetWindow(w.Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) stacked.push_back(h);
        // The dialog keys from the first control that takes the focus, once round.
        HWND first = nullptr;
        for (HWND h : stacked)
            if (takesFocus(h)) {
                first = h;
                break;
            }
        for (HWND h = first; h && (tabbed.empty() || h != first); h = GetNextDlgTabItem(w.Handle(), h, FALSE))
            tabbed.push_back(h);
    });
    EXPECT_EQ(stacked, expected);
    std::vector<HWND> keys;
    for (HWND h : expected)
        if (takesFocus(h)) keys.push_back(h);
    EXPECT_EQ(tabbed, keys);
}

// Where controls overlap, the one that has to show lies above. Above all, the five target boxes show whole, though
// the labels beside them reach into them: with "12" in the month box, "1" must not hide under "年".
TEST_F(WindowLayoutTest, OverlappingControlsStackSoThatEveryTargetBoxShowsWhole) {
    for (const Overlap& o : Overlaps()) {
        const Ctl above = DrawnAbove(o.first, o.second);
        if (above == Ctl::Count) continue;
        const Ctl below = above == o.first ? o.second : o.first;
        EXPECT_TRUE(Above(app->Control(above), app->Control(below)))
            << ControlName(above) << " lies beneath " << ControlName(below);
    }

    struct Target {
        Ctl box;
        const char* text;
        int firstDigitFrom = 0, firstDigitTo = 0;  // the first digit's columns, in the box
    };
    Target targets[] = {{Ctl::TargetYear, "2026"},
                        {Ctl::TargetMonth, "12"},
                        {Ctl::TargetDay, "28"},
                        {Ctl::TargetHour, "23"},
                        {Ctl::TargetMinute, "59"}};
    for (const Target& t : targets) app->Set(t.box, Prop::Text, std::string(t.text));
    Picture shot;
    app->Call([&](win32::MainWindow& w) {
        SetFocus(w.Handle());  // no caret in any box
        for (Target& t : targets) {
            HWND h = w.ControlHandle(t.box);
            t.firstDigitFrom = static_cast<short>(LOWORD(SendMessageW(h, EM_POSFROMCHAR, 0, 0)));
            t.firstDigitTo = static_cast<short>(LOWORD(SendMessageW(h, EM_POSFROMCHAR, 1, 0)));
        }
        shot = PaintedClientArea(w.Handle());
    });
    SavePicture("target-boxes", shot.width, shot.height, shot.bgra);

    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF green = static_cast<COLORREF>(SpecOf(Ctl::TargetMonth).backColour);
    for (const Target& t : targets) {
        SCOPED_TRACE(ControlName(t.box));
        const RECT r = ClientRectOf(app->Control(t.box), app->Handle());
        ASSERT_LE(r.right, shot.width);
        ASSERT_LE(r.bottom, shot.height);
        int windowBackground = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) windowBackground += shot.At(x, y) == face;
        EXPECT_EQ(windowBackground, 0) << "pixels of the window's background inside the box";
        ASSERT_LT(t.firstDigitFrom, t.firstDigitTo);
        bool ink = false;
        for (int y = r.top; y < r.bottom && !ink; ++y)
            for (int x = r.left + t.firstDigitFrom; x < r.left + t.firstDigitTo && !ink; ++x)
                ink = shot.At(x, y) != green && shot.At(x, y) != face;
        EXPECT_TRUE(ink) << "no ink of the first digit of " << t.text;
    }
}

// What TooltipOf looks for, and what it found.
struct TooltipSearch {
    HWND window, label;
    std::optional<std::wstring> text;
};

// A callback of Windows' own calling convention: a lambda converts to it only where that convention is the C one
// (64-bit), not on 32-bit Windows.
BOOL CALLBACK FindTooltipText(HWND h, LPARAM lParam) {
    auto* f = reinterpret_cast<TooltipSearch*>(lParam);
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    if (lstrcmpiW(cls, TOOLTIPS_CLASSW) != 0 || GetWindow(h, GW_OWNER) != f->window) return TRUE;
    const auto count = static_cast<UINT>(SendMessageW(h, TTM_GETTOOLCOUNT, 0, 0));
    for (UINT i = 0; i < count; ++i) {
        TTTOOLINFOW tool = {};
        tool.cbSize = sizeof tool;
        if (!SendMessageW(h, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool)) || tool.hwnd != f->label) continue;
        std::wstring text(1024, L'\0');
        tool.lpszText = text.data();
        SendMessageW(h, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
        text.resize(lstrlenW(text.c_str()));
        f->text = text;
        return FALSE;
    }
    return TRUE;
}

// The text of the tooltip tool over `label`, from the tooltip control that the window's thread owns; nothing
// when no tooltip holds a tool for it.
std::optional<std::wstring> TooltipOf(HWND window, HWND label) {
    TooltipSearch found{window, label, std::nullopt};
    EnumThreadWindows(GetWindowThreadProcessId(window, nullptr), FindTooltipText, reinterpret_cast<LPARAM>(&found));
    return found.text;
}

// Every text the program writes while it runs stays inside its own label and out of every other control that shows
// something, at every DPI: the pixels that the value changes all lie there. A text too long is cut with "…" and shown
// whole as the label's tooltip; one that fits has no tooltip text.
TEST_F(WindowLayoutTest, EveryValueStaysInsideItsOwnLabelAtEveryDpi) {
    const std::vector<RealValue> rows = RealValues();
    ASSERT_EQ(kLongestLinuxName.size(), 63u);

    // The facts come from the computer's facts port as the window starts, as on a real computer.
    app.reset();
    system.facts.computerName = kLongestLinuxName;
    system.facts.processorName = "AMD Ryzen 7 5800H with Radeon Graphics         ";
    system.facts.memoryMB = 1048576;
    system.facts.ipAddress = "192.168.100.200";
    app = std::make_unique<RunningApp>(system, clock);
    ASSERT_TRUE(app->Started());
    // Cutting a text changes nothing that the window port reads back: the reminder's balloon reads these whole.
    EXPECT_EQ(app->Text(Ctl::ComputerName), system.facts.computerName);
    EXPECT_EQ(app->Text(Ctl::ProcessorName), system.facts.processorName);
    EXPECT_EQ(TooltipOf(app->Handle(), app->Control(Ctl::ProcessorName)), win32::Widen(system.facts.processorName));
    EXPECT_EQ(TooltipOf(app->Handle(), app->Control(Ctl::MemorySize)), std::wstring());

    // What shows on the window besides the values: every placed control but the frames, the status strip and the
    // labels that stay empty.
    const std::set<Ctl> background = {Ctl::InfoBackdrop, Ctl::IpBackdrop, Ctl::SpareLabel};
    const WindowSpec& ws = MainWindowSpec();
    for (const UINT dpi : {96u, 120u, 144u, 192u}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        app->Call([&](win32::MainWindow& w) {
            RECT suggested = {0, 0, MulDiv(ws.width, dpi, 96), MulDiv(ws.height, dpi, 96)};
            SendMessageW(w.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
            SetFocus(w.Handle());  // no caret in any box
        });
        struct Shown {
            Ctl control;
            RECT r;
        };
        std::vector<Shown> shown;
        for (const ControlSpec& spec : Layout()) {
            if (!HasWindow(spec.kind) || PaintOf(spec.kind) == Paint::Background || background.count(spec.name))
                continue;
            RECT r = ClientRectOf(app->Control(spec.name), app->Handle());
            // A combo box's window holds its drop-down list too, below what shows.
            if (spec.kind == Kind::ComboBox) r.bottom = r.top + MulDiv(spec.height, dpi, 96);
            shown.push_back({spec.name, r});
        }

        for (const RealValue& row : rows) {
            SCOPED_TRACE(std::string(ControlName(row.label)) + " \"" + row.value + "\"");
            Picture without, with;
            std::string portText;
            std::optional<std::wstring> tip;
            // All at one point of the event loop: the clock's tick rewrites the clock line.
            app->Call([&](win32::MainWindow& w) {
                w.SetText(row.label, "");
                without = PaintedClientArea(w.Handle());
                w.SetText(row.label, row.value);
                with = PaintedClientArea(w.Handle());
                portText = w.GetText(row.label);
                tip = TooltipOf(w.Handle(), w.ControlHandle(row.label));
            });
            ASSERT_EQ(with.width, without.width);
            ASSERT_EQ(with.height, without.height);
            EXPECT_EQ(portText, row.value);

            const RECT own = ClientRectOf(app->Control(row.label), app->Handle());
            int changed = 0, outside = 0;
            std::set<std::string> where;  // what the stray pixels lie in
            for (int y = 0; y < with.height; ++y)
                for (int x = 0; x < with.width; ++x) {
                    if (with.At(x, y) == without.At(x, y)) continue;
                    ++changed;
                    const POINT p = {x, y};
                    bool stray = !PtInRect(&own, p);
                    if (stray) where.insert("outside the label");
                    for (const Shown& s : shown) {
                        if (s.control == row.label || !PtInRect(&s.r, p)) continue;
                        stray = true;
                        where.insert(ControlName(s.control));
                    }
                    outside += stray;
                }
            EXPECT_GT(changed, 0) << "the value left no ink";
            std::string places;
            for (const std::string& w : where) places += " " + w;
            EXPECT_EQ(outside, 0) << "pixels of the value beyond its part of the label, in" << places;

            if (!tip) {
                ADD_FAILURE() << "no tooltip over the label";
                continue;
            }
            const std::wstring whole = win32::Widen(row.value);
            switch (row.fit) {
                case Fit::Cut:
                    EXPECT_EQ(*tip, whole) << "cut, and not shown whole as the tooltip";
                    break;
                case Fit::Fits:
                    EXPECT_EQ(*tip, L"") << "shown whole, and a tooltip all the same";
                    break;
                case Fit::Either:
                    EXPECT_TRUE(tip->empty() || *tip == whole) << win32::Narrow(*tip);
                    break;
            }
        }

        // For people to look at: the longest value of each label, all together.
        Picture shot;
        app->Call([&](win32::MainWindow& w) {
            for (const RealValue& row : rows)
                if (row.value.size() > w.GetText(row.label).size()) w.SetText(row.label, row.value);
            shot = PaintedClientArea(w.Handle());
        });
        SavePicture("values-" + std::to_string(dpi), shot.width, shot.height, shot.bgra);
    }
}

// The pointer resting on a cut value brings up its tooltip with the whole text: the label takes the mouse over its
// text, though labels let it through elsewhere.
TEST_F(WindowLayoutTest, APointerOnACutValueShowsItWhole) {
    const std::string value = "Intel(R) Xeon(R) Platinum 8375C CPU @ 2.90GHz";
    app->Set(Ctl::ProcessorName, Prop::Text, value);
    // On the processor name's line: below the computer's name, above the memory.
    RECT label, above, below;
    GetWindowRect(app->Control(Ctl::ProcessorName), &label);
    GetWindowRect(app->Control(Ctl::ComputerName), &above);
    GetWindowRect(app->Control(Ctl::MemorySize), &below);
    SetCursorPos((label.left + label.right) / 2, (above.bottom + below.top) / 2);
    std::string shown;
    const bool tipShown = WaitUntil([&] {
        for (HWND t = nullptr; (t = FindWindowExW(nullptr, t, TOOLTIPS_CLASSW, nullptr));) {
            if (GetWindow(t, GW_OWNER) != app->Handle() || !IsWindowVisible(t)) continue;
            wchar_t text[256] = {};
            GetWindowTextW(t, text, 256);
            shown = win32::Narrow(text);
            return true;
        }
        return false;
    });
    SetCursorPos(0, 0);
    ASSERT_TRUE(tipShown) << "no tooltip came up";
    EXPECT_EQ(shown, value);
}

// On a DPI change every control is handed its new font before the old one is deleted: a control that measured or
// painted with a deleted font would show the system font, or nothing.
TEST_F(WindowLayoutTest, DpiChangeHandsTheNewFontsOverBeforeDeletingTheOld) {
    std::vector<HWND> controls;
    std::vector<HFONT> oldFonts;
    for (const ControlSpec& spec : Layout()) {
        if (!HasWindow(spec.kind)) continue;
        HWND h = app->Control(spec.name);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
        if (!font) continue;  // the gradient bar draws no text
        controls.push_back(h);
        oldFonts.push_back(font);
        EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT)) << ControlName(spec.name);
    }
    ASSERT_FALSE(controls.empty());

    // Every message a control gets during the change finds the font it holds alive.
    static std::vector<std::string> deadFonts;
    deadFonts.clear();
    struct Watch {
        static LRESULT CALLBACK Procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
            if (message != WM_GETFONT) {
                const auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
                if (font && GetObjectType(font) == 0) {
                    char at[32];
                    std::snprintf(at, sizeof at, " at message 0x%04X", message);
                    deadFonts.push_back(ControlName(win32::ControlOfId(GetDlgCtrlID(h))) + std::string(at));
                }
            }
            return DefSubclassProc(h, message, wParam, lParam);
        }
    };
    app->Call([&](win32::MainWindow& w) {
        for (HWND h : controls) SetWindowSubclass(h, Watch::Procedure, 7, 0);
        RECT r;
        GetWindowRect(w.Handle(), &r);
        RECT suggested = {r.left, r.top, r.left + (r.right - r.left) * 3 / 2, r.top + (r.bottom - r.top) * 3 / 2};
        SendMessageW(w.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        for (HWND h : controls) RemoveWindowSubclass(h, Watch::Procedure, 7);
    });
    EXPECT_TRUE(deadFonts.empty()) << deadFonts.size() << " messages found a deleted font, the first "
                                   << deadFonts.front();

    for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(controls[i], WM_GETFONT, 0, 0));
        LOGFONTW lf = {};
        ASSERT_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf)) << "control " << i;
        EXPECT_EQ(lf.lfHeight, -18) << "9 points at 144 DPI, control " << i;
        EXPECT_EQ(GetObjectType(oldFonts[i]), 0u) << "the old font was kept, control " << i;
    }
}

TEST_F(WindowLayoutTest, ScreenshotOfTheMainWindow) {
    app->Tick(Ctl::ClockTimer);
    ASSERT_TRUE(WaitUntil([&] { return !app->Text(Ctl::ClockLine).empty(); }));
    app->Call([](win32::MainWindow& w) { w.ProcessPendingEvents(); });
    RECT r;
    GetWindowRect(app->Handle(), &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    std::vector<std::uint8_t> pixels(
        static_cast<const std::uint8_t*>(bits),
        static_cast<const std::uint8_t*>(bits) + static_cast<std::size_t>(width) * height * 4);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // The window is there: its title bar and body differ, so the picture is not one flat colour.
    bool varied = false;
    for (std::size_t i = 4; i < pixels.size() && !varied; i += 4) varied = pixels[i] != pixels[0];
    EXPECT_TRUE(varied);

    SavePicture("main", width, height, pixels);
}

}  // namespace
}  // namespace tavro::test
