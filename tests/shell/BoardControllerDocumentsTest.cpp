/*
 * Covers how pictures and boards enter and leave a window: import, paste, drop, copy, open, save,
 * and the question asked before changes are lost. The tests work with real files in a temporary
 * folder, while hooks answer the alerts and file panels, so no dialog waits for a user. A test
 * steers the fixture's hooks through answer and savePath, and reads back from alerts and
 * proposedNames what was asked. Two things are checked again and again: the undo history and the
 * edited mark, which an action that changes nothing must leave alone. Large boards are read and
 * written on other threads while the window handles events, which the tests detect with a zero
 * timer queued just before the call.
 */
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "canvas/AddImagesButton.h"
#include "canvas/BoardView.h"
#include "focus/FocusView.h"
#include "platform/Alert.h"
#include "platform/CheckMode.h"
#include "platform/DecodingQueue.h"
#include "platform/FilePanel.h"
#include "platform/GifWriter.h"
#include "platform/Image.h"
#include "platform/Pasteboard.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/ImageImport.h"
#include "shell/ItemClipboard.h"
#include "support/FileFaults.h"
#include "support/ImageFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

class DocumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ASSERT_TRUE(dir.isValid());
        Alert::clearLastMessageForTesting();
        alerts.clear();
        // The hooks capture the fixture and read answer and savePath at the moment they are asked,
        // so a test can change either between two calls.
        Alert::setAnswerForTesting([this](const Alert& alert) {
            alerts.append(alert.message);
            return answer;
        });
        FilePanel::setSaveAnswerForTesting(
            [this](const FilePanel::SaveRequest& request) -> std::optional<QUrl> {
                proposedNames.append(request.proposedName);
                return savePath ? std::optional<QUrl>(QUrl::fromLocalFile(*savePath)) : std::nullopt;
            });
    }
    // The hooks are static and hold a pointer to this fixture. Left in place, they would be called
    // on a destroyed object by whatever test runs next.
    void TearDown() override
    {
        Alert::setAnswerForTesting({});
        FilePanel::setSaveAnswerForTesting({});
    }

    // Writes the bytes as they are, whatever the extension claims, so a test can make a .jpg that
    // is no JPEG. The file is closed when the function returns, so the caller can read it at once.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QUrl png(const QString& name, QSize size, QColor color = Qt::red)
    {
        return QUrl::fromLocalFile(write(name, fixtures::encode(fixtures::solid(size, color), "png")));
    }
    // Three frames make an animation, so the item made from it can play, which the tests of kept
    // and reopened boards rely on.
    QUrl gif(const QString& name)
    {
        const auto bytes = GifWriter::solidFrames(QSize(6, 4), {Qt::red, Qt::green, Qt::blue}, 0.05);
        EXPECT_TRUE(bytes);
        return QUrl::fromLocalFile(write(name, bytes.value_or(QByteArray())));
    }
    // An empty pasteboard for each window keeps the tests off the desktop's clipboard and keeps
    // windows from seeing each other's copies, unless a test gives two of them the same one.
    static std::unique_ptr<BoardController> window()
    {
        auto controller = std::make_unique<BoardController>();
        controller->setPasteboardForTesting(Pasteboard::withContents({}));
        return controller;
    }
    // The shared area must be more than 0.001 wide and high, so pictures that touch along an edge,
    // or meet through rounding, do not count as overlapping.
    static bool overlap(const BoardItemPtr& a, const BoardItemPtr& b)
    {
        return a->bounds().intersected(b->bounds()).width() > 0.001
            && a->bounds().intersected(b->bounds()).height() > 0.001;
    }

    QTemporaryDir dir;
    QStringList alerts;
    // Buttons count up from firstButton, and what one means depends on the alert: firstButton + 1
    // is "Don't Save" in the question about changes but Cancel in the question about replacing a
    // file.
    int answer = Alert::firstButton; // "Save"
    // The path that the save panel hands back. Without a value, the panel counts as cancelled.
    std::optional<QString> savePath;
    QStringList proposedNames;
};

} // namespace

TEST_F(DocumentsTest, ImportArrangesSelectsAndCountsInOneUndoStep)
{
    auto c = window();
    // Five files for three items: the broken JPEG fails to decode, and the text file is no picture
    // at all. The two are counted differently below.
    const QList<QUrl> urls = {png("a.png", {300, 200}), png("b.png", {120, 400}),
        QUrl::fromLocalFile(write("broken.jpg", "not a jpeg at all")), png("c.png", {50, 50}),
        QUrl::fromLocalFile(write("notes.txt", "text"))};
    const QPointF centre = c->visibleBoardCenter();
    c->load(urls, true);

    const auto& items = c->scene()->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(c->scene()->selection.size(), 3);
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            EXPECT_FALSE(overlap(items[i], items[j])) << i << " " << j;
    // The arrangement is centred as a block on the middle of the view, which was read before the
    // import; single pictures may lie anywhere within the block.
    const QRectF block = *Scene::bounds(items);
    EXPECT_NEAR(block.center().x(), centre.x(), 1e-6);
    EXPECT_NEAR(block.center().y(), centre.y(), 1e-6);
    // The corrupt file is skipped and counted; the text file is never counted.
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Could not open 1 file"));
    EXPECT_TRUE(c->document().isDirty());
    EXPECT_EQ(c->document().undoDepth(), 1u);

    // All three pictures came in as one step, so a single undo empties the board.
    c->undo();
    EXPECT_TRUE(c->scene()->items.empty());

    // A drop does not report failures: the loaded count stays.
    auto d = window();
    d->load({png("d.png", {10, 10}), QUrl::fromLocalFile(dir.filePath("broken.jpg"))}, false);
    EXPECT_EQ(d->toastMessageForTesting(), QStringLiteral("Loaded 1 image"));
}

