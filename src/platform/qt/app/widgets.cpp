#include "platform/qt/app/widgets.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <cmath>
#include <string_view>

#include "core/fit.h"

namespace tavro::qt {

void GroupFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics metrics(font());
    const int half = metrics.height() / 2;
    // An etched line: dark, with a light one inside it.
    const QRect frame = rect().adjusted(0, half, -1, -1);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    if (caption_.isEmpty()) return;
    const QRect text(6, 0, metrics.horizontalAdvance(caption_) + 4, metrics.height());
    p.fillRect(text, palette().color(QPalette::Window));
    p.setPen(isEnabled() ? colour_ : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

void GradientBar::SetPosition(int position) {
    position = qBound(0, position, 100);
    if (position == position_) return;
    position_ = position;
    update();
}

void GradientBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Base));
    const int inner = r.width() - 2;
    const int filled = inner * position_ / 100;
    if (filled > 0) {
        QLinearGradient gradient(1, 0, 1 + inner, 0);
        gradient.setColorAt(0, QColor(0, 136, 255));
        gradient.setColorAt(1, QColor(255, 0, 0));
        p.fillRect(QRect(1, 1, filled, r.height() - 2), gradient);
    }
    p.setPen(QColor(0, 128, 0));
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void StatusStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width() - 1, 0);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 1, width() - 1, 1);
}

ValueLabel::ValueLabel(QWidget* parent, const QRect& textBox) : QLabel(parent), box_(textBox) {
    setTextFormat(Qt::PlainText);
}

void ValueLabel::SetValue(const QString& text) {
    setText(text);
    Fit();
}

void ValueLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) Fit();
}

void ValueLabel::Fit() {
    const QFontMetricsF metrics(font(), this);
    const auto widthOf = [&metrics](std::string_view part) {
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromUtf8(part.data(), part.size()))));
    };
    const FittedLine line = FitToWidth(text().toStdString(), box_.width(), widthOf);
    shown_ = QString::fromStdString(line.shown);
    // The whole text where the line shows less of it; no tip where it shows all.
    setToolTip(line.cut ? text() : QString());
    update();
}

void ValueLabel::paintEvent(QPaintEvent*) {
    if (shown_.isEmpty()) return;
    QPainter p(this);
    p.setClipRect(box_);
    const int lineHeight = QFontMetrics(font(), this).height();
    // The label's own line is at its top, beside its caption.
    const int top = LineTop(box_.top(), box_.top() + box_.height(), 0, lineHeight);
    style()->drawItemText(&p, QRect(box_.left(), top, box_.width(), lineHeight),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, palette(), isEnabled(), shown_,
                          foregroundRole());
}

namespace {
qsizetype NonDigits(const QString& s) {
    qsizetype n = 0;
    for (const QChar c : s) n += c < QLatin1Char('0') || c > QLatin1Char('9');
    return n;
}
}  // namespace

// Judged against what the box holds: only what the user adds is refused, so a text the program wrote may still be
// edited down.
QValidator::State TypingRule::validate(QString& input, int&) const {
    const QString before = edit_->text();
    if (digitsOnly_ && NonDigits(input) > NonDigits(before)) return Invalid;
    if (maxLength_ > 0 && input.size() > maxLength_ && input.size() > before.size()) return Invalid;
    return Acceptable;
}

}  // namespace tavro::qt
