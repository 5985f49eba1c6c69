#pragma once

#include <QSizeF>
#include <QString>
#include <optional>

namespace mosaro {

// The remembered content size of board windows, kept in the settings store beside the settings
// as a size string "{w, h}" in points. Whether a stored size is large enough is the window's call.
namespace BoardWindowSize {

inline const QString key = QStringLiteral("boardWindowSize");

// None when nothing is stored or the stored value is not a readable size string.
std::optional<QSizeF> stored();
void store(QSizeF size);

// "{900, 600}"; numbers in the shortest form that reads back exactly, whatever the locale.
QString format(QSizeF size);
// The first two numbers of the text, as the size string's reader takes them; none without two.
std::optional<QSizeF> parse(const QString& text);

} // namespace BoardWindowSize

} // namespace mosaro
