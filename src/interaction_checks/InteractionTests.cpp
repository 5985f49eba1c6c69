/*
 * Runs the window header checks on the given controller with a fresh log and returns that log's
 * failures.
 */
#include "interaction_checks/InteractionTests.h"

#include "interaction_checks/InteractionContext.h"

namespace mosaro::UITest {

QStringList interactionTests(BoardController& controller)
{
    SelfTestLog log;
    InteractionContext context(log, controller);
    InteractionGroups::windowHeader(context);
    return log.failures();
}

} // namespace mosaro::UITest
