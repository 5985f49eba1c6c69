#include "canvas/NoteTextWindow.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace mosaro {

namespace {

// Whether the character at `i` ends a line: the CR of a CR LF pair does not, its LF does.
bool endsLine(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c == u'\r')
        return i + 1 >= text.size() || text[i + 1] != u'\n';
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool betweenPair(QStringView text, qsizetype i)
{
    return i > 0 && i < text.size() && text[i - 1] == u'\r' && text[i] == u'\n';
}

// An edge of the window is moved at most this far to land just after a break.
constexpr qsizetype snapReach = 2'048;

} // namespace

NoteTextWindow::NoteTextWindow(const QString& text)
    : m_text(text)
    , m_whole(cheapWhole(text))
{
    placeAround(0);
}

QChar NoteTextWindow::shownCharacter(QStringView text, qsizetype index)
{
    const QChar c = text[index];
    switch (c.unicode()) {
    case u'\n':
        return QChar::ParagraphSeparator;
    case u'\r':
        return index + 1 < text.size() && text[index + 1] == u'\n' ? shownCarriageReturn
                                                                   : QChar(QChar::ParagraphSeparator);
    case 0xFDD0:
    case 0xFDD1:
        return shownFrameMark;
    default:
        return c;
    }
}

QString NoteTextWindow::shown(qsizetype from, qsizetype to) const
{
    from = std::clamp<qsizetype>(from, 0, m_text.size());
    to = std::clamp<qsizetype>(to, from, m_text.size());
    QString result(to - from, Qt::Uninitialized);
    QChar* out = result.data();
    for (qsizetype i = from; i < to; ++i)
        *out++ = shownCharacter(m_text, i);
    return result;
}

QString NoteTextWindow::typed(QString shown)
{
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return shown;
}

bool NoteTextWindow::breaks(QChar c)
{
    const char16_t u = c.unicode();
    // No-break spaces hold a run together; ideographs may break anywhere.
    if (u == 0x00A0 || u == 0x2007 || u == 0x202F)
        return false;
    return c.isSpace() || (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF)
        || (u >= 0xAC00 && u <= 0xD7A3);
}

bool NoteTextWindow::cheapWhole(QStringView text)
{
    if (text.size() > wholeCharacters)
        return false;
    qsizetype run = 0;
    for (const QChar c : text) {
        if (breaks(c))
            run = 0;
        else if (++run > wholeRun)
            return false;
    }
    return true;
}

bool NoteTextWindow::replace(qsizetype position, qsizetype removed, const QString& inserted, qsizetype caret)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    removed = std::clamp<qsizetype>(removed, 0, m_text.size() - position);
    const bool inside = position >= m_start && position + removed <= m_end;
    m_text.replace(position, removed, inserted);
    const qsizetype delta = inserted.size() - removed;
    const bool large = removed + inserted.size() >= reconsiderAt;
    if (large) {
        const bool whole = cheapWhole(m_text);
        if (whole != m_whole) {
            m_whole = whole;
            placeAround(caret);
            return false;
        }
    }
    if (m_whole) {
        m_start = 0;
        m_end = m_text.size();
        return true;
    }
    if (inside) {
        m_end += delta;
        // An edit at an edge may join a CR inside and an LF outside the window, or the other way
        // round: the window is placed anew rather than end inside the pair.
        const bool edgeInPair = betweenPair(m_text, m_start) || betweenPair(m_text, m_end);
        if (!edgeInPair
            && (!large || (shownSize() <= 2 * windowCharacters && !nearEdge(caret) && !nearEdge(position))))
            return true;
    } else if (position + removed <= m_start) {
        m_start += delta;
        m_end += delta;
    }
    placeAround(caret);
    return false;
}

