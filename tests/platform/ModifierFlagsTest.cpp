#include "platform/ModifierFlags.h"
#include "platform/MenuKeyEquivalent.h"
#include "platform/ModifierState.h"

#include <gtest/gtest.h>

using namespace mosaro;

TEST(ModifierFlags, MapsLinuxKeysOntoTheFourFlags)
{
    const Qt::KeyboardModifiers all
        = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier | Qt::KeypadModifier;
    const ModifierFlags flags = modifierFlags(all);
    EXPECT_EQ(flags,
        ModifierFlags{ModifierFlag::cmd} | ModifierFlag::alt | ModifierFlag::shift | ModifierFlag::ctrl);
    EXPECT_EQ(modifierFlags(Qt::ControlModifier), ModifierFlags{ModifierFlag::cmd});
    EXPECT_EQ(modifierFlags(Qt::MetaModifier), ModifierFlags{ModifierFlag::ctrl});
    EXPECT_EQ(qtModifiers(flags), all & ~Qt::KeypadModifier);
}

TEST(ModifierFlags, LiveStateCanBePinned)
{
    const ModifierFlags pinned = ModifierFlags{ModifierFlag::alt} | ModifierFlag::shift;
    ModifierState::setForTesting(pinned);
    EXPECT_EQ(ModifierState::current(), pinned);
    ModifierState::setForTesting(std::nullopt);
}

TEST(MenuKeyEquivalent, RendersAsQtKeySequence)
{
    struct Case
    {
        QString key;
        ModifierFlags modifiers;
        QKeySequence expected;
    };
    const std::vector<Case> cases{
        {QString(QChar(0x0008)), {}, QKeySequence(Qt::Key_Backspace)},
        {QString(QChar(0xF700)), ModifierFlags{ModifierFlag::cmd} | ModifierFlag::alt,
            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Up)},
        {QString(QChar(0xF704 + 4)), ModifierFlag::cmd, QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {QStringLiteral("o"), ModifierFlags{ModifierFlag::cmd} | ModifierFlag::shift,
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {QStringLiteral("i"), ModifierFlags{ModifierFlag::alt} | ModifierFlag::ctrl,
            QKeySequence(Qt::ALT | Qt::META | Qt::Key_I)},
        {QStringLiteral(","), ModifierFlag::cmd, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {QStringLiteral("ab"), ModifierFlag::cmd, QKeySequence()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuKeyEquivalent({c.key, c.modifiers}).keySequence(), c.expected)
            << c.expected.toString().toStdString();
}
