#pragma once

#include <QString>

namespace mosaro {

// The text of a note being edited, and the part of it the editor's document shows.
//
// The note's own characters are the truth: the document only shows them, one document position
// per character, so that an edit there maps back exactly and characters nobody touched are never
// converted. A line feed, a lone carriage return and a paragraph separator show as a paragraph
// break; the carriage return of a CR LF pair as a word joiner (the pair is one break, as the
// drawn note makes it); the document's own frame marks U+FDD0 and U+FDD1 as a replacement
// character. Everything else shows as itself.
//
// Qt lays out a changed paragraph whole. Words cost it about 0.2 ms per thousand characters, in
// one paragraph or many, but a run without a break opportunity costs the square of its length
// (4 096 characters 3 ms, 16 384 characters 44 ms; bench/NoteEditingBench). So a note is shown
// whole while it has at most `wholeCharacters` and no run longer than `wholeRun`; any other note
// is shown in a window of about `windowCharacters` around the caret, holding no run longer than
// `windowRun`, which the editor moves as the caret goes.
class NoteTextWindow
{
public:
    static constexpr qsizetype wholeCharacters = 200'000;
    static constexpr qsizetype wholeRun = 4'096;
    static constexpr qsizetype windowCharacters = 32'000;
    static constexpr qsizetype windowRun = 4'096;
    // An edit this large or larger may change whether the note can be shown whole.
    static constexpr qsizetype reconsiderAt = 1'024;

    static constexpr QChar shownCarriageReturn = QChar(0x2060);
    static constexpr QChar shownFrameMark = QChar(0xFFFD);

    explicit NoteTextWindow(const QString& text = QString());

    const QString& text() const { return m_text; }
    // The shown part: characters [start, end) of the text.
    qsizetype start() const { return m_start; }
    qsizetype end() const { return m_end; }
    qsizetype shownSize() const { return m_end - m_start; }
    // Whether the note is shown whole; else in a window that may move.
    bool whole() const { return m_whole; }

    // How the characters [from, to) of the text show in the document.
    QString shown(qsizetype from, qsizetype to) const;
    // The shown form of the character at `index` of `text`.
    static QChar shownCharacter(QStringView text, qsizetype index);
    // Characters typed into the document as the note keeps them: paragraph and line separators
    // become line feeds.
    static QString typed(QString shown);
    // Whether a text is cheap enough for the document to hold whole.
    static bool cheapWhole(QStringView text);
    // Whether a character is a break opportunity, as far as the cost of a layout goes.
    static bool breaks(QChar c);

    // Puts `inserted` in place of `removed` characters at `position`. True when the window still
    // holds the edit and the document can take the same change in place; false when the window
    // was placed anew around `caret` (a position in the new text) and the document must be shown
    // again.
    bool replace(qsizetype position, qsizetype removed, const QString& inserted, qsizetype caret);
    // What goes in place of `removed` characters at `position` for `inserted`, so that every line
    // break it brings stays one the person sees: an LF at its start after a CR of the text, or a
    // CR at its end before an LF of the text, would make one break of the two; it becomes a CR LF
    // pair of its own instead. Nothing inserted is left as it is: a deletion that brings a CR and
    // an LF together makes one break of them.
    QString withOwnBreaks(qsizetype position, qsizetype removed, QString inserted) const;
    // Places the window around a position of the text; true when it moved.
    bool placeAround(qsizetype position);
    // Whether the caret at this position is close enough to an edge of the window, where more
    // text lies beyond, for the window to follow it.
    bool nearEdge(qsizetype position) const;

private:
    QString m_text;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    bool m_whole = true;
};

} // namespace mosaro
