// The Window port: every control's properties by name, read from and written to the widgets.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/qt/app/icons.h"
#include "platform/qt/app/main_window.h"
#include "platform/qt/app/widgets.h"

namespace tavro::qt {
namespace {

// Converts with QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// ValueLabel and GroupFrame are plain QWidget subclasses with no Q_OBJECT in their declarations,
// so qobject_cast cannot recognise them and dynamic_cast is used instead. Any other kind of widget
// reads as an empty string, as does a null widget, since every cast yields null for it.
std::string TextOf(QWidget* w) {
    if (auto* value = dynamic_cast<ValueLabel*>(w)) return value->Text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
    if (auto* frame = dynamic_cast<GroupFrame*>(w)) return frame->Caption().toStdString();
    return {};
}

// Widgets of any type not listed here are left untouched. A QComboBox gets its edit text set
// rather than its selection changed.
void SetTextOf(QWidget* w, const QString& text) {
    // The clock rewrites some captions every second with what they already show; spare the repaint.
    if (auto* value = dynamic_cast<ValueLabel*>(w)) {
        // SetValue returns at once when the text is unchanged and otherwise redraws only the
        // changed columns. That is why no comparison is needed here.
        value->SetValue(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text() != text) label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setEditText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* frame = dynamic_cast<GroupFrame*>(w)) {
        frame->SetCaption(text);
    }
}

}  // namespace

// A control whose index lies past the slots, or whose slot holds no widget, is skipped. kNoColour
// leaves the palette's text roles as they were. A GroupFrame also gets the colour directly,
// because it paints its caption with its own colour rather than from the palette.
void MainWindow::ShowTextColour(Ctl control) {
    const std::size_t i = static_cast<std::size_t>(control);
    if (i >= slots_.size() || !slots_[i].widget) return;
    QWidget* w = slots_[i].widget;
    const ControlSpec& spec = SpecOf(control);
    QPalette palette = w->palette();
    if (TextColourOf(control) != kNoColour) {
        const QColor colour = ColourOf(TextColourOf(control));
        if (auto* frame = dynamic_cast<GroupFrame*>(w)) frame->SetColour(colour);
        palette.setColor(QPalette::WindowText, colour);
        palette.setColor(QPalette::Text, colour);
    }
    if (spec.backColour != kNoColour) palette.setColor(QPalette::Base, ColourOf(spec.backColour));
    w->setPalette(palette);
}

// Each property falls back to a value of its own when the widget is missing or of the wrong kind:
// 0 for flags and positions, an empty string for text, and -1 for the selected index. The casts
// pass a null widget through as null.
Value MainWindow::GetWidgetProperty(Ctl control, Prop property) {
    QWidget* w = Control(control);
    switch (property) {
        case Prop::Visible:
            if (!w) return std::int64_t{0};
            // The window itself is judged by isVisible, so a window that was hidden reads as 0
            // even though its own flag is unset.
            if (control == Ctl::MainWindow) return std::int64_t{isVisible() ? 1 : 0};
            // The control's own flag: a control of a hidden window still counts as visible.
            return std::int64_t{w->isHidden() ? 0 : 1};
        case Prop::Text:
            // The title is read even when Control returns no widget for the window.
            if (control == Ctl::MainWindow) return windowTitle().toStdString();
            return w ? TextOf(w) : std::string();
        case Prop::Position:
            if (auto* bar = dynamic_cast<GradientBar*>(w)) return std::int64_t{bar->Position()};
            return std::int64_t{0};
        case Prop::Ticked:
            if (auto* button = qobject_cast<QAbstractButton*>(w)) return std::int64_t{button->isChecked() ? 1 : 0};
            return std::int64_t{0};
        case Prop::SelectedIndex:
            if (auto* combo = qobject_cast<QComboBox*>(w)) return std::int64_t{combo->currentIndex()};
            return std::int64_t{-1};
        default:
            break;
    }
    return std::int64_t{0};
}

void MainWindow::SetWidgetProperty(Ctl control, Prop property, const Value& value) {
    QWidget* w = Control(control);
    switch (property) {
        case Prop::Visible: {
            if (!w) return;
            const bool shown = AsInteger(value) != 0;
            if (control == Ctl::MainWindow) {
                if (!shown) {
                    hide();
                    return;
                }
                // Restoring a minimised window first makes show, raise and activateWindow bring it
                // up on screen rather than leave it in the taskbar.
                if (isMinimized()) showNormal();
                show();
                raise();
                activateWindow();
            } else {
                // Hiding a child hides its children too; their own flags, and so their Visible
                // reads, stay as they were.
                w->setVisible(shown);
            }
            return;
        }
        case Prop::Text:
            if (control == Ctl::MainWindow) {
                setWindowTitle(Q(AsText(value)));
            } else if (w) {
                SetTextOf(w, Q(AsText(value)));
            }
            return;
        case Prop::Position:
            // SetPosition clamps to 0..100, so 150 shows as a full bar and -5 as an empty one.
            if (auto* bar = dynamic_cast<GradientBar*>(w)) bar->SetPosition(static_cast<int>(AsInteger(value)));
            return;
        case Prop::Ticked: {
            auto* button = qobject_cast<QAbstractButton*>(w);
            if (!button) return;
            const bool ticked = AsInteger(value) != 0;
            if (!ticked && button->autoExclusive()) {
                // Qt keeps one radio button of a group ticked; the window may clear them all, as a click cannot.
                button->setAutoExclusive(false);
                button->setChecked(false);
                button->setAutoExclusive(true);
            } else {
                // Ticking one radio button of the group clears the others, as a click does.
                button->setChecked(ticked);
            }
            return;
        }
        case Prop::SelectedIndex:
            // Any widget other than a combo box ignores the request.
            if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setCurrentIndex(static_cast<int>(AsInteger(value)));
            return;
        default:
            return;
    }
}

}  // namespace tavro::qt
