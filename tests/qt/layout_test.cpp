// The window as the layout table has it: places, states, pointers and fonts, glyphs for every caption, and a
// picture for people to look at.
#include "core/layout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRawFont>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QValidator>
#include <QWindow>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control_names.h"
#include "core/fit.h"
#include "harness.h"
#include "real_values.h"

namespace tavro::qttest {
namespace {

class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineState();
        WriteBytes(SettingsPath(), FirstStartFileWithLocalHosts(clock.Get()));
        app = std::make_unique<RunningApp>(system, clock);
    }
    void TearDown() override {
        app.reset();
        ResetMachineState();
    }
    LoopbackComputer system;
    TestClock clock{At(2026, 12, 13, 9, 5, 7)};
    std::unique_ptr<RunningApp> app;
};

bool HasWidget(Kind k) {
    return k != Kind::Timer && k != Kind::OpenDialog && k != Kind::TrayIcon && k != Kind::Menu && k != Kind::MenuItem;
}

// Pixels of control `c` (in window `w`'s grab `a`) that differ in `b`, a picture of the same window.
int DifferingPixels(const QImage& a, const QImage& b, QWidget& w, QWidget* c) {
    const qreal scale = a.devicePixelRatio();
    const QRect r(c->mapTo(&w, QPoint(0, 0)) * scale, c->size() * scale);
    int differing = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            differing += a.rect().contains(x, y) && a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

TEST_F(WindowLayout, EveryControlStandsAtItsLayoutPixelsWithItsState) {
    Call([&] {
        qt::MainWindow& w = app->Window();
        const WindowSpec& ws = MainWindowSpec();
        // Placed by its frame's corner; the client area is the one a Windows frame of the layout's outer size
        // leaves, whatever frame this desktop draws around it.
        EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(ws.left, ws.top));
        EXPECT_EQ(w.size(), QSize(453, 301));
        EXPECT_EQ(w.windowTitle().toStdString(), ws.title);
        EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "not resizable";

        for (const ControlSpec& spec : Layout()) {
            if (!HasWidget(spec.kind)) continue;
            SCOPED_TRACE(ControlName(spec.name));
            QWidget* c = w.Control(spec.name);
            ASSERT_NE(c, nullptr);
            int left = spec.left, top = spec.top;
            if (spec.parent != Ctl::MainWindow) {
                left += SpecOf(spec.parent).left;
                top += SpecOf(spec.parent).top;
            }
            EXPECT_EQ(c->mapTo(&w, QPoint(0, 0)), QPoint(left, top));
            EXPECT_EQ(c->size(), QSize(spec.width, spec.height));
            EXPECT_EQ(c->isEnabled(), !(spec.flags & kDisabled));
            EXPECT_EQ(c->focusPolicy() == Qt::StrongFocus, (spec.flags & kTabStop) != 0);
            EXPECT_EQ(c->cursor().shape() == Qt::PointingHandCursor, (spec.flags & kHandCursor) != 0);
            if (spec.kind == Kind::Edit && spec.maxLength > 0) {
                // The limit binds typing, not what the program writes.
                auto* edit = qobject_cast<QLineEdit*>(c);
                const QString before = edit->text();
                edit->setText(QString(spec.maxLength, '1'));
                QString more = edit->text() + "1";
                int pos = more.size();
                EXPECT_EQ(edit->validator()->validate(more, pos), QValidator::Invalid);
                edit->setText(before);
            }
        }
        const QFont font = w.Control(Ctl::AdvancedLink)->font();
        EXPECT_EQ(font.family().toStdString(), "宋体");
        EXPECT_EQ(font.pixelSize(), 12);
        EXPECT_TRUE(font.underline());
    });
}

TEST_F(WindowLayout, RadioButtonsFormOneGroup) {
    const Ctl radios[] = {Ctl::PowerOff, Ctl::Restart, Ctl::LogOff, Ctl::Standby, Ctl::DisplayOff, Ctl::MonitorOff};
    for (Ctl r : radios) EXPECT_EQ(app->Get(r, Prop::Ticked), 0) << ControlName(r);
    for (Ctl picked : {Ctl::LogOff, Ctl::MonitorOff}) {
        app->Click(picked);
        Drain();
        for (Ctl r : radios) EXPECT_EQ(app->Get(r, Prop::Ticked), r == picked ? 1 : 0) << ControlName(r);
    }
    app->Set(Ctl::MonitorOff, Prop::Ticked, std::int64_t{0});
    for (Ctl r : radios) EXPECT_EQ(app->Get(r, Prop::Ticked), 0) << "the window can clear the group";
}

