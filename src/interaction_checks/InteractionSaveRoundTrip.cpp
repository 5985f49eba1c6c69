/*
 * Sends the board through JSON and back in memory, then through the controller's save, a direct
 * decode of the file, and the controller's open. Both writes use the same path, so the decode has
 * to follow the controller's save to see its output. The view mode is part of what is saved, which
 * is why Focus is entered before saving and expected again after opening. The group finishes in
 * Board mode with the reopened scene.
 */
#include "interaction_checks/InteractionContext.h"

#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "focus/FocusView.h"
#include "focus/HeaderBar.h"
#include "selfcheck/SafeFileWrite.h"
#include "selfcheck/SceneRoundTrip.h"
#include "selfcheck/UITestFiles.h"
#include "selfcheck/UITestLookups.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace mosaro::InteractionGroups {

namespace {

// Both the file name and the expected title, so the header has to show the name without its
// extension.
const QString documentName = QStringLiteral("mosaro-roundtrip");
// The Focus zoom one known image carries into the saved file, so the file is seen to keep it.
constexpr double markedFocusZoom = 2;

} // namespace

void saveRoundTrip(InteractionContext& context)
{
    BoardController& controller = context.controller;
    FocusView& focus = *controller.focusView();

    // The group starts in Board mode with the Focus grid closed.
    if (focus.isGridActiveForTesting())
        focus.toggleGridForTesting();
    // Modes are passed as numbers: 1 is Board and 2 is Focus, the value the saved file is checked
    // for.
    controller.setMode(1);

    const QString path = UITestFiles::samplePath(documentName + QStringLiteral(".mosaro"));
    const QUrl url = QUrl::fromLocalFile(path);

    // The document records through JSON and back, in memory.
    const SceneRoundTrip roundTrip = SceneRoundTrip::of(context.scene());
    // Neither JSON nor a scene means that encoding failed. JSON without a scene is a decoding
    // failure, reported after the write, so the file is on disk by then.
    if (roundTrip.json.isEmpty() && !roundTrip.scene) {
        context.fail(QStringLiteral("save round trip: ") + roundTrip.error);
    } else if (!SafeFileWrite::replaceFile(path, roundTrip.json)) {
        context.fail(QStringLiteral("save round trip: could not write ") + path);
    } else if (!roundTrip.scene) {
        context.fail(QStringLiteral("save round trip: ") + roundTrip.error);
    } else {
        // Just the number of items is compared here; single fields are checked on the controller's
        // file below.
        const size_t reloaded = roundTrip.scene->items.size();
        context.check([&] { return reloaded == context.scene().items.size(); },
            QStringLiteral("saved scene round trip"));
    }

    // The controller's save, in Focus mode.
    const size_t itemCount = context.scene().items.size();
    // The URL comes first because the save takes no path, and the mode changes before the Focus
    // selection is read, so the value compared later is the one in force when saving.
    controller.document().setFileURL(url);
    controller.setMode(2);
    const std::optional<ItemID> focusCurrent = focus.currentID();
    std::optional<ItemID> markedID;
    if (const BoardItemPtr marked = UITestLookups::firstImage(context.scene().items)) {
        marked->setFocusZoom(markedFocusZoom);
        // The id is kept so that the same image's record can be found in the decoded file.
        markedID = marked->id();
    }
    controller.save();
    context.check([&] { return QFileInfo::exists(path); }, QStringLiteral("controller save writes file"));
    // Full equality, so a dirty mark or a file extension in the title would fail the check.
    context.check([&] { return controller.header()->titleTextForTesting() == documentName; },
        QStringLiteral("header shows the saved scene name without a dirty mark"));

    // Decoded without going through the controller, so the stored fields are examined before
    // opening the file replaces the scene.
    const Result<SceneDocument> saved = SceneDocumentCoding::readFile(path);
    if (!saved) {
        context.fail(QStringLiteral("saved file decode"));
    } else {
        const SceneDocument& document = saved.value();
        context.check([&] { return document.format == QLatin1String(SceneDocument::formatTag); },
            QStringLiteral("saved file uses the Mosaro format"));
        context.check([&] { return document.viewMode == 2; }, QStringLiteral("saved file stores Focus"));
        context.check([&] { return document.focusCurrentID == focusCurrent; },
            QStringLiteral("saved file stores Focus selection"));
        // Fails when there was no image to mark. Otherwise one record must have the marked id,
        // hold a zoom at all, and hold it within 0.001 of 2.
        context.check(
            [&] {
                return markedID
                    && std::any_of(document.items.begin(), document.items.end(), [&](const ItemDTO& record) {
                           return record.id == *markedID && record.focusZoom
                               && std::abs(*record.focusZoom - markedFocusZoom) < 0.001;
                       });
            },
            QStringLiteral("saved file stores per-image Focus view"));
    }

    // The controller's open restores the board and its Focus mode.
    controller.open(url);
    context.check([&] { return context.scene().items.size() == itemCount; },
        QStringLiteral("controller open restores items"));
    context.check(
        [&] { return controller.mode() == AppViewMode::focus; }, QStringLiteral("opening restores Focus"));
    controller.setMode(1);
    // The window title may contain more than the name, so a substring is enough here, while the
    // header below must match in full.
    context.check([&] { return context.window().title().contains(documentName); },
        QStringLiteral("title reflects opened scene"));
    context.check([&] { return controller.header()->titleTextForTesting() == documentName; },
        QStringLiteral("header shows the opened scene name"));
}

} // namespace mosaro::InteractionGroups
