/*
 * Checks which resolution a BoardItem hands out for different pixel limits, and that a crop is
 * applied to whichever one it is. A small image covers the direct decodes; a 2400 by 1800 one
 * covers decodes that finish on a queue and report through callbacks. Each step relies on the
 * state the steps before it left in the same item, so their order matters.
 */
#include "selfcheck/SelfTestGroups.h"

#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "platform/Image.h"
#include "selfcheck/RunLoop.h"
#include "selfcheck/SelfTestContext.h"
#include "selfcheck/SelfTestFixtures.h"

namespace mosaro::SelfTestGroups {

namespace {

// Upper bound for each wait on a decode callback.
constexpr int decodeWaitMilliseconds = 5000;

int widthOf(const ImageRef& image)
{
    // No image has a width of -1, so a missing one fails the comparison instead of being
    // dereferenced.
    return image ? image->width() : -1;
}

BoardItemPtr imageItem(const ImageRef& image)
{
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(image);
    item->setOriginalData(image ? ImageCodec::pngData(image) : std::nullopt);
    return item;
}

} // namespace

void checkDisplayTiers(SelfTestContext& context)
{
    SelfTestLog& log = context.log;

    const BoardItemPtr t1 = imageItem(context.arrow);
    log.check(
        widthOf(t1->croppedImage(64)) == 64, QStringLiteral("board decodes to the requested display tier"));
    log.check(
        t1->interactivePixelLimit() == 64, QStringLiteral("continuous board zoom reuses the current decode"));
    t1->releaseOffscreenDetail();
    log.check(
        t1->previewPixelLimit() == 64, QStringLiteral("small preview survives offscreen detail release"));
    // The limit of 4096 is above the source width of 400, so the expected answer is the source
    // width, not an enlarged picture, even though a 64 pixel preview is already held.
    log.check(
        widthOf(t1->focusSourceImage(4096, 4096)) == 400, QStringLiteral("focus refines the board preview"));
    // The limit applies to the whole picture before the crop: half of 64 gives 32, and half of the
    // full 400 gives 200.
    t1->setCrop(QRectF(0, 0, 0.5, 1));
    log.check(widthOf(t1->croppedImage(64)) == 32, QStringLiteral("crop is applied in preview pixels"));
    log.check(widthOf(t1->croppedImage(std::nullopt)) == 200,
        QStringLiteral("full resolution crop survives a preview draw"));
    t1->setImage(context.checker);
    // Leaves the item with the bitmap alone, as for a pasted picture; the arrow's PNG data would
    // otherwise stay beside the new image.
    t1->setOriginalData(std::nullopt);
    log.check(!t1->previewPixelLimit(), QStringLiteral("replacing the source invalidates cached previews"));
    log.check(widthOf(t1->croppedImage(64)) == 32, QStringLiteral("pasted bitmap supports display tiers"));

    const auto large = SelfTestFixtures::makeArrowImage(2400, 1800);
    const BoardItemPtr t2 = imageItem(large ? Image::fromPixels(*large) : nullptr);
    // One flag per request shows whose callback ran. The 512 request is dropped by the release
    // below, so its flag has to stay unset to the end.
    DecodeFlag superseded;
    DecodeFlag current;
    log.check(!t2->availableDisplayLimit(512, false, true, superseded.callback()),
        QStringLiteral("cold large board image queues its decode"));
    t2->releaseOffscreenDetail();
    // The preview is decoded on the queue too, first; the detail is queued once it is in.
    DecodeFlag preview;
    t2->availableDisplayLimit(1024, true, true, preview.callback());
    RunLoop::runUntil([&] { return preview.isSet(); }, decodeWaitMilliseconds);
    // 320 is the limit of the preview already in memory; the 1024 asked for arrives only after the
    // next wait.
    log.check(t2->availableDisplayLimit(1024, true, true, current.callback()) == 320,
        QStringLiteral("Focus has a drawable preview while detail is pending"));
    RunLoop::runUntil([&] { return current.isSet(); }, decodeWaitMilliseconds);
    log.check(current.isSet() && !superseded.isSet(),
        QStringLiteral("only the current decode publishes its result"));
    log.check(t2->interactivePixelLimit() == 1024, QStringLiteral("background detail replaces the preview"));
    t2->setCrop(QRectF(0, 0, 0.5, 1));
    // Half of the 1024 pixel decode is 512, while no limit goes back to the source: half of 2400
    // is 1200.
    log.check(widthOf(t2->croppedImage(1024)) == 512, QStringLiteral("crop follows the decoded resolution"));
    log.check(widthOf(t2->croppedImage(std::nullopt)) == 1200,
        QStringLiteral("export still uses the original after refinement"));
}

} // namespace mosaro::SelfTestGroups
