#pragma once

#include "platform/View.h"

#include <QFont>
#include <QString>

namespace mosaro {

// A text label that draws itself, so its alpha and colour are ours: the text, its font and
// colour, and a size that fits the text. It shows one line unless it wraps words.
class Label : public View
{
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    // Where the text sits across the label (left unless set), and how a text too long for the
    // label is shortened (not at all unless set).
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment horizontal);
    void setElideMode(Qt::TextElideMode mode);
    // A label that wraps words breaks its text into lines that fit its width, and starts a new
    // line at each line break of the text.
    void setWrapsWords(bool wraps);
    // The room kept free at each side of the text: the small margin a system label has, unless
    // set (a label that is its own plate keeps more).
    void setHorizontalMargin(double margin);

    // The size the text needs with its side margins: on one line, or, when the label wraps words,
    // in lines that keep the label no wider than maxWidth. A label of that size shows the same
    // lines.
    QSizeF fittingSize() const;
    QSizeF fittingSize(double maxWidth) const;
    void sizeToFit() { setFrameSize(fittingSize()); }

    static constexpr double horizontalMargin = 2;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::white;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    Qt::TextElideMode m_elideMode = Qt::ElideNone;
    bool m_wrapsWords = false;
    double m_horizontalMargin = horizontalMargin;
};

} // namespace mosaro
