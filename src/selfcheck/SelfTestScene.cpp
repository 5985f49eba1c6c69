/*
 * Builds a scene of three image cards, renders it and checks the bounds and the size of the
 * result. The scene, the export rectangle and the render stay in the context, so this has to run
 * before any group that reads them. A wrong size only adds a failure, while a missing render
 * returns false.
 */
#include "selfcheck/SelfTestGroups.h"

#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "platform/Image.h"
#include "selfcheck/SafeFileWrite.h"
#include "selfcheck/SelfTestContext.h"
#include "selfcheck/SelfTestFixtures.h"

#include <cmath>

namespace mosaro::SelfTestGroups {

namespace {

BoardItemPtr sceneItem(const ImageRef& image, QSizeF size, QPointF center, const QString& name)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(image);
    item->setSize(size);
    item->setCenter(center);
    item->setName(name);
    return item;
}

} // namespace

bool checkReferenceScene(SelfTestContext& context)
{
    SelfTestLog& log = context.log;
    Scene& scene = context.scene;
    scene.background = RGBA(0.11, 0.11, 0.12, 1);
    scene.grid.visible = true;
    scene.grid.style = GridStyle::lines;

    const auto a = sceneItem(context.arrow, QSizeF(400, 300), QPointF(0, 0), QStringLiteral("arrow.png"));
    const auto b
        = sceneItem(context.arrow, QSizeF(400, 300), QPointF(0, 350), QStringLiteral("arrow-flipped.png"));
    b->setFlipX(true);
    const auto c
        = sceneItem(context.checker, QSizeF(200, 200), QPointF(320, 120), QStringLiteral("checker.png"));
    c->setRotation(0.18);
    // The crop is given in fractions of the picture: this keeps the middle 60 percent of each
    // side.
    c->setCrop(QRectF(0.2, 0.2, 0.6, 0.6));
    scene.items = {a, b, c};

    // The two arrow cards alone span 400 by 650, or 480 by 730 with the margin of 40, so a width
    // above 600 shows that the checker card was counted. Without bounds the rectangle would be 80
    // by 80 and fail the check below.
    context.exportRect = Scene::bounds(scene.items).value_or(QRectF()).adjusted(-40, -40, 40, 40);
    const QRectF& rect = context.exportRect;
    log.check(rect.width() > 600 && rect.height() > 300, QStringLiteral("scene bounds computed"));

    const ImageRef render = SelfTestFixtures::render(scene.items, rect, scene.background.color());
    if (!render) {
        // The groups after this one all work on the render; without it the run cannot go on.
        log.print(QStringLiteral("FAIL  render scene"));
        // The print above adds nothing to the failure list, so the false result is what tells the
        // caller.
        return false;
    }
    context.referenceRender = render;
    const int w = render->width();
    const int h = render->height();
    // The render has one pixel per scene unit, and a fraction rounds up: a width of 640.2 needs
    // 641 pixels, or the edge would be cut off.
    log.check(w == int(std::ceil(rect.width())) && h == int(std::ceil(rect.height())),
        QStringLiteral("render size matches bounds (%1x%2)").arg(w).arg(h));

    // A cropped checker card on magenta, written for a person to look at.
    const auto card = sceneItem(context.checker, QSizeF(200, 200), QPointF(0, 0), QString());
    card->setCrop(QRectF(0.2, 0.2, 0.6, 0.6));
    if (const ImageRef checker
        = SelfTestFixtures::render({card}, QRectF(-120, -120, 240, 240), Qt::magenta)) {
        if (const auto png = ImageCodec::pngData(checker))
            SafeFileWrite::replaceFile(QStringLiteral("/tmp/mosaro_checker.png"), *png);
        log.print(QStringLiteral("WROTE /tmp/mosaro_checker.png"));
    }
    return true;
}

} // namespace mosaro::SelfTestGroups