QString NoteTextWindow::withOwnBreaks(qsizetype position, qsizetype removed, QString inserted) const
{
    if (inserted.isEmpty())
        return inserted;
    const qsizetype next = position + removed;
    if (inserted.back() == u'\r' && next < m_text.size() && m_text[next] == u'\n')
        inserted.append(u'\n');
    if (inserted.front() == u'\n' && position > 0 && m_text[position - 1] == u'\r')
        inserted.prepend(u'\r');
    return inserted;
}

bool NoteTextWindow::placeAround(qsizetype position)
{
    const qsizetype size = m_text.size();
    const qsizetype oldStart = m_start;
    const qsizetype oldEnd = m_end;
    if (m_whole) {
        m_start = 0;
        m_end = size;
        return m_start != oldStart || m_end != oldEnd;
    }
    const qsizetype p = std::clamp<qsizetype>(position, 0, size);
    // Each way from `from` until the budget is spent or a run grows too long: the run next to
    // `from` may take `firstRun` characters, any other run `windowRun`. Gives the edge reached and
    // the length of the run next to `from`.
    auto walk = [&](qsizetype from, int step, qsizetype budget, qsizetype firstRun) {
        qsizetype at = from;
        qsizetype run = 0;
        qsizetype nearRun = 0;
        bool first = true;
        for (;;) {
            const qsizetype next = at + step;
            if (next < 0 || next > size || std::abs(next - from) > budget)
                break;
            const QChar c = m_text[step > 0 ? at : at - 1];
            if (breaks(c)) {
                first = false;
                run = 0;
            } else if (++run > (first ? firstRun : windowRun)) {
                break;
            }
            if (first)
                nearRun = run;
            at = next;
        }
        return std::pair{at, nearRun};
    };
    // Half the window before the position and the rest after it; what one side cannot take at an
    // end of the note goes to the other. The run the position is in is shared out the same way.
    auto [s, backRun] = walk(p, -1, windowCharacters / 2, windowRun / 2);
    auto [e, forwardRun] = walk(p, 1, windowCharacters - (p - s), windowRun - backRun);
    if (e == size && s > 0)
        s = walk(p, -1, windowCharacters - (e - p), windowRun - forwardRun).first;

    // The window starts just after a break close to its edge, so its first line starts where a
    // line of the note would; and never inside a pair of surrogates or a CR LF.
    if (s > 0) {
        qsizetype snapped = -1;
        const qsizetype limit = std::min(p, s + snapReach);
        for (qsizetype i = s; i < limit && snapped < 0; ++i)
            if (endsLine(m_text, i))
                snapped = i + 1;
        for (qsizetype i = s; i < limit && snapped < 0; ++i)
            if (breaks(m_text[i]))
                snapped = i + 1;
        if (snapped >= 0)
            s = snapped;
        if (s < size && s < p && m_text[s].isLowSurrogate())
            ++s;
        // Never between CR and LF, whichever side of the pair the position lies.
        if (betweenPair(m_text, s))
            s += s < p ? 1 : -1;
    }
    if (e < size) {
        qsizetype snapped = -1;
        const qsizetype limit = std::max(p, e - snapReach);
        for (qsizetype i = e - 1; i >= limit && snapped < 0; --i)
            if (endsLine(m_text, i))
                snapped = i + 1;
        for (qsizetype i = e - 1; i >= limit && snapped < 0; --i)
            if (breaks(m_text[i]))
                snapped = i + 1;
        if (snapped >= 0)
            e = snapped;
        if (e > 0 && e < size && (m_text[e].isLowSurrogate() || betweenPair(m_text, e)))
            ++e;
    }
    m_start = s;
    m_end = std::max(e, s);
    return m_start != oldStart || m_end != oldEnd;
}

bool NoteTextWindow::nearEdge(qsizetype position) const
{
    if (m_whole)
        return false;
    const qsizetype margin = std::max<qsizetype>(1, shownSize() / 4);
    return (m_start > 0 && position - m_start < margin)
        || (m_end < m_text.size() && m_end - position < margin);
}

} // namespace mosaro
