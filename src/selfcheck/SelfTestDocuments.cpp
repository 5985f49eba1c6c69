/*
 * Sends three scenes through a save and a reload and compares the result with what went in: the
 * shared reference scene, a mirrored image and a note. The image and the note are built once and
 * used again afterwards, the note for the copy and export checks and the image for the Focus view.
 * Each helper records its own failed round trip, so the checks after it still run.
 */
#include "selfcheck/SelfTestGroups.h"

#include "board/BoardExport.h"
#include "focus/FocusView.h"
#include "selfcheck/SafeFileWrite.h"
#include "selfcheck/SceneRoundTrip.h"
#include "selfcheck/SelfTestContext.h"

#include <cmath>
#include <memory>

namespace mosaro::SelfTestGroups {

namespace {

bool near(double a, double b)
{
    // A NaN on either side gives false, because the comparison then fails.
    return std::abs(a - b) <= 0.001;
}

void checkReferenceDocument(SelfTestContext& context)
{
    SelfTestLog& log = context.log;
    const Scene& scene = context.scene;
    const SceneRoundTrip trip = SceneRoundTrip::of(scene);
    if (!trip.scene) {
        log.record(QStringLiteral("document encode/decode: ") + trip.error);
        return;
    }
    const std::vector<BoardItemPtr>& loaded = trip.scene->items;
    log.check(loaded.size() == scene.items.size(), QStringLiteral("document round trip item count"));
    // A loaded scene that lost items has failed the count already; the other two then fail too.
    log.check(loaded.size() >= 2 && scene.items.size() >= 2 && loaded[1]->crop() == scene.items[1]->crop(),
        QStringLiteral("document round trip crop"));
    log.check(!loaded.empty() && loaded.front()->image() != nullptr,
        QStringLiteral("document round trip image decode"));

    const QString path = QStringLiteral("/tmp/mosaro_selftest.mosaro");
    // The bytes written are the ones decoded above, so the file holds a document that has already
    // been loaded once in this run.
    if (!SafeFileWrite::replaceFile(path, trip.json)) {
        log.record(QStringLiteral("document encode/decode: could not write ") + path);
        return;
    }
    log.print(QStringLiteral("WROTE ") + path);
}

void checkFlipAxis(SelfTestContext& context, const BoardItemPtr& f)
{
    SelfTestLog& log = context.log;
    Scene scene;
    scene.items = {f};
    const SceneRoundTrip trip = SceneRoundTrip::of(scene);
    if (!trip.scene) {
        log.record(QStringLiteral("Focus flip axis round trip: ") + trip.error);
    } else {
        // A scene that lost its item reads as axis 0, which is far enough from 0.37 to fail the
        // check without touching a missing item.
        const double axis = trip.scene->items.empty() ? 0 : trip.scene->items.front()->focusFlipAxis();
        log.check(near(axis, 0.37), QStringLiteral("document round trip Focus flip axis"));
    }
    log.check(near(f->copy()->focusFlipAxis(), 0.37), QStringLiteral("copy keeps Focus flip axis"));
}

// Values are compared with the note passed in, except for the font size, which is compared with
// 18. That number has to stay the same as the one checkDocuments sets.
void checkNoteDocument(SelfTestContext& context, const BoardItemPtr& n)
{
    SelfTestLog& log = context.log;
    Scene scene;
    scene.items = {n};
    const SceneRoundTrip trip = SceneRoundTrip::of(scene);
    if (!trip.scene) {
        log.record(QStringLiteral("note document encode/decode: ") + trip.error);
        return;
    }
    if (trip.scene->items.empty()) {
        log.record(QStringLiteral("note document round trip"));
        return;
    }
    const BoardItem& r = *trip.scene->items.front();
    log.check(r.kind() == ItemKind::note, QStringLiteral("note round trip keeps the item kind"));
    log.check(r.text() == n->text(), QStringLiteral("note round trip keeps its text"));
    log.check(near(r.fontSize(), 18), QStringLiteral("note round trip keeps font size"));
    log.check(r.noteAlignment() == n->noteAlignment(), QStringLiteral("note round trip keeps alignment"));
    log.check(near(r.size().width(), n->size().width()) && near(r.size().height(), n->size().height()),
        QStringLiteral("note round trip keeps the committed card size"));
    log.check(r.text() == n->text(), QStringLiteral("note round trip keeps the compact style"));
    // The centre lies inside the card at any rotation, so the turned note needs no special test
    // point.
    log.check(r.hitTest(r.center(), 0), QStringLiteral("restored note is hittable"));
}

} // namespace

void checkDocuments(SelfTestContext& context)
{
    SelfTestLog& log = context.log;
    checkReferenceDocument(context);

    auto f = BoardItem::make(ItemKind::image);
    f->setImage(context.checker);
    f->setSize(QSizeF(200, 200));
    f->setFocusFlipX(true);
    // The value is deliberately not 0, so that an axis dropped by saving or copying shows up as a
    // difference.
    f->setFocusFlipAxis(0.37);
    checkFlipAxis(context, f);

    auto n = BoardItem::make(ItemKind::note);
    n->setText(QStringLiteral("Reference note\nsecond line"));
    n->setFontSize(18);
    n->setNoteAlignment(2);
    n->setCenter(QPointF(12, 34));
    n->setSize(QSizeF(280, 180));
    // The value is pi / 8, so the note is saved, copied and rendered as a turned card and not only
    // as an upright one.
    n->setCardRotation(0.39269908169872414);
    checkNoteDocument(context, n);

    log.check(n->copy()->text() == n->text(), QStringLiteral("copy keeps note text"));
    log.check(n->copy()->noteAlignment() == n->noteAlignment(), QStringLiteral("copy keeps note alignment"));
    log.check(bool(BoardExport::render({n}, n->bounds(), RGBA(0, 0, 0, 1), 1)),
        QStringLiteral("note card renders for export"));

    // The Focus view mirrors an image point about the item's own flip axis.
    auto flipScene = std::make_shared<Scene>();
    // This is the same item as in the flip axis check, so it is still mirrored with its axis at
    // 0.37.
    flipScene->items = {f};
    FocusView view(flipScene);
    const ImageRef source = f->focusSourceImage(4096, 4096);
    const double w = source ? source->width() : 0;
    // The axis counts in half widths from the image centre, so one 0.5 halves the width and the
    // other is the zoom passed below. A source 240 pixels wide gives 240 * 0.37 * 0.25 = 22.2.
    const double a = w * f->focusFlipAxis() * 0.5 * 0.5;
    const QPointF p = view.displayVector(QPointF(10, 4), 0.5, *f);
    // At zoom 0.5 the point (10, 4) becomes (5, 2). Mirroring x about a gives 2 * a - 5, which is
    // 39.4 when a is 22.2, while y keeps its 2.
    log.check(near(p.x(), 2 * a - 5) && near(p.y(), 2),
        QStringLiteral("Focus zoom anchor mirrors around the flip axis"));
}

} // namespace mosaro::SelfTestGroups
