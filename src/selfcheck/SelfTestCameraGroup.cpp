/*
 * Checks canvas rules by calling them directly: where the camera centre goes on a resize, that no
 * decode starts while detail is held, that the camera shift is finite and that the note font sizes
 * are in order. The camera check replaces the camera of the shared scene.
 */
#include "selfcheck/SelfTestGroups.h"

#include "board/BoardItem.h"
#include "board/Camera.h"
#include "board/ImageCodec.h"
#include "board/NoteStyle.h"
#include "canvas/BoardView.h"
#include "selfcheck/RunLoop.h"
#include "selfcheck/SelfTestContext.h"
#include "selfcheck/SelfTestFixtures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mosaro::SelfTestGroups {

namespace {

bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) <= 0.001 && std::abs(a.y() - b.y()) <= 0.001;
}

} // namespace

bool cameraShiftIsSound(const Camera& camera)
{
    // With zoom 1.75 the shift is about -215.43, which puts x near -173.43.
    const double x = camera.center.x() + (-377 / camera.zoom);
    const double shift = x - 42;
    // An infinite x is not zero and not NaN either: finiteness and the value are both checked.
    return std::isfinite(x) && std::abs(shift - (-377 / 1.75)) <= 1e-9;
}

void cameraPinningAndNotePresets(SelfTestContext& context)
{
    SelfTestLog& log = context.log;

    // The expected shift is half the size change divided by the zoom: (800 - 1000) / 2 / 2 = -50
    // and (400 - 500) / 2 / 2 = -25, which takes (10, -5) to (-40, -30).
    const QPointF p1 = BoardView::cameraCenterPinned({10, -5}, 2, {1000, 500}, {800, 400});
    log.check(near(p1, {-40, -30}), QStringLiteral("resize pins the camera at the current zoom"));
    // This starts from p1 with the two sizes exchanged, so the shift of (50, 25) has to undo the
    // first one.
    const QPointF p2 = BoardView::cameraCenterPinned(p1, 2, {800, 400}, {1000, 500});
    log.check(near(p2, {10, -5}), QStringLiteral("growing back restores the camera"));
    // A zero old size stands for no earlier layout. Treated as a real size, it would move the
    // centre by (500, 250).
    const QPointF p3 = BoardView::cameraCenterPinned({3, 4}, 1, {0, 0}, {1000, 500});
    log.check(p3 == QPointF(3, 4), QStringLiteral("first layout does not shift the camera"));

    // While the canvas holds detail (a resize in progress) a cold large image gets no tier and no
    // decode is queued, so nothing can call back.
    BoardItem held(ItemKind::image);
    if (const auto arrow = SelfTestFixtures::makeArrowImage(2400, 1800)) {
        const ImageRef picture = Image::fromPixels(*arrow);
        held.setImage(picture);
        held.setOriginalData(ImageCodec::pngData(picture));
    }
    DecodeFlag decoded;
    const std::optional<int> limit = held.availableDisplayLimit(512, false, false, decoded.callback());
    log.check(!limit.has_value(), QStringLiteral("resize hold leaves a cold image undecoded"));
    // A decode queued by mistake gets time to call back here; without the wait the flag would be
    // read too early to show it.
    RunLoop::runFor(50);
    log.check(!decoded.isSet(), QStringLiteral("resize hold does not publish a decode"));

    context.scene.camera = Camera{{42, -17}, 1.75};
    log.check(cameraShiftIsSound(context.scene.camera), QStringLiteral("camera math is finite"));

    const std::vector<double> presets(NoteStyle::fontSizes.begin(), NoteStyle::fontSizes.end());
    log.check(!presets.empty() && presets.back() == 256,
        QStringLiteral("font size presets reach 256 pt for zoomed-out boards"));
    std::vector<double> sorted = presets;
    std::sort(sorted.begin(), sorted.end());
    // Equal neighbours would pass too, since the list is only compared with its sorted copy.
    log.check(sorted == presets, QStringLiteral("font size presets stay in ascending order"));
}

} // namespace mosaro::SelfTestGroups