// Every caption is drawn from glyphs some font of this machine has: none shows as a box.
TEST_F(WindowLayout, NoCaptionFallsBackToMissingGlyphBoxes) {
    Call([&] {
        for (const ControlSpec& spec : Layout()) {
            if (!HasWidget(spec.kind)) continue;
            const QString text = QString::fromStdString(app->Window().GetText(spec.name));
            if (text.isEmpty()) continue;
            SCOPED_TRACE(ControlName(spec.name));
            QTextLayout layout(text, app->Window().Control(spec.name)->font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns())
                for (quint32 glyph : run.glyphIndexes()) EXPECT_NE(glyph, 0u) << text.toStdString();
        }
    });
}

// Where controls overlap, the one that has to show lies above. Above all, the five target boxes show whole, though
// the labels beside them reach into them: with "12" in the month box, "1" must not hide under "年".
TEST_F(WindowLayout, OverlappingControlsStackSoThatEveryTargetBoxShowsWhole) {
    struct Target {
        Ctl box;
        const char* text;
    };
    const Target targets[] = {{Ctl::TargetYear, "2026"},
                              {Ctl::TargetMonth, "12"},
                              {Ctl::TargetDay, "28"},
                              {Ctl::TargetHour, "23"},
                              {Ctl::TargetMinute, "59"}};
    for (const Target& t : targets) app->Set(t.box, Prop::Text, std::string(t.text));
    Call([&] {
        qt::MainWindow& w = app->Window();
        // A widget's children are listed from the bottom of the stack up.
        const QObjectList stack = w.children();
        for (const Overlap& o : Overlaps()) {
            const Ctl above = DrawnAbove(o.first, o.second);
            if (above == Ctl::Count) continue;
            const Ctl below = above == o.first ? o.second : o.first;
            EXPECT_GT(stack.indexOf(w.Control(above)), stack.indexOf(w.Control(below)))
                << ControlName(above) << " lies beneath " << ControlName(below);
        }

        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();  // no text cursor in any box
        const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(TAVRO_SCREENSHOT_DIR);
        EXPECT_TRUE(shot.save(QStringLiteral(TAVRO_SCREENSHOT_DIR "/linux-target-boxes.png")));
        const qreal scale = shot.devicePixelRatio();
        const QRgb face = w.palette().color(QPalette::Window).rgb();
        for (const Target& t : targets) {
            SCOPED_TRACE(ControlName(t.box));
            auto* edit = qobject_cast<QLineEdit*>(w.Control(t.box));
            ASSERT_NE(edit, nullptr);
            const QRgb green = edit->palette().color(QPalette::Base).rgb();
            const QRect r(edit->mapTo(&w, QPoint(0, 0)) * scale, edit->size() * scale);
            ASSERT_TRUE(shot.rect().contains(r));
            int windowBackground = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) windowBackground += shot.pixel(x, y) == face;
            EXPECT_EQ(windowBackground, 0) << "pixels of the window's background inside the box";
            // The first digit lies between the text cursor's places before and after it.
            edit->setCursorPosition(0);
            const int from = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            edit->setCursorPosition(1);
            const int to = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            ASSERT_LT(from, to);
            bool ink = false;
            for (int y = r.top(); y <= r.bottom() && !ink; ++y)
                for (int x = r.left() + static_cast<int>(from * scale);
                     x < r.left() + static_cast<int>(to * scale) && !ink; ++x)
                    ink = shot.pixel(x, y) != green && shot.pixel(x, y) != face;
            EXPECT_TRUE(ink) << "no ink of the first digit of " << t.text;
        }
    });
}

