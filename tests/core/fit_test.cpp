// Fitting a value into its label: which part of the label it may use, how much of the text shows, where the line
// goes.
#include "core/fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "control_names.h"
#include "core/layout.h"

namespace tavro {
namespace {

// One unit per ASCII character, two per any other (CJK, "…"), as a font with half- and full-width glyphs measures.
int Units(std::string_view text) {
    int units = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) units += c < 0x80 ? 1 : 2;
    return units;
}

TEST(FitToWidth, CutsWithAnEllipsisOnlyWhatIsTooWide) {
    const struct {
        const char* text;
        int width;
        const char* shown;
        bool cut;
    } cases[] = {
        {"abc", 3, "abc", false},
        {"abcd", 3, "a…", true},
        {"", 0, "", false},
        {"abc", 0, "…", true},  // not even the ellipsis fits: the box's edge cuts it
        // Windows keeps the processor's name with trailing blanks: they leave no ink and never count.
        {"AMD Ryzen   ", 9, "AMD Ryzen", false},
        {"    ", 0, "", false},
        // No blank before the ellipsis.
        {"AMD Ryzen 7", 6, "AMD…", true},
        // A character is never split.
        {"现在的网络", 7, "现在…", true},
        {"现在的网络", 10, "现在的网络", false},
        {"IP 192.168.100.200", 12, "IP 192.168…", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        const FittedLine line = FitToWidth(c.text, c.width, Units);
        EXPECT_EQ(line.shown, c.shown);
        EXPECT_EQ(line.cut, c.cut);
    }
}

TEST(LineTop, StaysWhereTheLabelPutsItUnlessTheBoxSaysOtherwise) {
    const struct {
        int boxTop, boxBottom, preferred, line, top;
    } cases[] = {
        {10, 30, 12, 14, 12},  // in the box: where the caption beside it is
        {10, 30, 5, 14, 10},   // above the box: moved down into it
        {10, 30, 25, 14, 16},  // below: moved up
        {10, 20, 10, 14, 8},   // a box lower than the line: centred, the edges cut
        {10, 20, 10, 15, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineTop(c.boxTop, c.boxBottom, c.preferred, c.line), c.top)
            << c.boxTop << ".." << c.boxBottom << " line " << c.line;
}

// What a label redraws when its text changes: the part between the common ends, which stop one character short of
// the change and never inside a character.
TEST(CommonEndsOf, LeaveOutOneCharacterBesideTheChangeAndSplitNone) {
    const struct {
        const char* before;
        const char* after;
        std::size_t sameStart, sameEnd;
    } cases[] = {
        // The clock's next second: the weekday after it stays.
        {"2024-06-02 12:00:01  星期天", "2024-06-02 12:00:02  星期天", 17, 10},
        {"same", "same", 4, 0},
        {"", "abc", 0, 0},
        {" 9 毫秒", " 10 毫秒", 0, 6},
        // Characters of three bytes that share their first (星期一, 星期二): the whole character differs.
        {"星期一", "星期二", 3, 0},
        // Two characters that end in the same byte (€ and ¬): nothing of them is common.
        {"x€", "x¬", 0, 0},
        // The ends never overlap where one text repeats the other.
        {"aa", "aaa", 1, 0},
        {"abcabc", "abc", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        const CommonEnds ends = CommonEndsOf(c.before, c.after);
        EXPECT_EQ(ends.sameStart, c.sameStart);
        EXPECT_EQ(ends.sameEnd, c.sameEnd);
    }
}

TEST(TextBox, LargestFreePartAvoidsEverythingTaken) {
    const Rect own{0, 0, 100, 30};
    EXPECT_EQ(LargestFreePart(own, {}), own);
    EXPECT_EQ(LargestFreePart(own, {Rect{50, 50, 60, 60}}), own) << "what lies elsewhere takes nothing";
    EXPECT_TRUE(LargestFreePart(own, {Rect{-5, -5, 105, 35}}).Empty());
    // Taken: the left end and a strip along the top.
    EXPECT_EQ(LargestFreePart(own, {Rect{0, 0, 10, 30}, Rect{0, 0, 100, 8}}), (Rect{10, 8, 100, 30}));
}

std::set<Ctl> Values() {
    std::set<Ctl> out;
    for (const ControlSpec& s : Layout())
        if (s.flags & kValue) out.insert(s.name);
    return out;
}

// Every label the program writes while it runs gets a part of its own: inside its rectangle, clear of every other
// control that shows something, and a line of the 12-pixel font high wherever the label itself is.
TEST(TextBox, EveryValueGetsAPartNoOtherShowingControlCovers) {
    EXPECT_EQ(Values(), (std::set<Ctl>{Ctl::ComputerName, Ctl::ProcessorName, Ctl::MemorySize, Ctl::IpAddress,
                                       Ctl::Latency, Ctl::ClockLine}));
    for (Ctl background : {Ctl::InfoBackdrop, Ctl::IpBackdrop, Ctl::SpareLabel, Ctl::InfoGroup, Ctl::StatusBar})
        EXPECT_FALSE(Shows(background)) << ControlName(background);
    for (Ctl shown : {Ctl::ProcessorCaption, Ctl::ComputerName, Ctl::CpuLoadBar, Ctl::TaskPath})
        EXPECT_TRUE(Shows(shown));

    for (Ctl value : Values()) {
        SCOPED_TRACE(ControlName(value));
        const Rect own = PlaceOf(value);
        const Rect box = TextBoxOf(value);
        ASSERT_FALSE(box.Empty());
        EXPECT_TRUE(box.left >= own.left && box.top >= own.top && box.right <= own.right && box.bottom <= own.bottom);
        EXPECT_GE(box.bottom - box.top, std::min(12, own.bottom - own.top));
        for (const ControlSpec& other : Layout()) {
            if (other.name == value || !Shows(other.name)) continue;
            EXPECT_FALSE(box.Meets(PlaceOf(other.name))) << "meets " << ControlName(other.name);
        }
    }
    // The processor's name: one line between the computer's name and the memory, right of its caption.
    EXPECT_EQ(TextBoxOf(Ctl::ProcessorName),
              (Rect{PlaceOf(Ctl::ProcessorCaption).right, PlaceOf(Ctl::ComputerName).bottom,
                    PlaceOf(Ctl::ProcessorName).right, PlaceOf(Ctl::MemorySize).top}));
    // The rectangles are the window's own: at twice the pixels, twice the box.
    const Rect twice = TextBoxOf(Ctl::ProcessorName, [](Ctl c) {
        const Rect r = PlaceOf(c);
        return Rect{2 * r.left, 2 * r.top, 2 * r.right, 2 * r.bottom};
    });
    const Rect once = TextBoxOf(Ctl::ProcessorName);
    EXPECT_EQ(twice, (Rect{2 * once.left, 2 * once.top, 2 * once.right, 2 * once.bottom}));
}

}  // namespace
}  // namespace tavro
