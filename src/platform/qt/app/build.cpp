// Building the window from the layout table: one loop creates a widget for every row, at its layout pixels. Qt
// scales those by the screen's device pixel ratio.
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/qt/app/icons.h"
#include "platform/qt/app/main_window.h"
#include "platform/qt/app/widgets.h"

namespace tavro::qt {
namespace {

// The layout's outer size is a Windows window's, frame and title bar included; its controls fill the client area
// that such a frame leaves: 3 px borders and a 23 px title bar at 96 DPI. Here the desktop puts its own frame around
// that same client area.
constexpr int kWindowsBorder = 3;
constexpr int kWindowsTitleBar = 23;
// The Windows program's font: 9 points, 12 pixels high.
constexpr int kFontPixels = 12;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8 ? utf8 : "");
}

}  // namespace

QColor ColourOf(Colour bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

QIcon IconOf(Icon icon) {
    switch (icon) {
        case Icon::A:
            return QIcon(QStringLiteral(":/icons/a.ico"));
        case Icon::B:
            return QIcon(QStringLiteral(":/icons/b.ico"));
        case Icon::C:
            return QIcon(QStringLiteral(":/icons/c.ico"));
        case Icon::D:
            return QIcon(QStringLiteral(":/icons/d.ico"));
        case Icon::None:
            break;
    }
    return QIcon();
}

void MainWindow::CreateControls() {
    const WindowSpec& spec = MainWindowSpec();
    setWindowTitle(Text(spec.title));
    setWindowIcon(IconOf(spec.icon));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(spec.width - 2 * kWindowsBorder, spec.height - kWindowsTitleBar - 2 * kWindowsBorder);
    move(spec.left, spec.top);
    QFont base = font();
    base.setPixelSize(kFontPixels);
    setFont(base);

    for (const ControlSpec& c : Layout()) {
        QWidget* w = CreateControl(c);
        slots_[static_cast<std::size_t>(c.name)].widget = w;
        if (!w) continue;
        int left = c.left, top = c.top;
        if (c.parent != Ctl::MainWindow) {
            const ControlSpec& group = SpecOf(c.parent);
            left += group.left;
            top += group.top;
        }
        // A fixed size, as laid out: a control whose text changes (the clock, every second) then asks its parent for no
        // new layout, which would cost the window one more event each time.
        w->move(left, top);
        w->setFixedSize(c.width, c.height);
        w->setEnabled(!(c.flags & kDisabled));
        w->setFocusPolicy((c.flags & kTabStop) ? Qt::StrongFocus : Qt::NoFocus);
        if (c.flags & kHandCursor) w->setCursor(Qt::PointingHandCursor);
        if (c.font.face) {
            QFont own(QString::fromUtf8(c.font.face));
            own.setPixelSize(std::abs(c.font.height));
            own.setUnderline(c.font.underline);
            w->setFont(own);
        }
        ShowTextColour(c.name);
    }
    // Where controls overlap, the one that has to show lies above (DrawnAbove): raised from the bottom up, the frames
    // and the status strip first, then the see-through labels and radio buttons, then the controls that fill their
    // rectangles, each kind in the table's order. So an edit box that a label's rectangle reaches into shows whole,
    // and ">>" lies above the path box. Raising leaves the tab order alone.
    for (Paint layer : {Paint::Background, Paint::SeeThrough, Paint::Opaque}) {
        for (const ControlSpec& c : Layout()) {
            QWidget* w = slots_[static_cast<std::size_t>(c.name)].widget;
            if (w && PaintOf(c.kind) == layer) w->raise();
        }
    }

    const UnitSpec& units = Units();
    tray_ = std::make_unique<QSystemTrayIcon>(IconOf(units.trayIcon));
    tray_->setToolTip(Text(units.trayTip));
    tray_->show();
}

QWidget* MainWindow::CreateControl(const ControlSpec& c) {
    switch (c.kind) {
        case Kind::GroupBox: {
            auto* frame = new GroupFrame(this);
            frame->SetCaption(Text(c.caption));
            return frame;
        }
        case Kind::PictureBox: {
            auto* picture = new QLabel(this);
            picture->setPixmap(IconOf(c.icon).pixmap(std::min(c.width, c.height)));
            picture->setAlignment(Qt::AlignCenter);
            return picture;
        }
        case Kind::Label:
        case Kind::TransparentLabel: {
            if (c.flags & kValue) {
                const Rect own = PlaceOf(c.name), box = TextBoxOf(c.name);
                return new ValueLabel(
                    this, QRect(box.left - own.left, box.top - own.top, box.right - box.left, box.bottom - box.top));
            }
            auto* label = new QLabel(Text(c.caption), this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Labels laid out for one line clip a text too long for them instead of wrapping it out of sight.
            label->setWordWrap(c.height >= 27);
            return label;
        }
        case Kind::Edit: {
            auto* edit = new QLineEdit(Text(c.caption), this);
            edit->setFrame(!(c.flags & kNoBorder));
            edit->setValidator(new TypingRule(edit, (c.flags & kDigitsOnly) != 0, c.maxLength));
            edit->setTextMargins(0, 0, 0, 0);
            return edit;
        }
        case Kind::Button:
            return new QPushButton(Text(c.caption), this);
        case Kind::RadioButton:
            return new QRadioButton(Text(c.caption), this);
        case Kind::CheckBox:
            return new QCheckBox(Text(c.caption), this);
        case Kind::ComboBox: {
            auto* combo = new QComboBox(this);
            // Editable, so that it can show a text that is none of its items ("选择方式").
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (const char* item : c.items) combo->addItem(Text(item));
            combo->setCurrentIndex(-1);
            combo->setEditText(Text(c.caption));
            return combo;
        }
        case Kind::ProgressBar:
            return new GradientBar(this);
        case Kind::StatusBar:
            return new StatusStrip(this);
        default:
            return nullptr;  // timers, the dialog, the tray icon and the menu have no widget of their own
    }
}

}  // namespace tavro::qt
