#include "focus/HeaderBarState.h"

namespace mosaro {

QString HeaderBarState::title() const
{
    QString title;
    if (fileURL) {
        const QString name = fileURL->fileName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        title = dot > 0 ? name.left(dot) : name;
    }
    // A file name may hold line breaks and other control characters; the title is one line.
    for (QChar& c : title)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    if (edited)
        title += QLatin1Char('*');
    return title;
}

} // namespace mosaro
