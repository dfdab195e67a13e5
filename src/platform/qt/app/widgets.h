// What the window paints itself: the group boxes with their coloured captions, the gradient progress bar, the status
// bar strip and the labels the program writes while it runs; and the edit boxes' input rule.
#pragma once

#include <QColor>
#include <QHash>
#include <QLineEdit>
#include <QValidator>
#include <QWidget>
#include <memory>
#include <vector>

class QTextLayout;

namespace tavro::qt {

// A frame with its caption on the top edge, in the caption's own colour.
class GroupFrame final : public QWidget {
public:
    using QWidget::QWidget;
    void SetCaption(const QString& caption) {
        caption_ = caption;
        update();
    }
    QString Caption() const { return caption_; }
    void SetColour(const QColor& colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    QColor colour_ = Qt::black;
};

// A bar filled left to right in proportion to its position (0..100), its colour running from blue to red across the
// full width so that a higher load shows redder.
class GradientBar final : public QWidget {
public:
    // It paints every pixel of its own, so nothing beneath it (its group box, the window) is painted again each time
    // the load changes.
    explicit GradientBar(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    int Position() const { return position_; }
    void SetPosition(int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // How many of the pixels inside the frame a position fills.
    int FilledWidth(int position) const;

    int position_ = 0;
};

// The status bar: a strip along the bottom edge that holds nothing of its own.
class StatusStrip final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label that the program writes while it runs (the computer's facts, the latency, the clock line): one line in
// the part of the label that shows (its text box, TextBoxOf), cut with "…" where the text is too long for it, and
// then the whole text as its tooltip. A plain widget, not a QLabel: a QLabel given a new text repaints all of itself
// and asks its parent for a new layout, where the clock's next second needs only its last digits drawn again.
class ValueLabel final : public QWidget {
public:
    // `textBox` in the label's own pixels.
    ValueLabel(QWidget* parent, const QRect& textBox);
    ~ValueLabel() override;
    // The whole text, also where the line shows less of it.
    QString Text() const { return text_; }
    // Sets the whole text, and redraws the part of the line that changed.
    void SetValue(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // One piece of the shown line: a run of blanks, or of what lies between them, laid out by itself (the whole line
    // where its text must be laid out whole), and where it starts.
    struct Piece {
        int start = 0;  // in the line's UTF-16 units
        qreal x = 0;
        std::shared_ptr<const QTextLayout> layout;
        bool blank = false;  // blanks only: no ink
    };

    // Fits the text to the box; the part of the line that now shows otherwise is redrawn.
    void Fit();
    // The line's rectangle in the label: the text box's width, one line high.
    QRect LineRect() const;
    // One line of `text` in the label's font, laid out once for measuring and drawing, and kept a while.
    std::shared_ptr<const QTextLayout> LayOut(const QString& text);
    std::vector<Piece> Pieces(const QString& text);
    static qreal XOf(const std::vector<Piece>& pieces, int index);
    static qreal WidthOf(const std::vector<Piece>& pieces);

    QRect box_;
    QString text_;
    QString shown_;            // what the line shows of the text
    std::vector<Piece> line_;  // shown_ laid out; nothing before the first text
    // Pieces laid out for this label: the next second's clock lays out only the time again, not its date or day.
    QHash<QString, std::shared_ptr<QTextLayout>> laidOut_;
};

// What the user may type into an edit box: digits only where the layout says so, and no more than the limit.
// Texts that the program writes are not cut, as on Windows, where the limit binds only the user.
class TypingRule final : public QValidator {
public:
    TypingRule(QLineEdit* edit, bool digitsOnly, int maxLength)
        : QValidator(edit), edit_(edit), digitsOnly_(digitsOnly), maxLength_(maxLength) {}
    State validate(QString& input, int& pos) const override;

private:
    QLineEdit* edit_;
    bool digitsOnly_;
    int maxLength_;  // 0: none
};

}  // namespace tavro::qt