// Imported photos drawn small hold the pictures their view asks for, as the same board opened
// from its file at the same zoom does: nothing larger is kept from reading them.
TEST_F(DocumentsTest, ImportedPicturesHoldWhatTheirViewNeedsAsAnOpenedBoardDoes)
{
    QList<QUrl> urls;
    for (int i = 0; i < 6; ++i)
        urls.append(QUrl::fromLocalFile(write(QStringLiteral("photo%1.jpg").arg(i),
            fixtures::encode(fixtures::solid({1600, 1200}, QColor(40 * i, 90, 200)), "jpeg", 90))));
    // A drawing pass asks for the pictures it needs, the wait lets them be decoded, and
    // processEvents delivers what was queued. It runs three times so that a later pass can use
    // what an earlier one asked for. The result is the size of the picture each item holds at the
    // end, or an invalid size if it holds none.
    auto drawn = [](BoardController& c) {
        QImage target(c.board()->size(), QImage::Format_ARGB32_Premultiplied);
        for (int pass = 0; pass < 3; ++pass) {
            c.board()->render(&target);
            DecodingQueue::shared().waitUntilIdle();
            QCoreApplication::processEvents();
        }
        std::vector<QSize> held;
        for (const BoardItemPtr& item : c.scene()->items)
            held.push_back(item->displaySource() ? item->displaySource()->size() : QSize());
        return held;
    };
    // Previews are shared between items, so the cache is emptied before each of the two windows;
    // otherwise the opened board could live on pictures left by the import.
    BoardItem::previews().removeAllObjects();
    auto imported = window();
    imported->load(urls, true);
    ASSERT_EQ(imported->scene()->items.size(), 6u);
    const std::vector<QSize> afterImport = drawn(*imported);

    const QString board = dir.filePath(QStringLiteral("photos.mosaro"));
    // writeFile returns an error if there is one, so no value means that the file was written.
    ASSERT_FALSE(imported->document().toSave(0).writeFile(board).has_value());
    BoardItem::previews().removeAllObjects();
    auto opened = window();
    ASSERT_TRUE(opened->open(QUrl::fromLocalFile(board)));
    // The picture size a view asks for depends on the zoom, so the two lists can be compared only
    // if both windows show the board at the same zoom.
    ASSERT_EQ(opened->scene()->camera.zoom, imported->scene()->camera.zoom);
    const std::vector<QSize> afterOpen = drawn(*opened);

    EXPECT_EQ(afterImport, afterOpen);
    // The longer side is what must equal the tier. The photos are 1600 by 1200, so that is the
    // width here.
    for (const QSize& size : afterImport)
        EXPECT_EQ(std::max(size.width(), size.height()), BoardItem::immediatePreviewTier)
            << "photos drawn this small need the smallest tier";
}

TEST_F(DocumentsTest, EmptyBoardButtonRunsTheOpenPanelAndImportsTheChoice)
{
    auto c = window();
    QStringList titles;
    const QUrl chosen = png("chosen.png", {40, 30});
    FilePanel::setOpenAnswerForTesting([&](const FilePanel::OpenRequest& request) {
        titles.append(request.title);
        return QList<QUrl>{chosen};
    });
    AddImagesButton* button = c->board()->emptyAddButton();
    ASSERT_NE(button, nullptr);
    button->performClick();
    // TearDown clears the alert and save hooks but not this one, which refers to local variables
    // of the test, so it has to go before they do.
    FilePanel::setOpenAnswerForTesting({});

    EXPECT_EQ(titles, QStringList{QStringLiteral("Open")});
    ASSERT_EQ(c->scene()->items.size(), 1u);
    EXPECT_EQ(c->scene()->items.front()->name(), QStringLiteral("chosen.png"));
}

TEST_F(DocumentsTest, ImportOfNothingReadableLeavesNoStep)
{
    auto c = window();
    c->load({QUrl::fromLocalFile(write("bad.png", "junk"))}, true);
    EXPECT_TRUE(c->scene()->items.empty());
    EXPECT_TRUE(!c->document().canUndo());
    EXPECT_FALSE(c->document().isDirty());
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Could not open 1 file"));

    // The file is a good picture this time, so the refusal can come only from the lock.
    c->setBoardLockedForTesting(true);
    c->load({png("ok.png", {4, 4})}, true);
    EXPECT_TRUE(c->scene()->items.empty());
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Board is locked"));
}

TEST_F(DocumentsTest, ImportsPastesAndDropsThatAddNothingKeepTheRedoListAndTheMark)
{
    const QString uris = QString::fromLatin1(Pasteboard::urlListType);
    const QUrl text = QUrl::fromLocalFile(write("readme.txt", "text"));
    const QUrl junk = QUrl::fromLocalFile(write("junk.png", "not a png"));
    // Each action runs on an empty board whose redo list holds one import, and should leave both
    // as they are.
    struct Case
    {
        const char* name;
        std::function<void(BoardController&)> act;
        std::optional<QString> toast; // none: nothing new is said
    };
    const Case cases[] = {
        {"import of an unreadable image", [&](BoardController& c) { c.load({junk}, true); },
            QStringLiteral("Could not open 1 file")},
        {"import of a text file", [&](BoardController& c) { c.load({text}, true); }, std::nullopt},
        {"paste of a text file",
            [&](BoardController& c) {
                c.setPasteboardForTesting(Pasteboard::withContents({{uris, Pasteboard::uriList({text})}}));
                c.paste();
            },
            QStringLiteral("Nothing to paste")},
        {"paste of an unreadable image",
            [&](BoardController& c) {
                c.setPasteboardForTesting(
                    Pasteboard::withContents({{uris, Pasteboard::uriList({junk, text})}}));
                c.paste();
            },
            QStringLiteral("Could not open 1 file")},
        {"paste of item records that make no item",
            [&](BoardController& c) {
                c.setPasteboardForTesting(Pasteboard::withContents(
                    {{QString::fromLatin1(ItemClipboard::itemType), QByteArray("[]")}}));
                c.paste();
            },
            QStringLiteral("Nothing to paste")},
        // Taken as the drop's files, which turn out to hold no picture.
        {"drop of an unreadable image",
            [&](BoardController& c) {
                EXPECT_TRUE(
                    c.acceptDrop(*Pasteboard::withContents({{uris, Pasteboard::uriList({junk})}}), {}));
            },
            QStringLiteral("Could not open 1 file")},
        {"no pictures", [&](BoardController& c) { c.add({}); }, std::nullopt},
    };
    // The import and its undo put one step on the redo list and leave the board empty. A new step
    // recorded by the action would wipe that list, which is what the checks look for.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = window();
        c->load({png("a.png", {4, 4})}, true);
        // Undo and redo are edits of a saved board as much as the import was.
        c->document().setDirty(false);
        c->undo();
        EXPECT_TRUE(c->document().isDirty()) << "undo";
        // Kept for the actions that say nothing: after them, the toast must still be this one.
        const QString before = c->toastMessageForTesting();
        ASSERT_TRUE(c->document().canRedo());

        // The undo has just set the edited mark. It is cleared again so that a mark set by the
        // action itself would show.
        c->document().setDirty(false);
        k.act(*c);
        EXPECT_TRUE(c->scene()->items.empty());
        EXPECT_TRUE(!c->document().canUndo());
        EXPECT_TRUE(c->document().canRedo()) << "an import that added nothing must not wipe the redo list";
        EXPECT_FALSE(c->document().isDirty()) << "nor mark the board edited";
        EXPECT_EQ(c->toastMessageForTesting(), k.toast.value_or(before));
        // Redoing for real shows that the step in the list still works: the picture comes back and
        // the board counts as edited again.
        c->redo();
        EXPECT_EQ(c->scene()->items.size(), 1u);
        EXPECT_TRUE(c->document().isDirty()) << "redo";
    }
}

