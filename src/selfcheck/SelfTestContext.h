#pragma once

#include "board/Scene.h"
#include "selfcheck/SelfTestLog.h"

#include <QImage>
#include <QRectF>
#include <optional>

namespace mosaro {

// What the check groups of one self-check run share: the log with its failure list, the
// generated pictures, and the reference scene with its export rectangle and render, which the
// scene group makes and the later groups reuse.
struct SelfTestContext {
    explicit SelfTestContext(SelfTestLog& log) : log(log) { }

    SelfTestLog& log;
    std::optional<QImage> arrow;
    std::optional<QImage> checker;

    Scene scene;
    QRectF exportRect;
    QImage referenceRender;
};

} // namespace mosaro
