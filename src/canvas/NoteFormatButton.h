#pragma once

#include "canvas/HoverButton.h"

#include <QFont>

namespace mosaro {

// A button of the note format bar: a hover button that shows a glyph and a title side by side
// (the alignment symbol followed by "▾") in its own font, and knows the width it needs.
class NoteFormatButton : public HoverButton
{
    Q_OBJECT
public:
    static constexpr double height = 24;
    static constexpr double padding = 6;
    static constexpr double glyphSide = 16;
    static constexpr double glyphGap = 2;

    explicit NoteFormatButton(QWidget* parent = nullptr);

    QFont titleFont() const { return m_titleFont; }
    void setTitleFont(const QFont& font);
    double minimumWidth() const { return m_minimumWidth; }
    void setMinimumWidth(double width) { m_minimumWidth = width; }
    // The width of the glyph and the title with the padding, at least the minimum width.
    double fittingWidth() const;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;

private:
    QFont m_titleFont;
    double m_minimumWidth = 24;
};

} // namespace mosaro
