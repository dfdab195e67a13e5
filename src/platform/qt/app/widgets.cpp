#include "platform/qt/app/widgets.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {

// Whether a text is drawn the same laid out piece by piece, each run of blanks and each run between them by itself,
// as laid out whole: no character of it is shaped with its neighbours across a blank, or reordered. So for left-to-
// right text of the scripts whose characters stand each for one glyph, positioned only by their own advance and by
// kerning within a word (Latin, Greek, Cyrillic, the CJK scripts and Hangul syllables, digits and punctuation).
// Marks, joiners and other format characters, right-to-left text and characters beyond the BMP take the whole line.
bool DrawnTheSameInPieces(const QString& text) {
    for (const QChar c : text) {
        if (c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Format) return false;
        switch (c.direction()) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirRLI:
            case QChar::DirLRE:
            case QChar::DirLRO:
            case QChar::DirLRI:
            case QChar::DirFSI:
            case QChar::DirPDF:
            case QChar::DirPDI:
            case QChar::DirNSM:
                return false;
            default:
                break;
        }
        switch (c.script()) {
            case QChar::Script_Common:
            case QChar::Script_Latin:
            case QChar::Script_Greek:
            case QChar::Script_Cyrillic:
            case QChar::Script_Han:
            case QChar::Script_Hiragana:
            case QChar::Script_Katakana:
            case QChar::Script_Bopomofo:
                break;
            case QChar::Script_Hangul:
                // Syllables only: jamo join into syllables.
                if (c.unicode() < 0xAC00 || c.unicode() > 0xD7A3) return false;
                break;
            default:
                return false;
        }
    }
    return true;
}

// A line's pieces laid out before, for the next texts; a clock makes a new piece every second, so the store is
// emptied whenever it grows past this.
constexpr int kMostPiecesKept = 64;

}  // namespace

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
        laidOut_.clear();
        line_.clear();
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

std::shared_ptr<const QTextLayout> ValueLabel::LayOut(const QString& text) {
    if (const auto found = laidOut_.constFind(text); found != laidOut_.constEnd()) return *found;
    auto layout = std::make_shared<QTextLayout>(text, font(), this);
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
    if (laidOut_.size() >= kMostPiecesKept) laidOut_.clear();
    laidOut_.insert(text, layout);
    return layout;
}

std::vector<ValueLabel::Piece> ValueLabel::Pieces(const QString& text) {
    std::vector<Piece> pieces;
    qreal x = 0;
    const auto add = [&](int from, int to) {
        const QString part = text.mid(from, to - from);
        Piece piece{from, x, LayOut(part), part.count(QLatin1Char(' ')) == part.size()};
        x += piece.layout->lineAt(0).horizontalAdvance();
        pieces.push_back(std::move(piece));
    };
    if (!DrawnTheSameInPieces(text)) {
        add(0, static_cast<int>(text.size()));
        return pieces;
    }
    for (int from = 0; from < text.size();) {
        const bool blank = text[from] == QLatin1Char(' ');
        int to = from + 1;
        while (to < text.size() && (text[to] == QLatin1Char(' ')) == blank) ++to;
        add(from, to);
        from = to;
    }
    return pieces;
}

qreal ValueLabel::XOf(const std::vector<Piece>& pieces, int index) {
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (index >= it->start) return it->x + it->layout->lineAt(0).cursorToX(index - it->start);
    return 0;
}

qreal ValueLabel::WidthOf(const std::vector<Piece>& pieces) {
    return pieces.empty() ? 0 : pieces.back().x + pieces.back().layout->lineAt(0).horizontalAdvance();
}

