#pragma once

#include "selfcheck/SelfTestLog.h"
#include "selfcheck/UITestInput.h"

namespace mosaro {

class BoardController;

// What the groups of one interaction sequence share: the log that holds the failure list, the
// controller under test and the synthetic input aimed at its window.
struct InteractionContext
{
    InteractionContext(SelfTestLog& log, BoardController& controller)
        : log(log)
        , controller(controller)
        , input(controller)
    {
    }

    // Records a check whose condition reads the live window.
    void check(const std::function<bool()>& condition, const QString& message) { log.checkLive(condition, message); }

    SelfTestLog& log;
    BoardController& controller;
    UITestInput input;
};

// The groups, in the order the sequence runs them.
namespace InteractionGroups {

// The edited mark in the title and the compact header of the full-screen presentation.
void windowHeader(InteractionContext& context);

} // namespace InteractionGroups

} // namespace mosaro
