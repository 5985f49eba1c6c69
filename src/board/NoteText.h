#pragma once

#include "board/RGBA.h"

#include <QFont>
#include <QString>

namespace mosaro {

// The paragraph metrics of note text, in board points. `alignment` is the stored raw alignment
// value of a note (0 left, 1 right, 2 centre, 3 justified, 4 natural).
struct NoteParagraphStyle
{
    qint64 alignment = 0;
    double lineSpacing = 0;
    double paragraphSpacing = 0;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    double tailIndent = 0;
    double defaultTabInterval = 24;

    friend bool operator==(const NoteParagraphStyle&, const NoteParagraphStyle&) = default;
};

// The look of note text: font, colour and paragraph style. A note has one style throughout.
struct NoteTextAttributes
{
    QFont font;
    RGBA foreground = RGBA::white;
    NoteParagraphStyle paragraph;

    friend bool operator==(const NoteTextAttributes&, const NoteTextAttributes&) = default;
};

// Styled note text: the characters and the one style they are set in. This is what the
// renderer draws, what the note sizing measures and what the in-place editor shows.
struct NoteText
{
    QString string;
    NoteTextAttributes attributes;

    bool isEmpty() const { return string.isEmpty(); }
    friend bool operator==(const NoteText&, const NoteText&) = default;
};

} // namespace mosaro