TEST_F(DocumentsTest, SaveAndReopenKeepTheBoardAndTheWindowsGrid)
{
    auto c = window();
    c->load({png("a.png", {30, 20}), png("b.png", {10, 40})}, true);
    savePath = dir.filePath("board"); // the extension is added
    ASSERT_TRUE(c->save());
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("Untitled.mosaro")});
    const QString saved = dir.filePath("board.mosaro");
    EXPECT_EQ(c->document().fileURL(), QUrl::fromLocalFile(saved));
    EXPECT_FALSE(c->document().isDirty());
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Saved"));
    const auto document = SceneDocumentCoding::readFile(saved);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->viewMode, 1);
    EXPECT_EQ(document->items.size(), 2u);

    auto other = window();
    // The grid belongs to the window and not to the board file, so these two values must outlast
    // the open below.
    other->scene()->grid.visible = true;
    other->scene()->grid.cell = 37;
    other->load({png("x.png", {5, 5})}, true);
    // The board here has unsaved changes, yet open replaces it without a question; asking is left
    // to openSceneDocument.
    ASSERT_TRUE(other->open(QUrl::fromLocalFile(saved)));
    ASSERT_EQ(other->scene()->items.size(), 2u);
    EXPECT_EQ(other->scene()->items[0]->name(), QStringLiteral("a.png"));
    // Compares the bytes of the picture file itself, which a save must carry along rather than
    // encode anew.
    EXPECT_EQ(other->scene()->items[0]->originalData(), c->scene()->items[0]->originalData());
    EXPECT_TRUE(other->scene()->grid.visible);
    EXPECT_EQ(other->scene()->grid.cell, 37);
    EXPECT_FALSE(other->document().isDirty());
    EXPECT_TRUE(!other->document().canUndo());
    EXPECT_EQ(other->toastMessageForTesting(), QStringLiteral("Loaded board.mosaro"));

    // A second Save writes straight to the file; Save As asks with the file's name.
    proposedNames.clear();
    c->load({png("c.png", {8, 8})}, true);
    ASSERT_TRUE(c->save());
    EXPECT_TRUE(proposedNames.isEmpty());
    // With no path the panel is cancelled, so the save returns false, but by then the hook has
    // already recorded the proposed name.
    savePath.reset();
    EXPECT_FALSE(c->save(true));
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("board.mosaro")});
}

// A board large enough to be read and built on other threads: the window goes on handling events
// meanwhile, and what comes back is the whole board, animations, mode and Focus image included.
TEST_F(DocumentsTest, ALargeBoardIsReadAndBuiltWhileTheWindowGoesOnAnswering)
{
    auto c = window();
    c->load({gif("a.gif")}, true);
    const ItemID gifID = c->scene()->items[0]->id();
    QByteArray big(40 << 20, Qt::Uninitialized); // bytes no decoder reads are kept all the same
    // The first term alone would repeat after 256 bytes; the second shifts the pattern by one
    // every 4099 bytes, so a block that came back in the wrong place would differ from the
    // original.
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + i / 4099);
    auto card = BoardItem::make(ItemKind::image);
    card->setOriginalData(big);
    c->scene()->items.push_back(card);
    // Mode and chosen picture are set before the save, so the file holds them and the other window
    // has something to restore.
    c->setMode(int(AppViewMode::focus));
    c->focusView()->select(gifID);
    savePath = dir.filePath("large.mosaro");
    ASSERT_TRUE(c->save());

    auto other = window();
    int handled = 0;
    // A zero timer fires once events are handled. A count of 1 right after open returns therefore
    // means that events ran inside the call.
    QTimer::singleShot(0, [&handled] { ++handled; });
    ASSERT_TRUE(other->open(QUrl::fromLocalFile(*savePath)));
    EXPECT_EQ(handled, 1) << "the timer fired while the board was read";
    ASSERT_EQ(other->scene()->items.size(), 2u);
    const BoardItemPtr animated = other->scene()->items[0];
    EXPECT_TRUE(animated->supportsPlayback());
    EXPECT_TRUE(other->playbackEngine().isPlaying(animated));
    EXPECT_TRUE(other->scene()->items[1]->originalData() == big);
    EXPECT_EQ(other->mode(), AppViewMode::focus);
    EXPECT_EQ(other->focusView()->currentID(), animated->id());

    // Another program's large file is refused the same way, after the read.
    SceneDocument foreign = SceneDocumentCoding::readFile(*savePath).value();
    // Just the format name differs from the good file, so the refusal rests on the contents and
    // comes after the reading.
    foreign.format = QStringLiteral("other");
    const QString foreignPath = dir.filePath("foreign.mosaro");
    ASSERT_FALSE(SceneDocumentCoding::writeFile(foreign, foreignPath));
    alerts.clear();
    EXPECT_FALSE(other->open(QUrl::fromLocalFile(foreignPath)));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Could not open scene")});
    // The same item object as before, so the refused open has neither replaced nor rebuilt the
    // board.
    EXPECT_EQ(other->scene()->items[0], animated);
}

