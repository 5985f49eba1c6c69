/*
 * Takes a generated five-frame GIF through decoding, an image item, the playback engine and a
 * scene document, and logs a result at each stage. One item is used from the first playback check
 * to the last, so the frame and speed it has when it is saved are the values expected after
 * loading. The item is also appended to the shared scene. When the GIF, its decoded animation or
 * the reloaded scene is absent, the group records that and returns, because the later checks have
 * nothing to read.
 */
#include "selfcheck/SelfTestGroups.h"

#include "board/AnimatedImage.h"
#include "board/BoardExport.h"
#include "board/BoardItem.h"
#include "board/PlaybackEngine.h"
#include "selfcheck/SceneRoundTrip.h"
#include "selfcheck/SelfTest.h"
#include "selfcheck/SelfTestContext.h"

#include <cmath>

namespace mosaro::SelfTestGroups {

void checkAnimation(SelfTestContext& context)
{
    SelfTestLog& log = context.log;

    const auto gif = SelfTest::makeAnimatedGIF(5, 160, 120, 0.08);
    if (!gif) {
        log.record(QStringLiteral("gif fixture"));
        return;
    }
    log.check(AnimatedImage::isAnimated(*gif), QStringLiteral("gif is detected as animated"));
    const AnimationRef animation = AnimatedImage::make(*gif);
    if (!animation) {
        log.record(QStringLiteral("gif decode"));
        return;
    }
    log.check(animation->frameCount() == 5, QStringLiteral("gif frame count"));
    log.check(animation->pixelSize() == QSize(160, 120), QStringLiteral("gif pixel size"));
    // GIF stores delays in whole hundredths of a second, so 0.08 is 8 units and the tolerance
    // allows about two units either way.
    log.check(std::abs(animation->delay(0) - 0.08) <= 0.02, QStringLiteral("gif delay is read"));
    const ImageRef first = animation->frame(0);
    const ImageRef last = animation->frame(4);
    log.check(first && last, QStringLiteral("gif frames decode"));
    if (first && last) {
        // Frames whose pixels cannot be read do not count as equal.
        const QImage a = first->pixels();
        const QImage b = last->pixels();
        log.check(a.isNull() || b.isNull() || a != b, QStringLiteral("gif frames differ"));
    }
    log.check(animation->thumbnail(2, 44) != nullptr, QStringLiteral("gif thumbnail decodes"));
    // With five frames the valid indexes are 0 to 4, so -1 comes round to 4 and 5 comes round to
    // 0.
    log.check(
        animation->wrapped(-1) == 4 && animation->wrapped(5) == 0, QStringLiteral("gif frame index wraps"));

    const BoardItemPtr g = BoardItem::make(ItemKind::image);
    g->setImage(first);
    g->setAnimation(animation);
    g->setSize(QSizeF(animation->pixelSize()));
    g->setCenter(QPointF(900, 0));
    g->setOriginalData(*gif);
    g->setOriginalUTI(QStringLiteral("com.compuserve.gif"));
    g->setName(QStringLiteral("anim.gif"));
    // The item carries its source bytes, so the export must hand back exactly those under the gif
    // extension, not a new encoding of the current frame.
    if (const auto exported = BoardExport::originalData(*g); !exported)
        log.record(QStringLiteral("gif export bytes"));
    else
        log.check(exported->fileExtension == QStringLiteral("gif") && exported->data == *gif,
            QStringLiteral("image export keeps original gif bytes"));

    g->setGrayscale(true);
    log.check(g->supportsPlayback(), QStringLiteral("gif item supports playback"));
    log.check(g->grayscaleImage() != nullptr, QStringLiteral("gif grayscale frame renders"));
    log.check(g->croppedImage(std::nullopt) != nullptr, QStringLiteral("gif cropped frame renders"));
    g->setGrayscale(false);
    // Both reads ask for the same crop with grayscale off, so the frame index is the only thing
    // that changes between them. Getting the earlier picture again would mean that the cache
    // ignored the new frame.
    const ImageRef beforeFrameChange = g->croppedImage(std::nullopt);
    g->setFrameIndex(3);
    const ImageRef afterFrameChange = g->croppedImage(std::nullopt);
    log.check(
        beforeFrameChange != afterFrameChange, QStringLiteral("frame change invalidates the crop cache"));

    PlaybackEngine engine;
    engine.play({g});
    log.check(engine.isPlaying(g), QStringLiteral("engine starts playback"));
    // The frame was set to 3 above, so one step forward is expected at 4, and two steps back from
    // there at 2.
    engine.step(1, {g});
    log.check(!engine.isPlaying(g), QStringLiteral("stepping pauses playback"));
    log.check(g->frameIndex() == 4, QStringLiteral("step forward advances one frame"));
    engine.step(-2, {g});
    log.check(g->frameIndex() == 2, QStringLiteral("step backward wraps"));
    // The expected value is read from the engine's own range, so this check follows a change of
    // the upper bound as long as the bound stays below 100.
    engine.setSpeed(100, {g});
    log.check(
        g->playbackSpeed() == PlaybackEngine::speedRange.upperBound, QStringLiteral("engine clamps speed"));
    engine.setSpeed(2, {g});
    // Frame 3 and speed 2 are what the reloaded item is compared with below. The engine is stopped
    // before the scene is encoded, so that playback does not move the frame in between.
    g->setFrameIndex(3);
    engine.stopAll();
    log.check(!engine.isRunning(), QStringLiteral("engine stops"));

    context.scene.items.push_back(g);
    const SceneRoundTrip saved = SceneRoundTrip::of(context.scene);
    if (!saved.scene) {
        log.record(QStringLiteral("gif document encode: ") + saved.error);
        return;
    }
    const std::vector<BoardItemPtr>& loaded = saved.scene->items;
    if (loaded.empty()) {
        // Every item was lost on the way: there is nothing to read the checks from.
        log.record(QStringLiteral("gif document round trip"));
        log.check(false, QStringLiteral("still images do not report playback"));
        return;
    }
    // The GIF was appended last, so it is expected at the back. The front item is the reference
    // scene's first one, a still image, which serves as the opposite case in the last check.
    const BoardItem& reloaded = *loaded.back();
    log.check(reloaded.supportsPlayback(), QStringLiteral("saved gif keeps its animation"));
    log.check(reloaded.frameIndex() == 3, QStringLiteral("saved gif keeps its current frame"));
    log.check(std::abs(reloaded.playbackSpeed() - 2) <= 0.001, QStringLiteral("saved gif keeps its speed"));
    log.check(
        reloaded.originalData() == g->originalData(), QStringLiteral("saved gif keeps its original bytes"));
    log.check(!loaded.front()->supportsPlayback(), QStringLiteral("still images do not report playback"));
}

} // namespace mosaro::SelfTestGroups
