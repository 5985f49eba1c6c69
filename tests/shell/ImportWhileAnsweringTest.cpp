#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "canvas/BoardView.h"
#include "platform/Alert.h"
#include "platform/DecodingQueue.h"
#include "platform/NestedEventLoop.h"
#include "platform/Pasteboard.h"
#include "platform/SettingsStore.h"
#include "shell/AppDelegate.h"
#include "shell/BoardController.h"
#include "shell/ImageImport.h"
#include "shell/MosaroWindow.h"
#include "support/EventDriver.h"
#include "support/ImageFixtures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using namespace mosaro;

namespace {

// Files read by a stand-in that holds each one until the test lets it through (or a few seconds
// have passed, so that code which waits for the files itself still ends).
class SlowFiles
{
public:
    SlowFiles()
    {
        ImageImport::setFileReaderForTesting([this](const QString& path) {
            {
                std::unique_lock lock(m_mutex);
                m_released.wait_for(lock, std::chrono::seconds(4), [this] { return m_open; });
            }
            ImageImport::FileRead file;
            file.loaded = ImageCodec::loadAnimated(path, &file.failure);
            return file;
        });
    }
    ~SlowFiles()
    {
        release();
        DecodingQueue::shared().waitUntilIdle();
        ImageImport::setFileReaderForTesting({});
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
};

class ImportWhileAnswering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ASSERT_TRUE(dir.isValid());
        Alert::setAnswerForTesting([](const Alert&) { return Alert::firstButton; });
        BoardController::importsWaitedForTesting = false;
    }
    void TearDown() override
    {
        BoardController::importsWaitedForTesting = true;
        Alert::setAnswerForTesting({});
    }

    QUrl png(const QString& name, QSize size)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fixtures::encode(fixtures::solid(size, Qt::red), "png"));
        return QUrl::fromLocalFile(path);
    }
    QList<QUrl> photos(int count)
    {
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i)
            urls.append(png(QStringLiteral("photo%1.png").arg(i), {20 + i, 10}));
        return urls;
    }
    // Handles events for up to `ms`, or until `done`.
    static void spin(int ms, const std::function<bool()>& done = {})
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && !(done && done()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    static std::unique_ptr<BoardController> window()
    {
        auto controller = std::make_unique<BoardController>();
        // One picture of the board's own, selected, for keys to move.
        controller->add({Image::fromPixels(fixtures::solid({8, 8}, Qt::blue))});
        return controller;
    }
    // Saves another board, of two pictures, beside the first; its path, or nothing when it could not
    // be written.
    QString savedOtherBoard() const
    {
        const QString path = dir.filePath(QStringLiteral("other.mosaro"));
        auto other = window();
        other->add({Image::fromPixels(fixtures::solid({9, 9}, Qt::green))});
        return other->document().toSave(0).writeFile(path) ? QString() : path;
    }
    // Saves a board of one picture at `board`, opens it in the delegate's window, launched here,
    // and asks for `pictures` there, which the slow reader holds back.
    static QPointer<BoardController> openWhileImporting(
        AppDelegate& delegate, const QString& board, const QList<QUrl>& pictures)
    {
        QFile::remove(board);
        if (window()->document().toSave(0).writeFile(board))
            return {};
        delegate.applicationDidFinishLaunching({QStringLiteral("mosaro")});
        QPointer<BoardController> c = delegate.controllers().front().get();
        if (!c->open(QUrl::fromLocalFile(board)) || !c->load(pictures, true))
            return {};
        return c;
    }

    QTemporaryDir dir;
};

} // namespace

