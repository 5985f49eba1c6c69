#include "shell/BoardController.h"

#include <gtest/gtest.h>

namespace {

// The shell's tests go on from imports that have come in when the call returns, as the check
// modes do; the tests of what happens while files are read turn this off for themselves.
class ImportsWaitedFor : public ::testing::Environment
{
public:
    void SetUp() override { mosaro::BoardController::importsWaitedForTesting = true; }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ImportsWaitedFor);

} // namespace