// Where a board is read and built: a small one of few items here, at once; one of many items,
// however small its file, one of many bytes, and one holding an SVG (reading it costs with its
// text, which compression makes far larger than the file) on other threads while the window goes
// on handling events. Either way the open ends the same: the whole board, not edited, with no undo step; and
// a file of another program is refused after the read, with the board kept as it was.
TEST_F(DocumentsTest, BoardsOfManyItemsOrBytesAreReadWhileTheWindowGoesOnAnswering)
{
    struct Case
    {
        const char* name;
        int notes;
        QByteArray picture;
        // Whether the timer is expected to fire inside open, the visible sign that the reading
        // went to other threads.
        bool readElsewhere;
    };
    const QByteArray svg = "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg' width='8' "
                           "height='8'><rect width='8' height='8' fill='red'/></svg>";
    // Cases stand on both sides of the line: 20 notes against 2000, and an 8 by 8 PNG against an
    // SVG of the same size. The SVG comes once as text behind a byte order mark and spaces, and
    // once compressed with gzip, so it has to be recognised in both forms.
    const Case cases[] = {
        {"a few notes", 20, {}, false},
        {"many notes in a small file", 2000, {}, true},
        {"one picture of many bytes", 0, QByteArray(5 << 20, 'x'), true},
        {"a small PNG", 3, fixtures::encode(fixtures::solid({8, 8}, Qt::red), "png"), false},
        {"a small SVG", 3, "\xef\xbb\xbf  " + svg, true},
        {"a small compressed SVG", 3, fixtures::gzipped(svg), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Scene board;
        for (int i = 0; i < test.notes; ++i) {
            auto note = BoardItem::make(ItemKind::note);
            // Each note has its own place and text, so the last one can be recognised after the
            // open: with 2000 notes it is "note 1999" at (19990, 0).
            note->setCenter({i * 10.0, 0});
            note->setText(QStringLiteral("note %1").arg(i));
            board.items.push_back(note);
        }
        if (!test.picture.isEmpty()) {
            auto card = BoardItem::make(ItemKind::image);
            card->setOriginalData(test.picture);
            board.items.push_back(card);
        }
        SceneDocument document = board.document();
        const QString path = dir.filePath(QStringLiteral("%1.mosaro").arg(test.name));
        ASSERT_FALSE(SceneDocumentCoding::writeFile(document, path));
        // The limit is 32 MiB. Staying below it shows that the number of items, the picture's
        // bytes or the SVG sent the reading elsewhere, and not the size of the file.
        ASSERT_LT(QFileInfo(path).size(), qint64(32) << 20)
            << "smaller than a board read elsewhere for its size alone";
        // Changed after the good file was written, so the two files differ in their format name
        // alone.
        document.format = QStringLiteral("other");
        const QString foreign = dir.filePath(QStringLiteral("%1 other.mosaro").arg(test.name));
        ASSERT_FALSE(SceneDocumentCoding::writeFile(document, foreign));

        auto c = window();
        c->load({png("a.png", {8, 8})}, true);
        int handled = 0;
        QTimer::singleShot(0, [&handled] { ++handled; });
        ASSERT_TRUE(c->open(QUrl::fromLocalFile(path)));
        // For a small board the count stays 0: open returned without handling events, and the
        // timer is still waiting.
        EXPECT_EQ(handled, test.readElsewhere ? 1 : 0);
        ASSERT_EQ(c->scene()->items.size(), board.items.size());
        EXPECT_EQ(c->scene()->items.back()->center(), board.items.back()->center());
        EXPECT_EQ(c->scene()->items.back()->text(), board.items.back()->text());
        EXPECT_FALSE(c->document().isDirty());
        EXPECT_FALSE(c->document().canUndo());
        // Lets a timer that is still waiting fire now. It refers to handled, which ends with this
        // pass of the loop, so it must not be left for the next one.
        QCoreApplication::processEvents();

        const BoardItemPtr kept = c->scene()->items.front();
        alerts.clear();
        EXPECT_FALSE(c->open(QUrl::fromLocalFile(foreign)));
        EXPECT_EQ(alerts, QStringList{QStringLiteral("Could not open scene")});
        EXPECT_EQ(c->scene()->items.front(), kept);
        // A refused open also leaves the window tied to the file it had, so a later save goes to
        // the right place.
        EXPECT_EQ(c->document().fileURL(), QUrl::fromLocalFile(path));
    }
}

// A large save is written on other threads while the window handles every event, edits included:
// the file holds the board as it was when the save began (a pasted picture coded as PNG on the
// way), an edit made meanwhile keeps the edited mark, and no second save, open or close starts.
TEST_F(DocumentsTest, ALargeSaveLetsTheBoardChangeWhileItIsWritten)
{
    auto c = window();
    QByteArray big(24 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 13 + i / 8191);
    auto card = BoardItem::make(ItemKind::image);
    card->setOriginalData(big);
    auto pasted = BoardItem::make(ItemKind::image);
    // This item has pixels but no file bytes, unlike the card above, so the save has to encode it.
    pasted->setImage(Image::fromPixels(fixtures::solid(QSize(1200, 900), Qt::blue)));
    c->scene()->items.push_back(card);
    c->scene()->items.push_back(pasted);
    c->document().setDirty(true);
    const QString path = dir.filePath("large.mosaro");
    savePath = path;
    // A sound, empty board, so the open tried below fails because a save is running and not
    // because of the file.
    const QString other = write("other.mosaro", SceneDocumentCoding::encode(SceneDocument{}).value());

    bool editedMeanwhile = false;
    // The timer fires while save handles events, which is the test's one chance to act between the
    // call and its return. It first tries a save, an open and a close, which must be refused at
    // once, and then makes a real edit.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(c->busyWithDocument());
        EXPECT_FALSE(c->save());
        EXPECT_FALSE(c->open(QUrl::fromLocalFile(other)));
        EXPECT_FALSE(c->windowShouldClose());
        c->scene()->items.push_back(BoardItem::make(ItemKind::note));
        c->sceneDidChange();
        editedMeanwhile = true;
    });
    ASSERT_TRUE(c->save());
    ASSERT_TRUE(editedMeanwhile) << "the edit ran while the board was written";
    EXPECT_FALSE(c->busyWithDocument());
    // The calls refused during the save raise no alert; they just return false.
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Saved"));
    EXPECT_EQ(c->document().fileURL(), QUrl::fromLocalFile(path));
    // The save worked, yet the board stays edited: the note came after the save had taken its
    // copy, so the file holds two items and the board three.
    EXPECT_TRUE(c->document().isDirty());
    EXPECT_EQ(c->scene()->items.size(), 3u);
    Result<SceneDocument> saved = SceneDocumentCoding::readFile(path);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->items.size(), 2u);
    EXPECT_TRUE(saved->items[0].imageData == big);
    ASSERT_TRUE(saved->items[1].imageData);
    EXPECT_EQ(saved->items[1].imageUTI, QStringLiteral("public.png"));
    const QImage png = QImage::fromData(*saved->items[1].imageData);
    EXPECT_EQ(png.size(), QSize(1200, 900));
    // The middle pixel shows that real picture contents were written and not just a header with
    // the right size.
    EXPECT_EQ(png.pixelColor(600, 450), QColor(Qt::blue));

    // Saved again with nothing changing meanwhile, the mark goes and the note is in the file.
    ASSERT_TRUE(c->save());
    EXPECT_FALSE(c->document().isDirty());
    EXPECT_EQ(SceneDocumentCoding::readFile(path)->items.size(), 3u);
}

