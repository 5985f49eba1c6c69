#include "platform/ModifierFlags.h"

#include <QGuiApplication>

namespace mosaro::Modifiers {

namespace {
std::optional<ModifierFlags>& liveOverride()
{
    static std::optional<ModifierFlags> value;
    return value;
}
} // namespace

ModifierFlags fromQt(Qt::KeyboardModifiers modifiers)
{
    ModifierFlags flags;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlag::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlag::cmd;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlag::alt;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlag::ctrl;
    return flags;
}

Qt::KeyboardModifiers toQt(ModifierFlags flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & ModifierFlag::shift)
        modifiers |= Qt::ShiftModifier;
    if (flags & ModifierFlag::cmd)
        modifiers |= Qt::ControlModifier;
    if (flags & ModifierFlag::alt)
        modifiers |= Qt::AltModifier;
    if (flags & ModifierFlag::ctrl)
        modifiers |= Qt::MetaModifier;
    return modifiers;
}

ModifierFlags live()
{
    if (liveOverride())
        return *liveOverride();
    return fromQt(QGuiApplication::queryKeyboardModifiers());
}

void setLiveForTesting(std::optional<ModifierFlags> flags)
{
    liveOverride() = flags;
}

} // namespace mosaro::Modifiers
