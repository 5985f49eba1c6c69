/*
 * Gives the program its fixed dark look. applyDark sets the style and the palette once, taking
 * several palette entries from color, and records this in `applied`, which isDark reports. The
 * QApplication must exist first.
 */
#include "platform/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace mosaro::Appearance {

namespace {
bool applied = false;
}

// The fourth argument is opacity out of 255: label's 217 is about 85%, separator's 26 about 10%. A
// value outside the enum yields an invalid QColor.
QColor color(NamedColor name)
{
    switch (name) {
    case NamedColor::systemGreen:
        return QColor(48, 209, 88);
    case NamedColor::systemOrange:
        return QColor(255, 159, 10);
    case NamedColor::systemRed:
        return QColor(255, 69, 58);
    case NamedColor::systemBlue:
    case NamedColor::controlAccent:
        return QColor(10, 132, 255);
    case NamedColor::systemYellow:
        return QColor(255, 214, 10);
    case NamedColor::label:
        return QColor(255, 255, 255, 217);
    case NamedColor::secondaryLabel:
        return QColor(235, 235, 245, 153);
    case NamedColor::windowBackground:
        return QColor(30, 30, 30);
    case NamedColor::controlBackground:
        return QColor(45, 45, 47);
    case NamedColor::separator:
        return QColor(255, 255, 255, 26);
    }
    return QColor();
}

void applyDark()
{
    // A call without a QApplication returns before `applied` is set, so a later call can still do
    // the work.
    if (applied || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    applied = true;
    // create gives null when the style is not available, and the palette is then set on the
    // current style. setStyle takes ownership of the object.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QPalette palette;
    const QColor window = color(NamedColor::windowBackground);
    const QColor base = color(NamedColor::controlBackground);
    const QColor text(235, 235, 235);
    const QColor disabledText(128, 128, 128);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(28, 28, 30));
    palette.setColor(QPalette::AlternateBase, base);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, base);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, color(NamedColor::systemRed));
    palette.setColor(QPalette::Light, QColor(70, 70, 72));
    palette.setColor(QPalette::Midlight, QColor(58, 58, 60));
    palette.setColor(QPalette::Mid, QColor(44, 44, 46));
    palette.setColor(QPalette::Dark, QColor(20, 20, 22));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, color(NamedColor::controlAccent));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, color(NamedColor::systemBlue));
    // The calls above name no group and so filled the active, inactive and disabled groups alike;
    // these overrides must come after them or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    QApplication::setPalette(palette);
}

bool isDark()
{
    return applied;
}

} // namespace mosaro::Appearance