TEST_F(DocumentsTest, ExtensionAddedByTheSaveAsksBeforeReplacing)
{
    const QString existing = write("mine.mosaro", "precious");
    auto c = window();
    c->load({png("a.png", {3, 3})}, true);
    // The panel hands back "mine", which does not exist, so it had no reason to warn. The clash
    // with mine.mosaro appears only once the extension is added, and the question has to come
    // then.
    savePath = dir.filePath("mine");
    answer = Alert::firstButton + 1; // Cancel
    EXPECT_FALSE(c->save());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("mine.mosaro")));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("precious"));
    EXPECT_TRUE(c->document().isDirty());
}

TEST_F(DocumentsTest, ANoteTooLongToReadBackIsNotSaved)
{
    const QString existing = write("notes.mosaro", "precious");
    auto c = window();
    auto note = BoardItem::make(ItemKind::note);
    // Each letter takes one byte in UTF-8, so this text is a single byte over the limit.
    note->setText(QString(SceneDocumentCoding::maxTextBytes + 1, QLatin1Char('n')));
    c->scene()->items.push_back(note);
    c->document().setDirty(true);
    // The path already has its extension, so no replace question comes up and the one alert is the
    // failure itself.
    savePath = existing;
    EXPECT_FALSE(c->save());
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Save failed")});
    EXPECT_NE(c->toastMessageForTesting(), QStringLiteral("Saved"));
    EXPECT_TRUE(c->document().isDirty());
    // The board never had a file, and a failed save must not tie it to the one it could not write.
    EXPECT_FALSE(c->document().fileURL().has_value());
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("precious"));
}