// Every text the program writes while it runs stays inside its own label and out of every other control that shows
// something: the pixels that the value changes all lie there. A text too long is cut with "…" and shown whole as
// the label's tooltip; one that fits has no tooltip. At the scale factor of the run (QT_SCALE_FACTOR; the test runs
// at several).
TEST_F(WindowLayout, EveryValueStaysInsideItsOwnLabel) {
    using test::Fit;
    using test::RealValue;
    const std::vector<RealValue> rows = test::RealValues();
    ASSERT_EQ(test::kLongestLinuxName.size(), 63u);

    // The facts come from the computer's facts port as the window starts, as on a real computer.
    app.reset();
    system.facts = LoopbackComputer::Facts{test::kLongestLinuxName, "AMD Ryzen 7 5800H with Radeon Graphics         ",
                                           "192.168.100.200", 1048576};
    app = std::make_unique<RunningApp>(system, clock);
    // Cutting a text changes nothing that the window port reads back: the reminder's balloon reads these whole.
    EXPECT_EQ(app->Text(Ctl::ComputerName), system.facts->computerName);
    EXPECT_EQ(app->Text(Ctl::ProcessorName), system.facts->processorName);
    Call([&] {
        EXPECT_EQ(app->Window().Control(Ctl::ProcessorName)->toolTip().toStdString(), system.facts->processorName);
        EXPECT_EQ(app->Window().Control(Ctl::MemorySize)->toolTip().toStdString(), "");
    });

    // What shows on the window besides the values: every placed control but the frames, the status strip and the
    // labels that stay empty.
    const std::set<Ctl> background = {Ctl::InfoBackdrop, Ctl::IpBackdrop, Ctl::SpareLabel};
    for (const RealValue& row : rows) {
        SCOPED_TRACE(std::string(ControlName(row.label)) + " \"" + row.value + "\"");
        Call([&] {
            qt::MainWindow& w = app->Window();
            if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();  // no text cursor in any box
            w.SetText(row.label, "");
            const QImage without = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
            w.SetText(row.label, row.value);
            const QImage with = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(w.GetText(row.label), row.value);
            ASSERT_EQ(with.size(), without.size());

            // The controls' rectangles in the picture's pixels, as the painter maps them.
            const qreal scale = with.devicePixelRatio();
            const auto pixels = [&](QWidget* c) {
                const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
                return QRect(QPoint(qRound(r.left() * scale), qRound(r.top() * scale)),
                             QPoint(qRound((r.right() + 1) * scale) - 1, qRound((r.bottom() + 1) * scale) - 1));
            };
            const QRect own = pixels(w.Control(row.label));
            std::vector<std::pair<Ctl, QRect>> shown;
            for (const ControlSpec& spec : Layout())
                if (HasWidget(spec.kind) && PaintOf(spec.kind) != Paint::Background && !background.count(spec.name) &&
                    spec.name != row.label)
                    shown.emplace_back(spec.name, pixels(w.Control(spec.name)));

            int changed = 0, outside = 0;
            std::set<std::string> where;  // what the stray pixels lie in
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x) {
                    if (with.pixel(x, y) == without.pixel(x, y)) continue;
                    ++changed;
                    bool stray = !own.contains(x, y);
                    if (stray) where.insert("outside the label");
                    for (const auto& [control, r] : shown) {
                        if (!r.contains(x, y)) continue;
                        stray = true;
                        where.insert(ControlName(control));
                    }
                    outside += stray;
                }
            EXPECT_GT(changed, 0) << "the value left no ink";
            std::string places;
            for (const std::string& p : where) places += " " + p;
            EXPECT_EQ(outside, 0) << "pixels of the value beyond its part of the label, in" << places;

            const std::string tip = w.Control(row.label)->toolTip().toStdString();
            switch (row.fit) {
                case Fit::Cut:
                    EXPECT_EQ(tip, row.value) << "cut, and not shown whole as the tooltip";
                    break;
                case Fit::Fits:
                    EXPECT_EQ(tip, "") << "shown whole, and a tooltip all the same";
                    break;
                case Fit::Either:
                    EXPECT_TRUE(tip.empty() || tip == row.value) << tip;
                    break;
            }
        });
    }

    // For people to look at: the longest value of each label, all together.
    Call([&] {
        qt::MainWindow& w = app->Window();
        for (const RealValue& row : rows)
            if (row.value.size() > w.GetText(row.label).size()) w.SetText(row.label, row.value);
        QDir().mkpath(TAVRO_SCREENSHOT_DIR);
        const QString name = QStringLiteral("/linux-values-%1.png").arg(qRound(96 * w.devicePixelRatioF()));
        EXPECT_TRUE(w.grab().save(QStringLiteral(TAVRO_SCREENSHOT_DIR) + name));
    });
}

