/*
 * Saves a window size as text in the settings store and reads it back: store writes what format
 * makes, and stored hands the text to parse.
 */
#include "shell/BoardWindowSize.h"

#include "platform/SettingsStore.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace mosaro {

namespace BoardWindowSize {

std::optional<QSizeF> stored()
{
    const auto text = SettingsStore::shared().stringValue(key);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

void store(QSizeF size)
{
    SettingsStore::shared().setString(key, format(size));
}

QString format(QSizeF size)
{
    const auto number
        = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    return QStringLiteral("{%1, %2}").arg(number(size.width()), number(size.height()));
}

// Only the numbers matter, not braces or commas: "{900, 600}" gives 900 by 600, a third number is
// ignored and "{900}" gives none. Signs are kept, so a negative size passes.
std::optional<QSizeF> parse(const QString& text)
{
    static const QRegularExpression numberPattern(
        QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[2] = {0, 0};
    int found = 0;
    for (auto it = numberPattern.globalMatch(text); it.hasNext() && found < 2;) {
        bool ok = false;
        const double value = it.next().captured().toDouble(&ok);
        // A number too large for a double, such as 1e999, rejects the whole text.
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        values[found++] = value;
    }
    if (found < 2)
        return std::nullopt;
    return QSizeF(values[0], values[1]);
}

} // namespace BoardWindowSize

} // namespace mosaro
