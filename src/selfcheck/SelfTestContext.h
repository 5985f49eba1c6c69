#pragma once

#include "board/Scene.h"
#include "platform/Image.h"
#include "selfcheck/SelfTestLog.h"

#include <QRectF>

namespace mosaro {

// What the check groups of one self-check run share: the log with its failure list, the
// generated pictures, and the reference scene with its export rectangle and render, which the
// scene group makes and the later groups reuse.
struct SelfTestContext
{
    explicit SelfTestContext(SelfTestLog& log)
        : log(log)
    {
    }

    SelfTestLog& log;
    // The 400 x 300 arrow and the 240 x 240 checker; null when they could not be made.
    ImageRef arrow;
    ImageRef checker;

    Scene scene;
    QRectF exportRect;
    ImageRef referenceRender;
};

} // namespace mosaro