void ValueLabel::Fit() {
    // The last text measured is kept: mostly the one that then shows.
    QString measuredText;
    std::vector<Piece> measured;
    const auto widthOf = [&](std::string_view part) {
        measuredText = QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
        measured = Pieces(measuredText);
        return static_cast<int>(std::ceil(WidthOf(measured)));
    };
    const FittedLine fitted = FitToWidth(text_.toStdString(), box_.width(), widthOf);
    // The whole text where the line shows less of it; no tip where it shows all.
    const QString tip = fitted.cut ? text_ : QString();
    if (toolTip() != tip) setToolTip(tip);
    const std::string before = shown_.toStdString();
    if (!line_.empty() && fitted.shown == before) return;
    const QString shown = QString::fromStdString(fitted.shown);
    const QString was = shown_;
    std::vector<Piece> old = std::move(line_);
    line_ = measuredText == shown ? std::move(measured) : Pieces(shown);
    shown_ = shown;
    if (old.empty()) {
        update(box_);
        return;
    }

    // Only the part between what the two lines share at their ends is drawn again. Where that part is as wide in
    // both, the common end stays in place, and of the part only what is not blank needs drawing; otherwise the
    // common end moves, and the line is drawn again to its longer end.
    const CommonEnds ends = CommonEndsOf(before, fitted.shown);
    const int start = static_cast<int>(QString::fromUtf8(before.data(), static_cast<qsizetype>(ends.sameStart)).size());
    const int sameEnd = static_cast<int>(
        QString::fromUtf8(before.data() + before.size() - ends.sameEnd, static_cast<qsizetype>(ends.sameEnd)).size());
    const int oldEnd = static_cast<int>(was.size()) - sameEnd, newEnd = static_cast<int>(shown.size()) - sameEnd;
    qreal from = XOf(line_, start), to = 0;
    if (std::abs(XOf(old, oldEnd) - XOf(line_, newEnd)) < 0.01) {
        const auto inked = [](const QString& text, const std::vector<Piece>& pieces, int a, int b, qreal& left,
                              qreal& right) {
            while (b > a && text[b - 1] == QLatin1Char(' ')) --b;
            while (a < b && text[a] == QLatin1Char(' ')) ++a;
            if (a == b) return;
            left = std::min(left, XOf(pieces, a));
            right = std::max(right, XOf(pieces, b));
        };
        qreal left = std::numeric_limits<qreal>::max(), right = std::numeric_limits<qreal>::lowest();
        inked(was, old, start, oldEnd, left, right);
        inked(shown, line_, start, newEnd, left, right);
        if (left > right) return;  // blanks for blanks: nothing to see
        from = left;
        to = right;
    } else {
        to = std::max(WidthOf(old), WidthOf(line_));
    }
    // Ink may reach a little past a glyph's advance (antialiasing, hinting), and marks above or below the line:
    // the whole height of the box is drawn again.
    const int slack = 2;
    const QRect lineRect = LineRect();
    const int left = lineRect.left() + static_cast<int>(std::floor(from)) - slack;
    const int right = lineRect.left() + static_cast<int>(std::ceil(to)) + slack;
    update(QRect(left, box_.top(), right - left, box_.height()) & box_);
}

void ValueLabel::paintEvent(QPaintEvent* event) {
    if (shown_.isEmpty() || line_.empty()) return;
    QPainter p(this);
    p.setClipRect(box_);
    const QRect lineRect = LineRect();
    if (!isEnabled()) {
        // The style's look for a disabled text, which some styles etch.
        style()->drawItemText(&p, lineRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, palette(), false, shown_,
                              foregroundRole());
        return;
    }
    // What the style draws for an enabled text, without shaping it again: the pieces that reach into what is
    // drawn again, with room for ink a little beyond their advance.
    p.setPen(palette().color(foregroundRole()));
    const QRect dirty = event->rect();
    const int reach = std::max(2, lineRect.height() / 4);
    for (const Piece& piece : line_) {
        if (piece.blank) continue;
        const qreal left = lineRect.left() + piece.x;
        const qreal right = left + piece.layout->lineAt(0).horizontalAdvance();
        if (right + reach < dirty.left() || left - reach > dirty.right() + 1) continue;
        piece.layout->draw(&p, QPointF(left, lineRect.top()));
    }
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