// A value that changes is drawn again only where it changed (the clock's last digits, a latency one digit longer):
// what then shows on the screen is what a whole drawing of the new text gives, nothing of the old text left.
TEST_F(WindowLayout, AValueDrawnAgainInPartShowsWhatAWholeDrawingShows) {
    const struct {
        Ctl label;
        std::vector<std::string> texts;  // each follows the one before
    } rows[] = {
        {Ctl::ClockLine,
         {"2026-12-13 9:05:07  星期天", "2026-12-13 9:05:08  星期天", "2026-12-13 9:05:59  星期天",
          "2026-12-13 9:06:00  星期天", "2026-12-14 10:00:00  星期一", "2026-12-14 9:59:59  星期一", "现在的网络时间",
          ""}},
        {Ctl::Latency, {" 9 毫秒", " 10 毫秒", " 1000 毫秒", " -1 毫秒", " 9 毫秒"}},
        {Ctl::ProcessorName,
         {"Intel(R) Core(TM) i5-10400 CPU @ 2.90GHz", "AMD Ryzen 7 5800H with Radeon Graphics         ",
          "Loongson-3A6000"}},
    };
    // The screen holds the window as it was drawn whole, before the first value changes: exposed and painted.
    ASSERT_TRUE(WaitUntil([&] {
        const QWindow* native = app->Window().windowHandle();
        return native && native->isExposed();
    }));
    Call([&] { app->Window().repaint(); });
    for (const auto& row : rows) {
        for (const std::string& text : row.texts) {
            SCOPED_TRACE(std::string(ControlName(row.label)) + " \"" + text + "\"");
            Call([&] {
                qt::MainWindow& w = app->Window();
                if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();  // no text cursor in any box
                w.SetText(row.label, text);
                // Drawn and sent to the X server as the event loop would, before the screen is read back.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
                const QImage screen = w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
                const QImage whole = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
                ASSERT_EQ(screen.size(), whole.size());
                EXPECT_EQ(DifferingPixels(screen, whole, w, w.Control(row.label)), 0)
                    << "pixels on the screen unlike a whole drawing of the text";
            });
        }
    }
}

// A value label lays its line out in pieces, a run of blanks or of what lies between them each, and draws the pieces
// that reach into what changed: the pixels are those that the style draws of the whole line at once.
TEST_F(WindowLayout, AValueShowsWhatTheStyleDrawsOfItsWholeLine) {
    std::vector<std::pair<Ctl, std::string>> values = {{Ctl::ClockLine, "2026-12-13 9:05:07  星期天"},
                                                       {Ctl::ClockLine, "2026-12-14 23:59:59  星期一"},
                                                       {Ctl::Latency, " 0 毫秒"},
                                                       {Ctl::Latency, " -1 毫秒"},
                                                       {Ctl::ProcessorName, "To Wa AV fi ffl"}};
    for (const test::RealValue& row : test::RealValues())
        if (row.fit == test::Fit::Fits) values.emplace_back(row.label, row.value);
    for (const auto& [label, value] : values) {
        Call([&, label = label, value = value] {
            qt::MainWindow& w = app->Window();
            if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();  // no text cursor in any box
            QWidget* c = w.Control(label);
            w.SetText(label, "");
            QImage expected = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
            w.SetText(label, value);
            const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
            {
                // The whole line as the style draws a label's text, where the label's line goes (LineTop).
                const Rect place = PlaceOf(label), box = TextBoxOf(label);
                const QRect inLabel(box.left - place.left, box.top - place.top, box.right - box.left,
                                    box.bottom - box.top);
                const int lineHeight = QFontMetrics(c->font(), c).height();
                const int top = LineTop(inLabel.top(), inLabel.top() + inLabel.height(), 0, lineHeight);
                QPainter p(&expected);
                p.translate(c->mapTo(&w, QPoint(0, 0)));
                p.setFont(c->font());
                p.setClipRect(inLabel);
                c->style()->drawItemText(&p, QRect(inLabel.left(), top, inLabel.width(), lineHeight),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, c->palette(), true,
                                         QString::fromStdString(value.substr(0, value.find_last_not_of(' ') + 1)),
                                         QPalette::WindowText);
            }
            EXPECT_EQ(DifferingPixels(shown, expected, w, c), 0)
                << "pixels unlike the style's drawing of the whole line: " << ControlName(label) << " \"" << value
                << "\"";
        });
    }
}

TEST_F(WindowLayout, ScreenshotOfTheMainWindow) {
    app->Tick(Ctl::ClockTimer);
    ASSERT_TRUE(WaitUntil([&] { return !app->Text(Ctl::ClockLine).empty(); }));
    const QString dir = TAVRO_SCREENSHOT_DIR;
    bool saved = false;
    Call([&] {
        QDir().mkpath(dir);
        const QPixmap picture = app->Window().grab();
        saved = picture.save(dir + "/linux-main.png");
    });
    EXPECT_TRUE(saved);
    std::printf("screenshot: %s/linux-main.png\n", TAVRO_SCREENSHOT_DIR);
}

}  // namespace
}  // namespace tavro::qttest
