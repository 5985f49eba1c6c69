#pragma once

#include <QString>

namespace mosaro::fixtures {

// Ordinary prose of exactly `size` characters: words and spaces, breakable everywhere a note's
// text usually is.
inline QString prose(qsizetype size)
{
    QString text;
    while (text.size() < size)
        text += QStringLiteral("A line of note text that goes on. ");
    text.truncate(size);
    return text;
}

} // namespace mosaro::fixtures