// A key typed while the files are read is handled then, not after the import: the arrow moves the
// selected picture while nothing of the import is on the board yet.
TEST_F(ImportWhileAnswering, AKeyIsHandledBeforeTheFilesAreIn)
{
    SlowFiles slow;
    auto c = window();
    const BoardItemPtr own = c->scene()->items.front();
    const QPointF before = own->center();
    struct Seen
    {
        bool handled = false;
        bool importPending = false;
        size_t items = 0;
        int nestedLoops = -1;
    } seen;
    QTimer::singleShot(0, [&] {
        QCoreApplication::postEvent(
            c->board(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
        QCoreApplication::postEvent(
            c->board(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
        QTimer::singleShot(0, [&] {
            seen.handled = own->center() != before;
            seen.importPending = c->importPending();
            seen.items = c->scene()->items.size();
            // A wait inside the import would let posted events through but hold a person's keys.
            seen.nestedLoops = NestedEventLoop::depth();
        });
    });
    EXPECT_TRUE(c->load(photos(3), true));
    EXPECT_TRUE(c->importPending()) << "the call returns before the files are read";
    spin(2000, [&] { return seen.handled; });
    EXPECT_TRUE(seen.handled) << "the key reached the board while the files were read";
    EXPECT_TRUE(seen.importPending);
    EXPECT_EQ(seen.items, 1u);
    EXPECT_EQ(seen.nestedLoops, 0) << "the key was handled by the window's own event loop";

    slow.release();
    c->finishImports();
    EXPECT_FALSE(c->importPending());
    EXPECT_EQ(c->scene()->items.size(), 4u);
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Loaded 3 images"));
}

// While the files are read the person may edit, undo, hold a gesture, open another board or close
// the window: the import comes in as one step of its own after what they did, or not at all when
// its board is gone.
TEST_F(ImportWhileAnswering, WhatHappensMeanwhileKeepsTheImportOneStepOrEndsIt)
{
    const QString otherBoard = dir.filePath(QStringLiteral("other.mosaro"));
    {
        auto other = window();
        ASSERT_FALSE(other->document().toSave(0).writeFile(otherBoard).has_value());
    }
    struct Case
    {
        const char* name;
        // Runs while the files are read.
        std::function<void(BoardController&)> meanwhile;
        // Runs once they are read, before the import is looked at.
        std::function<void(BoardController&)> afterReading;
        size_t itemsAfter;
        size_t undoDepthAfter;
        // The items after one undo.
        size_t itemsAfterUndo;
    };
    const Case cases[] = {
        {"nothing", {}, {}, 3, 2, 1},
        {"an edit", [](BoardController& c) { c.nudge(5, 0, false), c.endNudge(); }, {}, 3, 3, 1},
        {"an undo", [](BoardController& c) { c.undo(); }, {}, 2, 1, 0},
        // The gesture's step is its own; the import comes in when it ends.
        {"a held gesture", [](BoardController& c) { c.beginEdit(); },
            [](BoardController& c) {
                EXPECT_EQ(c.scene()->items.size(), 1u) << "nothing comes in under a gesture";
                c.scene()->items.front()->setCenter({40, 40});
                c.endEdit(true);
            },
            3, 3, 1},
        {"another board opened",
            [&](BoardController& c) { EXPECT_TRUE(c.open(QUrl::fromLocalFile(otherBoard))); }, {}, 1, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SlowFiles slow;
        auto c = window();
        ASSERT_TRUE(c->load(photos(2), true));
        if (k.meanwhile)
            k.meanwhile(*c);
        slow.release();
        DecodingQueue::shared().waitUntilIdle();
        spin(200);
        if (k.afterReading)
            k.afterReading(*c);
        c->finishImports();
        EXPECT_FALSE(c->importPending());
        EXPECT_EQ(c->scene()->items.size(), k.itemsAfter);
        EXPECT_EQ(c->document().undoDepth(), k.undoDepthAfter);
        if (c->document().canUndo()) {
            c->undo();
            EXPECT_EQ(c->scene()->items.size(), k.itemsAfterUndo) << "one undo takes back the import";
        }
    }
}

// Closing with "Don't Save" ends the import: nothing of it comes into any window.
TEST_F(ImportWhileAnswering, AWindowClosedOrTheProgramQuittingWhileFilesAreReadTakesNothing)
{
    int asked = 0;
    Alert::setAnswerForTesting([&](const Alert&) { return ++asked, Alert::firstButton + 1; });
    for (const bool last : {false, true}) {
        SCOPED_TRACE(last ? "the last window: the program quits" : "one window of two");
        asked = 0;
        SlowFiles slow;
        AppDelegate delegate;
        delegate.applicationDidFinishLaunching({QStringLiteral("mosaro")});
        BoardController* importing = last ? delegate.controllers().front().get() : delegate.newWindow();
        ASSERT_TRUE(importing->load(photos(2), true));
        QPointer<BoardController> watched(importing);
        importing->window()->performClose();
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, 1) << "the import under way is a change not saved";
        EXPECT_TRUE(watched.isNull());
        EXPECT_EQ(delegate.isTerminating(), last);
        slow.release();
        DecodingQueue::shared().waitUntilIdle();
        spin(200);
        for (const auto& controller : delegate.controllers())
            EXPECT_EQ(controller->scene()->items.size(), 0u) << "nothing came into another window";
    }
}

// An import that takes longer than a second says so, and how far it has come.
TEST_F(ImportWhileAnswering, ASlowImportSaysHowManyPicturesAreRead)
{
    SlowFiles slow;
    auto c = window();
    ASSERT_TRUE(c->load(photos(3), true));
    spin(400);
    EXPECT_FALSE(c->toastMessageForTesting().startsWith(QStringLiteral("Reading")))
        << "nothing is said of a short wait";
    spin(1500, [&] { return c->toastMessageForTesting().startsWith(QStringLiteral("Reading")); });
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Reading 0 of 3 pictures\u2026"));
    slow.release();
    c->finishImports();
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Loaded 3 images"));
}

// Quitting, closing the window or opening another board while an import is under way asks the
// question, whether the board was edited or not. Save waits until every picture is read, saying
// how far, and writes them with the board; Cancel in that wait, or on the question, keeps the
// window and its board, and the import comes in; Don't Save ends the import.
TEST_F(ImportWhileAnswering, LeavingABoardDuringAnImportAsksAndKeepsWhatWasChosen)
{
    const QString board = dir.filePath(QStringLiteral("board.mosaro"));
    const QString otherBoard = savedOtherBoard();
    ASSERT_FALSE(otherBoard.isEmpty());
    const QList<QUrl> pictures = photos(3);
    const auto picturesIn = [](const std::vector<QString>& names) {
        return std::count_if(
            names.begin(), names.end(), [](const QString& name) { return name.startsWith("photo"); });
    };

    enum class Leave { quit, close, openAnother };
    const std::pair<Leave, const char*> leaves[] = {{Leave::quit, "Ctrl+Q"},
        {Leave::close, "closing the window"}, {Leave::openAnother, "opening another board"}};
    struct Answer
    {
        const char* name;
        int button;
        // Escape on the box that says how far the reading has come.
        bool cancelTheWait;
        // The board is left: the program quits, the window closes or the other board opens.
        bool leaves;
        bool savedWithPictures;
        // The pictures come onto this board, when it is still there.
        bool picturesComeIn;
    };
    const Answer answers[] = {
        {"Save", Alert::firstButton, false, true, true, true},
        {"Save, then Cancel in the wait", Alert::firstButton, true, false, false, true},
        {"Don't Save", Alert::firstButton + 1, false, true, false, false},
        {"Cancel", Alert::firstButton + 2, false, false, false, true},
    };
    for (const auto& [leave, leaveName] : leaves)
        for (const bool edited : {false, true})
            for (const Answer& answer : answers) {
                SCOPED_TRACE(std::string(leaveName) + (edited ? ", edited board, " : ", unedited board, ")
                    + answer.name);
                QFile::remove(board);
                {
                    auto saved = window();
                    ASSERT_FALSE(saved->document().toSave(0).writeFile(board).has_value());
                }
                SlowFiles slow;
                AppDelegate delegate;
                delegate.applicationDidFinishLaunching({QStringLiteral("mosaro")});
                QPointer<BoardController> c = delegate.controllers().front().get();
                ASSERT_TRUE(c->open(QUrl::fromLocalFile(board)));
                if (edited) {
                    c->scene()->selection.insert(c->scene()->items.front()->id());
                    c->nudge(5, 0, false);
                    c->endNudge();
                }
                ASSERT_EQ(c->document().isDirty(), edited);
                ASSERT_TRUE(c->load(pictures, true));

                int asked = 0;
                Alert::setAnswerForTesting([&](const Alert& alert) {
                    ++asked;
                    EXPECT_EQ(alert.message, QStringLiteral("Save changes to this board?"));
                    return answer.button;
                });
                // The wait's box: what it says, then the files let through or the wait cancelled.
                QString waitSaid;
                QTimer person;
                person.setInterval(10);
                QObject::connect(&person, &QTimer::timeout, [&] {
                    for (QWidget* widget : QApplication::topLevelWidgets())
                        if (auto* box = qobject_cast<QProgressDialog*>(widget); box && box->isVisible()) {
                            person.stop();
                            waitSaid = box->labelText();
                            if (answer.cancelTheWait)
                                QTest::keyClick(box, Qt::Key_Escape);
                            else
                                slow.release();
                            return;
                        }
                });
                person.start();

                switch (leave) {
                case Leave::quit:
                    delegate.terminate();
                    EXPECT_EQ(delegate.isTerminating(), answer.leaves);
                    break;
                case Leave::close:
                    c->window()->performClose();
                    break;
                case Leave::openAnother:
                    c->load({QUrl::fromLocalFile(otherBoard)}, true);
                    break;
                }
                person.stop();
                Alert::setAnswerForTesting([](const Alert&) { return Alert::firstButton + 2; });
                slow.release();
                DecodingQueue::shared().waitUntilIdle();
                spin(300, [&] { return c && !c->importPending(); });
                spin(50);

                EXPECT_EQ(asked, 1);
                if (answer.button == Alert::firstButton) {
                    EXPECT_EQ(waitSaid, QStringLiteral("Reading 0 of 3 pictures\u2026"));
                }
                const Result<SceneDocument> file = SceneDocumentCoding::readFile(board);
                ASSERT_TRUE(file);
                std::vector<QString> savedNames;
                for (const ItemDTO& item : file->items)
                    savedNames.push_back(item.name);
                EXPECT_EQ(savedNames.size(), answer.savedWithPictures ? 4u : 1u);
                EXPECT_EQ(picturesIn(savedNames), answer.savedWithPictures ? 3 : 0);

                if (leave == Leave::close && answer.leaves) {
                    EXPECT_TRUE(c.isNull()) << "the window closed";
                    continue;
                }
                ASSERT_TRUE(c);
                EXPECT_FALSE(c->importPending());
                std::vector<QString> names;
                for (const BoardItemPtr& item : c->scene()->items)
                    names.push_back(item->name());
                if (leave == Leave::openAnother && answer.leaves) {
                    EXPECT_EQ(c->document().fileURL(), QUrl::fromLocalFile(otherBoard));
                    EXPECT_EQ(names.size(), 2u) << "the other board, and nothing of the import";
                    continue;
                }
                EXPECT_EQ(c->document().fileURL(), QUrl::fromLocalFile(board));
                EXPECT_EQ(picturesIn(names), answer.picturesComeIn ? 3 : 0);
                EXPECT_EQ(names.size(), answer.picturesComeIn ? 4u : 1u);
                // Saved, or quit without saving; a board that stays is edited by the import.
                EXPECT_EQ(c->document().isDirty(), !answer.leaves);
            }
}

// Pictures asked for before the board was locked come in when read, and a Save on the way out
// writes them; an import asked for on a locked board is refused at once.
TEST_F(ImportWhileAnswering, ALockDuringAnImportKeepsWhatWasAskedFor)
{
    const QString board = dir.filePath(QStringLiteral("board.mosaro"));
    const QList<QUrl> pictures = photos(3);
    enum class Then { lands, quitAndSave, closeAndSave, quitWithoutSaving };
    struct Case
    {
        const char* name;
        Then then;
        size_t savedItems;
    };
    const Case cases[] = {
        {"it lands", Then::lands, 1},
        {"quit, then Save", Then::quitAndSave, 4},
        {"close, then Save", Then::closeAndSave, 4},
        {"quit, then Don't Save", Then::quitWithoutSaving, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SlowFiles slow;
        AppDelegate delegate;
        QPointer<BoardController> c = openWhileImporting(delegate, board, pictures);
        ASSERT_TRUE(c);
        c->execute(QStringLiteral("lockBoard"));
        ASSERT_TRUE(c->boardLocked());
        EXPECT_TRUE(c->load({png(QStringLiteral("late.png"), {5, 5})}, true));
        EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Board is locked"))
            << "an import asked for on a locked board is refused at once";

        int asked = 0;
        const int button = k.then == Then::quitWithoutSaving ? Alert::firstButton + 1 : Alert::firstButton;
        Alert::setAnswerForTesting([&](const Alert&) { return ++asked, button; });
        QTimer::singleShot(50, [&] { slow.release(); });
        switch (k.then) {
        case Then::lands:
            spin(3000, [&] { return !c->importPending(); });
            break;
        case Then::quitAndSave:
        case Then::quitWithoutSaving:
            delegate.terminate();
            EXPECT_TRUE(delegate.isTerminating());
            break;
        case Then::closeAndSave:
            c->window()->performClose();
            break;
        }
        Alert::setAnswerForTesting([](const Alert&) { return Alert::firstButton + 2; });
        slow.release();
        DecodingQueue::shared().waitUntilIdle();
        spin(100);

        const Result<SceneDocument> file = SceneDocumentCoding::readFile(board);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->items.size(), k.savedItems);
        if (k.then == Then::lands) {
            EXPECT_EQ(asked, 0);
            ASSERT_TRUE(c);
            EXPECT_FALSE(c->importPending());
            EXPECT_EQ(c->scene()->items.size(), 4u) << "the three pictures came in, the late one did not";
            EXPECT_TRUE(c->scene()->selection.empty()) << "a locked board selects nothing";
            EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Loaded 3 images"));
            EXPECT_TRUE(c->document().isDirty());
        } else {
            EXPECT_EQ(asked, 1);
        }
    }
}

// A picture copied or dropped beside the address of a file that gives none comes in in the file's
// place once the file is read, though the board was locked (Ctrl+L) meanwhile: it was asked for
// before the lock, as the file was.
TEST_F(ImportWhileAnswering, APictureBesideAFileThatGivesNoneComesInThoughTheBoardWasLocked)
{
    const QUrl notAPicture = png(QStringLiteral("cached.png"), {4, 4});
    {
        QFile file(notAPicture.toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a picture");
    }
    const QByteArray picture = fixtures::encode(fixtures::solid({7, 5}, Qt::green), "png");
    const auto clipboard = Pasteboard::withContents(
        {{QString::fromLatin1(Pasteboard::urlListType), Pasteboard::uriList({notAPicture})},
            {QString::fromLatin1(Pasteboard::pngType), picture}});
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "a drop" : "a paste");
        SlowFiles slow;
        auto c = window();
        c->setPasteboardForTesting(clipboard);
        fixtures::EventDriver keys(c->board());
        if (drop)
            EXPECT_TRUE(c->acceptDrop(*clipboard, {}));
        else
            keys.keyPress(Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        ASSERT_TRUE(c->importPending());
        keys.keyPress(Qt::Key_L, QStringLiteral("\x0c"), Qt::ControlModifier);
        ASSERT_TRUE(c->boardLocked());

        slow.release();
        spin(3000, [&] { return !c->importPending(); });
        ASSERT_FALSE(c->importPending());
        ASSERT_EQ(c->scene()->items.size(), 2u) << "the picture came in beside the board's own";
        const BoardItemPtr added = c->scene()->items.back();
        EXPECT_EQ(added->name(), QString::fromLatin1(ImageImport::pastedImageName));
        EXPECT_EQ(added->originalData(), picture);
        EXPECT_TRUE(c->scene()->selection.empty()) << "a locked board selects nothing";
    }
}

// While Save waits for an import on the way out, the board is being saved: a quit or an open that
// comes then (from the tray or another window) is refused, and the save goes on as answered.
TEST_F(ImportWhileAnswering, AQuitOrAnOpenWhileSaveWaitsForAnImportIsRefused)
{
    const QString board = dir.filePath(QStringLiteral("board.mosaro"));
    const QString otherBoard = savedOtherBoard();
    ASSERT_FALSE(otherBoard.isEmpty());
    const QList<QUrl> pictures = photos(3);
    for (const bool quit : {true, false}) {
        SCOPED_TRACE(quit ? "a quit meanwhile" : "an open meanwhile");
        SlowFiles slow;
        AppDelegate delegate;
        QPointer<BoardController> c = openWhileImporting(delegate, board, pictures);
        ASSERT_TRUE(c);
        int asked = 0;
        Alert::setAnswerForTesting([&](const Alert&) { return ++asked, Alert::firstButton; });

        bool tried = false;
        bool opened = true;
        bool quitAgreed = true;
        QTimer person;
        person.setInterval(10);
        QObject::connect(&person, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(widget); box && box->isVisible()) {
                    person.stop();
                    tried = true;
                    if (quit) {
                        delegate.terminate();
                        quitAgreed = delegate.isTerminating();
                    } else {
                        opened = c->open(QUrl::fromLocalFile(otherBoard));
                    }
                    slow.release();
                    return;
                }
        });
        person.start();
        c->window()->performClose();
        person.stop();
        slow.release();
        DecodingQueue::shared().waitUntilIdle();
        spin(100);

        EXPECT_TRUE(tried) << "the wait was shown";
        EXPECT_EQ(asked, 1) << "nothing asked again over the wait";
        EXPECT_FALSE(quit ? quitAgreed : opened);
        EXPECT_TRUE(c.isNull()) << "the window closed as answered";
        const Result<SceneDocument> file = SceneDocumentCoding::readFile(board);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->items.size(), 4u) << "saved with the pictures, not replaced by the other board";
    }
}
