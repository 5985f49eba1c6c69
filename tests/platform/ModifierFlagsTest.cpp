/*
 * Checks that Qt's keyboard modifiers and the four modifier flags translate into each other, and
 * that the live modifier state can be replaced by a fixed value.
 */
#include "platform/ModifierFlags.h"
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
    // The way back cannot restore the keypad bit, since none of the four flags stands for it.
    EXPECT_EQ(qtModifiers(flags), all & ~Qt::KeypadModifier);
}

TEST(ModifierFlags, LiveStateCanBePinned)
{
    const ModifierFlags pinned = ModifierFlags{ModifierFlag::alt} | ModifierFlag::shift;
    ModifierState::setForTesting(pinned);
    EXPECT_EQ(ModifierState::current(), pinned);
    ModifierState::setForTesting(std::nullopt);
}