// A disk that fails the save only at the flush or the close (a failing disk, a network file
// system): the alert gives the system's reason, the board keeps its file, its edited mark and the
// file's old contents, nothing is left beside it, and the close question takes it as a refusal.
TEST_F(DocumentsTest, ASaveTheDiskFailsKeepsTheMarkAndTheOldFile)
{
    struct Case
    {
        const char* name;
        faults::FailingCall call;
        int error;
        qsizetype pictureBytes; // a large board is written on a thread of its own
    };
    const Case cases[] = {
        {"flush", faults::FailingCall::flush, EIO, 1000},
        {"close, large board", faults::FailingCall::close, ENOSPC, 12 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = window();
        auto card = BoardItem::make(ItemKind::image);
        card->setOriginalData(fixtures::noise(c.pictureBytes, 1));
        w->scene()->items.push_back(card);
        w->document().setDirty(true);
        const QString path = dir.filePath(QStringLiteral("board %1.mosaro").arg(int(c.call)));
        savePath = path;
        // The first save runs without a fault and gives the file the contents that the failing
        // saves must leave in place.
        ASSERT_TRUE(w->save());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        // Hidden entries are listed too, so a temporary file whose name begins with a dot would be
        // noticed.
        const QStringList entries
            = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Adds something the file lacks, so contents that slipped through a failing save would
        // differ from the saved bytes.
        w->scene()->items.push_back(BoardItem::make(ItemKind::note));
        w->sceneDidChange();

        QStringList told;
        // Takes over from the fixture's hook, which keeps the message alone; here the reason given
        // below it matters too.
        Alert::setAnswerForTesting([&told](const Alert& alert) {
            told.append(alert.message + QStringLiteral(": ") + alert.informativeText);
            return Alert::firstButton; // "Save" in the question
        });
        {
            // The block limits the fault to these two calls, so the checks after it read the disk
            // normally.
            faults::FailingSystemCall fault(c.call, c.error);
            EXPECT_FALSE(w->save());
            EXPECT_FALSE(w->confirmClose());
        }
        const QString failed
            = QStringLiteral("Save failed: ") + QString::fromLocal8Bit(std::strerror(c.error));
        // Three alerts in order: the failure of the plain save, the question from confirmClose,
        // answered with Save, and the failure of the save which that answer started. The close is
        // then refused, since the changes are still not on disk.
        EXPECT_EQ(told,
            (QStringList{failed,
                QStringLiteral(
                    "Save changes to this board?: Your changes will be lost if you don't save them."),
                failed}));
        EXPECT_TRUE(w->document().isDirty());
        EXPECT_EQ(w->document().fileURL(), QUrl::fromLocalFile(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == saved);
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
    }
}

TEST_F(DocumentsTest, BadScenesAreRefusedAndTheBoardKept)
{
    SceneDocument other;
    other.format = QStringLiteral("other");
    const QString wrongFormat = dir.filePath("other.mosaro");
    ASSERT_FALSE(SceneDocumentCoding::writeFile(other, wrongFormat));
    // The JSON stops after its first pair, so the format name is right but the text cannot be
    // parsed. Together with the wrong format and a path with no file, that gives three different
    // ways to fail.
    const QString corrupt = write("corrupt.mosaro", "{\"format\":\"mosaro\",");
    for (const QString& path : {wrongFormat, corrupt, dir.filePath("missing.mosaro")}) {
        SCOPED_TRACE(path.toStdString());
        auto c = window();
        // An animation is used because a stopped playback would betray that the old board had been
        // taken down before the new one proved readable.
        c->load({gif("a.gif")}, true);
        ASSERT_EQ(c->scene()->items.size(), 1u);
        const BoardItemPtr kept = c->scene()->items[0];
        ASSERT_TRUE(c->playbackEngine().isPlaying(kept));
        alerts.clear();
        EXPECT_FALSE(c->open(QUrl::fromLocalFile(path)));
        EXPECT_EQ(alerts, QStringList{QStringLiteral("Could not open scene")});
        EXPECT_EQ(c->scene()->items.size(), 1u);
        EXPECT_TRUE(c->playbackEngine().isPlaying(kept)) << "the kept board plays on";
        EXPECT_TRUE(c->document().isDirty());
        // Still the one step of the import, so the user can go on undoing as if the open had not
        // been tried.
        EXPECT_EQ(c->document().undoDepth(), 1u);
        EXPECT_FALSE(c->document().fileURL().has_value());
    }
}

TEST_F(DocumentsTest, TheQuestionsOutcomes)
{
    struct Case
    {
        const char* name;
        bool edited;
        int answer;
        // Whether the save panel returns a path; false stands for a cancelled panel.
        bool hasPanelAnswer;
        bool proceeds;
        bool dirtyAfter;
        // The least number of alerts to expect, since the close check may ask a second time.
        int questions;
    };
    // The clean board would be answered with Cancel, so the fact that it goes ahead shows that
    // nothing was asked. A cancelled panel after Save counts like Cancel: the board stays open and
    // edited.
    const Case cases[] = {
        {"clean board asks nothing", false, Alert::firstButton + 2, false, true, false, 0},
        {"Save through the panel", true, Alert::firstButton, true, true, false, 1},
        {"Save, panel cancelled", true, Alert::firstButton, false, false, true, 1},
        {"Don't Save", true, Alert::firstButton + 1, false, true, false, 1},
        {"Cancel", true, Alert::firstButton + 2, false, false, true, 1},
    };
    // Numbers the files, so no case meets a picture or board left by an earlier one.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = window();
        if (k.edited)
            c->load({png(QStringLiteral("q%1.png").arg(n++), {3, 3})}, true);
        alerts.clear();
        answer = k.answer;
        savePath = k.hasPanelAnswer
            ? std::optional<QString>(dir.filePath(QStringLiteral("q%1.mosaro").arg(n++)))
            : std::nullopt;
        EXPECT_EQ(c->confirmDiscard(), k.proceeds);
        // Runs on what confirmDiscard left behind. If the changes were saved or given up, the
        // board is clean and the close passes without asking; if not, it is still edited, asks
        // again and is refused again. That second question is why the alerts are counted with "at
        // least".
        EXPECT_EQ(c->windowShouldClose(), k.proceeds || !k.dirtyAfter);
        EXPECT_EQ(c->document().isDirty(), k.dirtyAfter);
        EXPECT_GE(alerts.size(), k.questions);
        if (k.questions) {
            EXPECT_EQ(alerts[0], QStringLiteral("Save changes to this board?"));
        }
    }
}

TEST_F(DocumentsTest, DontSaveBeforeAFailedOpenKeepsTheEditedMark)
{
    auto c = window();
    c->load({png("a.png", {3, 3})}, true);
    // On its own this answer clears the edited mark, as the outcomes above show. Here the open
    // that follows fails, so the mark must still be set.
    answer = Alert::firstButton + 1; // Don't Save
    const QUrl corrupt = QUrl::fromLocalFile(write("bad.mosaro", "nope"));
    EXPECT_TRUE(c->openSceneDocument(corrupt)) << "only Cancel stops the files that came with it";
    EXPECT_TRUE(c->document().isDirty()) << "the board was kept, so its edits must still be asked about";
    EXPECT_EQ(c->scene()->items.size(), 1u);

    // Through the import, a scene document among images opens it and imports nothing else.
    c->load({png("b.png", {3, 3}), corrupt}, true);
    EXPECT_TRUE(c->document().isDirty());
    // Still one item: the good picture listed beside the scene file was left out, even though the
    // scene could not be opened.
    EXPECT_EQ(c->scene()->items.size(), 1u);
}

TEST_F(DocumentsTest, CopyInOneWindowPasteInAnother)
{
    // Both windows are given this one pasteboard in place of their private ones, and it is emptied
    // first so that the check for no types starts from nothing.
    const auto shared = Pasteboard::named(QStringLiteral("documents-test"));
    shared->setContents({});
    auto a = window();
    auto b = window();
    a->setPasteboardForTesting(shared);
    b->setPasteboardForTesting(shared);

    a->copySelection(); // nothing selected: nothing at all happens
    EXPECT_TRUE(shared->types().isEmpty());

    a->load({png("a.png", {30, 20}), png("b.png", {10, 10})}, true);
    // The import has selected what it added, so both pictures are copied without a selection being
    // made here.
    a->copySelection();
    EXPECT_EQ(a->toastMessageForTesting(), QStringLiteral("Copied 2 images"));
    // The copy is offered in two forms: item records that a board can take over whole, and a PNG
    // for programs that know nothing of boards.
    EXPECT_TRUE(shared->hasType(QString::fromLatin1(ItemClipboard::itemType)));
    EXPECT_TRUE(shared->hasType(QStringLiteral("image/png")));

    // Pasted items are centred 24 to the right of and 24 below the middle of the view. The second
    // paste uses the same point, so all four items end up on top of each other.
    const QPointF point = b->visibleBoardCenter() + QPointF(24, 24);
    b->paste();
    b->execute(QStringLiteral("paste"));
    ASSERT_EQ(b->scene()->items.size(), 4u);
    for (const auto& item : b->scene()->items)
        EXPECT_EQ(item->center(), point);
    // Four items but two selected: the selection moves on to the latest paste, which includes
    // items[3].
    EXPECT_EQ(b->scene()->selection.size(), 2);
    EXPECT_TRUE(b->scene()->selection.contains(b->scene()->items[3]->id()));
    EXPECT_EQ(b->scene()->items[0]->originalData(), a->scene()->items[0]->originalData());
    EXPECT_EQ(b->document().undoDepth(), 2u);
    EXPECT_TRUE(b->document().isDirty());
}

// A copy carries what the item could not show: bytes that do not decode and an image string that
// is not base64 ("/" is escaped on the clipboard), and the pasted items write them back unchanged.
TEST_F(DocumentsTest, CopiedItemsKeepBytesAndStringsTheyCannotShow)
{
    auto undecodable = BoardItem::make(ItemKind::image);
    undecodable->setOriginalData(QByteArray("not an image at all"));
    undecodable->setOriginalUTI(QStringLiteral("public.heic"));
    auto damaged = BoardItem::make(ItemKind::image);
    // The slash and the quotes have to be escaped inside JSON, so the text comes back unchanged
    // only if writing and reading agree on that.
    const QByteArray text = "!!!not/base64 \"quoted\"";
    damaged->setDamagedImageString(text);

    const auto records = ItemClipboard::encodedRecords({undecodable, damaged});
    ASSERT_TRUE(records);
    const auto pasteboard
        = Pasteboard::withContents({{QString::fromLatin1(ItemClipboard::itemType), *records}});
    const auto pasted = ItemClipboard::read(*pasteboard, Scene::defaultBackground);
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), 2u);
    EXPECT_EQ((*pasted)[0]->originalData(), undecodable->originalData());
    EXPECT_EQ((*pasted)[0]->originalUTI(), undecodable->originalUTI());
    // A damaged string yields no picture bytes; it travels as text beside them, so the item can
    // still write it back.
    EXPECT_FALSE((*pasted)[1]->originalData());
    EXPECT_EQ((*pasted)[1]->damagedImageString(), text);

    // Sends the pasted items through a board file as well, encoded and decoded in memory, to show
    // that the string survives the clipboard and a save one after the other.
    Scene scene;
    scene.items = *pasted;
    const auto document = SceneDocumentCoding::decode(*SceneDocumentCoding::encode(scene.document()));
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(document->items[1].imageDataText, text);
}

