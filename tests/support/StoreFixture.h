#pragma once

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace mosaro {

// Gives each test a fresh, empty private settings store, so stores that cache what they read
// start over and nothing reaches the user's settings.
class FreshStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { SettingsStore::shared().usePrivateStore(); }
    SettingsStore& store() { return SettingsStore::shared(); }
};

} // namespace mosaro
