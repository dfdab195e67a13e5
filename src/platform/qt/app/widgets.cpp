#include "platform/qt/app/widgets.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <string>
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

int GradientBar::FilledWidth(int position) const {
    return (width() - 2) * position / 100;
}

void GradientBar::SetPosition(int position) {
    position = qBound(0, position, 100);
    if (position == position_) return;
    // The gradient's colour at a pixel depends on where it lies in the bar, not on how far the bar is filled: only
    // the columns between the old end and the new one change.
    const int before = FilledWidth(position_), after = FilledWidth(position);
    position_ = position;
    if (before != after) update(1 + std::min(before, after), 1, std::abs(after - before), height() - 2);
}

void GradientBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().color(QPalette::Base));
    const int inner = r.width() - 2;
    const int filled = FilledWidth(position_);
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
    // Two lines one pixel wide, filled as the rectangles a pen's lines cover (centred on their pixels, which gives
    // the same device pixels at every scale): the same picture at a fraction of a pen's cost, and the clock's label
    // above the strip has them drawn again every second.
    QPainter p(this);
    p.fillRect(QRectF(-0.5, -0.5, width(), 1), palette().color(QPalette::Mid));
    p.fillRect(QRectF(-0.5, 0.5, width(), 1), palette().color(QPalette::Light));
}

ValueLabel::ValueLabel(QWidget* parent, const QRect& textBox) : QWidget(parent), box_(textBox) {}

ValueLabel::~ValueLabel() = default;

void ValueLabel::SetValue(const QString& text) {
    if (text == text_) return;
    text_ = text;
    Fit();
}

void ValueLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        line_.reset();
        Fit();
        update();
    }
}

QRect ValueLabel::LineRect() const {
    const int lineHeight = QFontMetrics(font(), this).height();
    // The label's own line is at its top, beside its caption.
    const int top = LineTop(box_.top(), box_.top() + box_.height(), 0, lineHeight);
    return QRect(box_.left(), top, box_.width(), lineHeight);
}

std::unique_ptr<QTextLayout> ValueLabel::LayOut(const QString& text) const {
    auto layout = std::make_unique<QTextLayout>(text, font(), this);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    // Kept whole after the layout, so that drawing it shapes nothing again.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(box_.width());
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

void ValueLabel::Fit() {
    // Each text measured is laid out once: the one that shows is kept, measured and drawn from then on.
    std::unique_ptr<QTextLayout> measured;
    const auto widthOf = [&](std::string_view part) {
        measured = LayOut(QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size())));
        return static_cast<int>(std::ceil(measured->lineAt(0).horizontalAdvance()));
    };
    const FittedLine fitted = FitToWidth(text_.toStdString(), box_.width(), widthOf);
    // The whole text where the line shows less of it; no tip where it shows all.
    const QString tip = fitted.cut ? text_ : QString();
    if (toolTip() != tip) setToolTip(tip);
    const std::string before = shown_.toStdString();
    if (line_ && fitted.shown == before) return;
    const QString shown = QString::fromStdString(fitted.shown);
    if (!measured || measured->text() != shown) measured = LayOut(shown);
    std::unique_ptr<QTextLayout> old = std::move(line_);
    line_ = std::move(measured);
    shown_ = shown;
    const QRect lineRect = LineRect();
    if (!old) {
        update(box_);
        return;
    }

    // Only the part between what the two lines share at their ends is drawn again. Where that part is as wide in
    // both, the common end stays in place; otherwise it moves, and the line is drawn again to its longer end.
    const CommonEnds ends = CommonEndsOf(before, fitted.shown);
    const auto units = [](const std::string& text, std::size_t from, std::size_t bytes) {
        return static_cast<int>(QString::fromUtf8(text.data() + from, static_cast<qsizetype>(bytes)).size());
    };
    const int sameEnd = units(before, before.size() - ends.sameEnd, ends.sameEnd);
    const QTextLine was = old->lineAt(0), is = line_->lineAt(0);
    const qreal from = is.cursorToX(units(fitted.shown, 0, ends.sameStart));
    const qreal oldEnd = was.cursorToX(static_cast<int>(old->text().size()) - sameEnd);
    const qreal newEnd = is.cursorToX(static_cast<int>(shown.size()) - sameEnd);
    const qreal to =
        std::abs(oldEnd - newEnd) < 0.01 ? newEnd : std::max(was.horizontalAdvance(), is.horizontalAdvance());
    // Ink may reach a little past a glyph's advance (antialiasing, hinting), and marks above or below the line:
    // the whole height of the box is drawn again.
    const int slack = 2;
    const int left = lineRect.left() + static_cast<int>(std::floor(from)) - slack;
    const int right = lineRect.left() + static_cast<int>(std::ceil(to)) + slack;
    update(QRect(left, box_.top(), right - left, box_.height()) & box_);
}

void ValueLabel::paintEvent(QPaintEvent*) {
    if (shown_.isEmpty() || !line_) return;
    QPainter p(this);
    p.setClipRect(box_);
    const QRect lineRect = LineRect();
    if (!isEnabled()) {
        // The style's look for a disabled text, which some styles etch.
        style()->drawItemText(&p, lineRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, palette(), false, shown_,
                              foregroundRole());
        return;
    }
    // What the style draws for an enabled text, without shaping it again.
    p.setPen(palette().color(foregroundRole()));
    line_->draw(&p, lineRect.topLeft());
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