TEST_F(DocumentsTest, PasteOrder)
{
    const QByteArray pngBytes = fixtures::encode(fixtures::solid({7, 5}, Qt::blue), "png");
    const QUrl file = png("file.png", {9, 9});
    const auto itemRecords = [] {
        auto note = BoardItem::make(ItemKind::note);
        note->setText(QStringLiteral("n"));
        note->setSize({40, 20});
        return *ItemClipboard::encodedRecords({note});
    }();
    struct Case
    {
        const char* name;
        std::vector<Pasteboard::Representation> contents;
        // Three meanings: no value expects an empty board, an empty string expects an item whose
        // name is not checked, and other text is the name to find.
        std::optional<QString> firstName;
        ItemKind kind;
        QString toast;
    };
    const QString items = QString::fromLatin1(ItemClipboard::itemType);
    const QString uris = QString::fromLatin1(Pasteboard::urlListType);
    const QString pngType = QString::fromLatin1(Pasteboard::pngType);
    // The first case lists the picture first and the items last, yet the items win, so the order
    // of the contents does not decide. In the second, item records that cannot be read must not
    // end the paste: the URLs come next, before the picture.
    const Case cases[] = {
        {"items before URLs and pictures",
            {{pngType, pngBytes}, {uris, Pasteboard::uriList({file})}, {items, itemRecords}}, QString(),
            ItemKind::note, QString()},
        {"undecodable items fall through to URLs",
            {{items, "garbage"}, {uris, Pasteboard::uriList({file})}, {pngType, pngBytes}},
            QStringLiteral("file.png"), ItemKind::image, QStringLiteral("Loaded 1 image")},
        {"pictures last", {{pngType, pngBytes}}, QStringLiteral("Pasted image"), ItemKind::image, QString()},
        {"nothing", {{QStringLiteral("text/plain"), "hi"}}, std::nullopt, ItemKind::image,
            QStringLiteral("Nothing to paste")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = window();
        c->setPasteboardForTesting(Pasteboard::withContents(k.contents));
        c->paste();
        if (!k.firstName) {
            EXPECT_TRUE(c->scene()->items.empty());
            EXPECT_TRUE(!c->document().canUndo());
        } else {
            ASSERT_EQ(c->scene()->items.size(), 1u);
            EXPECT_EQ(c->scene()->items[0]->kind(), k.kind);
            if (!k.firstName->isEmpty()) {
                EXPECT_EQ(c->scene()->items[0]->name(), *k.firstName);
            }
        }
        EXPECT_EQ(c->toastMessageForTesting(), k.toast);
    }
}

TEST_F(DocumentsTest, DropOfFilesAndOfAWebImage)
{
    auto c = window();
    const QUrl text = QUrl::fromLocalFile(write("readme.txt", "text"));
    auto files = Pasteboard::withContents({{QString::fromLatin1(Pasteboard::urlListType),
        Pasteboard::uriList({png("a.png", {4, 4}), png("b.png", {5, 5}), text})}});
    // The text file among the dropped ones is passed over without spoiling the drop, so two items
    // come in.
    EXPECT_TRUE(c->acceptDrop(*files, {-500, -500}));
    EXPECT_EQ(c->scene()->items.size(), 2u);

    // A picture dragged from a web page brings its address and its pixels. The address is no local
    // file, so the pixels are used, and the item is named like a pasted one.
    auto web = Pasteboard::withContents(
        {{QString::fromLatin1(Pasteboard::urlListType),
             Pasteboard::uriList({QUrl(QStringLiteral("https://example.com/i.png"))})},
            {QString::fromLatin1(Pasteboard::pngType),
                fixtures::encode(fixtures::solid({6, 6}, Qt::red), "png")}});
    EXPECT_TRUE(c->acceptDrop(*web, {}));
    ASSERT_EQ(c->scene()->items.size(), 3u);
    EXPECT_EQ(c->scene()->items[2]->name(), QStringLiteral("Pasted image"));

    auto plain = Pasteboard::withContents({{QStringLiteral("text/plain"), "words"}});
    // The result tells the caller whether anything was taken; with plain text alone the drop is
    // turned down.
    EXPECT_FALSE(c->acceptDrop(*plain, {}));
    EXPECT_EQ(c->scene()->items.size(), 3u);
}

TEST_F(DocumentsTest, CanvasTakesRealDragAndDropEvents)
{
    auto c = window();
    BoardView* canvas = c->boardView();
    ASSERT_NE(canvas, nullptr);

    QMimeData files;
    files.setUrls({png("dropped.png", {8, 6})});
    const QPointF at(40, 30);
    // The source offers a move as well as a copy. The canvas must choose the copy, since a move
    // would let the source remove its original file.
    QDragEnterEvent enter(
        at.toPoint(), Qt::MoveAction | Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    QDropEvent drop(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(c->scene()->items.size(), 1u);
    EXPECT_EQ(c->scene()->items[0]->name(), QStringLiteral("dropped.png"));

    // Plain text is a registered drag type, answered as a copy, but its drop takes nothing.
    QMimeData words;
    words.setText(QStringLiteral("words"));
    QDropEvent textDrop(at, Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &textDrop);
    EXPECT_FALSE(textDrop.isAccepted());
    EXPECT_EQ(c->scene()->items.size(), 1u);

    QMimeData other;
    other.setData(QStringLiteral("application/x-unrelated"), "x");
    QDragEnterEvent unrelated(at.toPoint(), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    // Starts out ignored, so the event could end up accepted only if the canvas accepted it.
    unrelated.ignore();
    QCoreApplication::sendEvent(canvas, &unrelated);
    EXPECT_FALSE(unrelated.isAccepted());
}

// HEIC and AVIF pictures go the way of every other format: imported with their header size, kept
// byte for byte through a save and an open, exported under their own extension, copied as PNG;
// files that are cut short or are sequences are skipped and counted.
TEST_F(DocumentsTest, HeifPicturesKeepTheirBytesThroughSaveOpenExportAndCopy)
{
    const QByteArray heic = fixtures::heifFile("quad.heic");
    const QByteArray avif = fixtures::heifFile("alpha.avif");
    ASSERT_FALSE(heic.isEmpty());
    ASSERT_FALSE(avif.isEmpty());
    // Bytes 8 to 11 hold the main brand of the file, and "avis" marks an image sequence. The rest
    // is the good AVIF, so the brand alone must lead to the refusal.
    QByteArray sequence = avif;
    sequence.replace(8, 4, "avis");
    auto c = window();
    c->load({QUrl::fromLocalFile(write("photo.heic", heic)), QUrl::fromLocalFile(write("web.avif", avif)),
                QUrl::fromLocalFile(write("cut.heic", heic.left(heic.size() - 40))),
                QUrl::fromLocalFile(write("moving.avif", sequence))},
        true);
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Could not open 2 files"));
    ASSERT_EQ(c->scene()->items.size(), 2u);
    // The two items are told apart by name, because the order in which an import places them is
    // not relied on.
    const BoardItemPtr photo = c->scene()->items[0]->name() == QLatin1String("photo.heic")
        ? c->scene()->items[0]
        : c->scene()->items[1];
    const BoardItemPtr web = photo == c->scene()->items[0] ? c->scene()->items[1] : c->scene()->items[0];
    EXPECT_EQ(photo->size(), QSizeF(64, 48));
    EXPECT_EQ(photo->originalUTI(), QStringLiteral("public.heic"));
    EXPECT_EQ(web->originalUTI(), QStringLiteral("public.avif"));

    savePath = dir.filePath("heif.mosaro");
    ASSERT_TRUE(c->save());
    auto other = window();
    ASSERT_TRUE(other->open(QUrl::fromLocalFile(*savePath)));
    ASSERT_EQ(other->scene()->items.size(), 2u);
    for (const BoardItemPtr& item : other->scene()->items) {
        const bool isPhoto = item->name() == QLatin1String("photo.heic");
        ASSERT_TRUE(item->originalData());
        // The bytes must equal the original file, not just show the same picture, since encoding
        // it again would lose quality.
        EXPECT_EQ(*item->originalData(), isPhoto ? heic : avif) << item->name().toStdString();
        EXPECT_EQ(
            item->originalUTI(), isPhoto ? QStringLiteral("public.heic") : QStringLiteral("public.avif"));
        EXPECT_EQ(item->imageSize(), QSizeF(64, 48));
    }

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // Answers the folder panel with a second temporary folder, so the export is not mixed with the
    // files written above. The hook refers to a local variable and is removed right after the
    // export, as TearDown does not clear it.
    FilePanel::setFolderAnswerForTesting([&out](const FilePanel::FolderRequest&) {
        return std::optional<QUrl>(QUrl::fromLocalFile(out.path()));
    });
    other->execute(QStringLiteral("exportImages"));
    FilePanel::setFolderAnswerForTesting({});
    for (const auto& [name, bytes] : {std::pair{"photo.heic", heic}, std::pair{"web.avif", avif}}) {
        QFile exported(QDir(out.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << name;
        // The export hands out the original bytes under the original names, with no conversion to
        // the format chosen in the settings.
        EXPECT_EQ(exported.readAll(), bytes) << name;
    }

    // Selects the HEIC picture alone, so the PNG on the pasteboard must have been made from it.
    for (const BoardItemPtr& item : other->scene()->items)
        if (item->name() == QLatin1String("photo.heic"))
            other->scene()->selection = {item->id()};
    other->copySelection();
    const std::optional<QByteArray> png = other->pasteboard()->data(QString::fromLatin1(Pasteboard::pngType));
    ASSERT_TRUE(png);
    const QImage copied = QImage::fromData(*png, "png");
    ASSERT_EQ(copied.size(), QSize(64, 48));
    // The point lies well inside the upper left quarter of the 64 by 48 picture, which should be
    // red. The limits of 240 and 16 leave room for the small colour shifts of lossy coding.
    EXPECT_GT(qRed(copied.pixel(8, 6)), 240);
    EXPECT_LT(qGreen(copied.pixel(8, 6)), 16);
}
