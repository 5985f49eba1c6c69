/*
 * Gives a board window broken, oversized, oddly named and extreme files, and checks what comes in
 * and what the user is told. Tests write files into the fixture's temporary folder, pass them to a
 * new BoardController, then read its scene. Failed pictures are counted in a toast and named with
 * a reason in a notice, while a board that fails to open raises an alert, which the fixture
 * answers and collects in `alerts`. Names that are not valid UTF-8 are made and removed by raw
 * bytes, since a QString cannot carry them.
 */
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "platform/Alert.h"
#include "platform/Pasteboard.h"
#include "platform/RegularFile.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/ImageImport.h"
#include "shell/PassthroughLabel.h"
#include "support/DamagedImages.h"
#include "support/ImageFixtures.h"
#include "support/RawFileNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mosaro;

namespace {

// Owns the temporary folder and the list of alerts raised during one test. The alert handler holds
// a pointer to this object, so it is installed in SetUp and taken away in TearDown, before the
// object goes.
class HostileFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        ASSERT_TRUE(dir.isValid());
        // Answering at once keeps a failed open from waiting for a person. Title and detail are
        // joined with " | ", so one string comparison covers both.
        Alert::setAnswerForTesting([this](const Alert& alert) {
            alerts.append(alert.message + QStringLiteral(" | ") + alert.informativeText);
            return Alert::firstButton;
        });
    }
    void TearDown() override { Alert::setAnswerForTesting({}); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // The QFile closes as the function returns, so the bytes are on disk before the caller uses
    // the path. Writing to an existing name replaces its content.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
    // The window gets an empty pasteboard of its own, so the result does not depend on what the
    // system clipboard holds.
    static std::unique_ptr<BoardController> window()
    {
        auto controller = std::make_unique<BoardController>();
        controller->setPasteboardForTesting(Pasteboard::withContents({}));
        return controller;
    }

    QTemporaryDir dir;
    QStringList alerts;
};

} // namespace

// The reader is checked by itself first, for the exact failure of each file, then through a
// window, where failures must not keep the good picture out.
TEST_F(HostileFilesTest, SpecialAndOversizedFilesAreSkippedAndCounted)
{
    const QString good = write("good.png", fixtures::encode(fixtures::solid({8, 6}, Qt::red), "png"));
    const QString fifo = path("fifo.png");
    // Opening a FIFO to read normally blocks until a writer comes, and none does here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path("zero.png");
    // The link itself looks like an ordinary name, but its target is a device that never ends. The
    // file has to be judged by what the link leads to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    // A sparse file one byte over the bound: it takes no disk space and must not be read.
    const QString huge = path("huge.png");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(RegularFile::maxImageFileBytes + 1));
    }

    struct Case
    {
        const char* name;
        QString path;
        RegularFile::Failure failure;
    };
    const Case cases[] = {
        {"FIFO", fifo, RegularFile::Failure::notRegular},
        {"link to /dev/zero", zero, RegularFile::Failure::notRegular},
        {"over the size bound", huge, RegularFile::Failure::tooLarge},
        {"missing", path("missing.png"), RegularFile::Failure::cannotOpen},
    };
    for (const Case& c : cases) {
        const RegularFile::Read read = RegularFile::read(c.path, RegularFile::maxImageFileBytes);
        // A failed read leaves `bytes` unset and puts the cause in `failure`; the two are checked
        // together so that neither is reported without the other.
        EXPECT_FALSE(read.bytes) << c.name;
        EXPECT_EQ(read.failure, c.failure) << c.name;
    }
    const RegularFile::Read read = RegularFile::read(good, RegularFile::maxImageFileBytes);
    ASSERT_TRUE(read.bytes);
    EXPECT_EQ(read.bytes->size(), QFileInfo(good).size());

    // Opened together, as from the command line or a paste of file URLs: only the picture comes in.
    auto c = window();
    c->load({QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(zero), QUrl::fromLocalFile(huge),
                QUrl::fromLocalFile(good)},
        true);
    // The good picture is last in the list, so it comes in only if the three failures before it do
    // not stop the load.
    ASSERT_EQ(c->scene()->items.size(), 1u);
    EXPECT_EQ(c->scene()->items[0]->name(), QStringLiteral("good.png"));
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Could not open 3 files"));
    // The notice keeps the order in which the files were given, and joins the last name with
    // "and".
    EXPECT_EQ(
        c->noticeLabelForTesting()->text(), QStringLiteral("fifo.png, zero.png and huge.png cannot be read"));
}

TEST_F(HostileFilesTest, PicturesWhoseDataDoesNotDecodeAreNotImportedAndAreNamed)
{
    using namespace damaged;
    const std::vector<QColor> colors{Qt::red, Qt::green};
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // In the two animations the second argument is the damaged frame. With 0 the first frame is
    // lost and there is nothing to show, so the file is refused.
    const Case cases[] = {
        {"noise.png", pngWithNoiseData()},
        {"noise.jpg", jpegWithNoiseScan()},
        {"short.jpg", jpegWithShortNoiseScan()},
        {"headless.jpg", jpegCutBeforeItsData()},
        {"noise.webp", webpWithNoiseData()},
        {"lzw.gif", gifWithBadFrame(colors, 0)},
        {"frame.png", apngWithBadFrame(colors, 0)},
    };
    const QString good = write("good.png", fixtures::encode(fixtures::solid({8, 6}, Qt::red), "png"));
    // Shown as far as it goes, like an animation whose later frame is damaged.
    const QString half = write("half.jpg", jpegCutInHalf());
    // Here frame 1 is the damaged one, so the first frame still gives a picture.
    const QString later = write("later.gif", gifWithBadFrame(colors, 1));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString broken = write(k.name, k.bytes);
        // Dropping and opening take different entry points, and both must give the same items,
        // toast and notice.
        for (bool dropped : {false, true}) {
            SCOPED_TRACE(dropped ? "dropped" : "opened");
            auto c = window();
            const QList<QUrl> urls{QUrl::fromLocalFile(good), QUrl::fromLocalFile(broken),
                QUrl::fromLocalFile(half), QUrl::fromLocalFile(later)};
            if (dropped)
                c->acceptDrop(*Pasteboard::withContents({{QString::fromLatin1(Pasteboard::urlListType),
                                  Pasteboard::uriList(urls)}}),
                    {});
            else
                c->load(urls, true);
            QStringList names;
            for (const BoardItemPtr& item : c->scene()->items)
                names.append(item->name());
            // The broken file is second of four, so this also shows that the files after it still
            // come in, in their order.
            EXPECT_EQ(names, (QStringList{"good.png", "half.jpg", "later.gif"}));
            EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Could not open 1 file"));
            EXPECT_EQ(c->noticeLabelForTesting()->text(), QString::fromLatin1(k.name) + " cannot be decoded");
        }
    }
    // Many at once are named up to a few, and counted after that.
    QList<QUrl> many;
    // Five undecodable files and one missing one make two groups with separate reasons. The toast
    // adds them up to 6, while the notice names three of the five, counts "2 more", and gives the
    // missing file its own part.
    for (int i = 1; i <= 5; ++i)
        many.append(QUrl::fromLocalFile(write(QStringLiteral("%1.png").arg(i), pngWithNoiseData())));
    many.append(QUrl::fromLocalFile(path("missing.png")));
    auto c = window();
    c->load(many, true);
    EXPECT_TRUE(c->scene()->items.empty());
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Could not open 6 files"));
    EXPECT_EQ(c->noticeLabelForTesting()->text(),
        QStringLiteral(
            "1.png, 2.png, 3.png and 2 more cannot be decoded  \u00B7  missing.png cannot be read"));
}

// A picture whose name, or whose folder's name, is not valid UTF-8 cannot be read by the name it
// is known by here; the notice says which name, and what to do about it. Pictures refused for the
// same name are named together.
TEST_F(HostileFilesTest, APictureNamedInAnotherEncodingIsNamedWithTheReason)
{
    const QByteArray picture = fixtures::encode(fixtures::solid({8, 6}, Qt::red), "png");
    const QString good = write("good.png", picture);
    // The byte E9 opens a three-byte sequence in UTF-8, but a dot follows it here, so the name is
    // invalid. FF, used for the folder, cannot occur in UTF-8 at all.
    ASSERT_TRUE(fixtures::makeRaw(dir.path(), "caf\xe9.png", picture));
    ASSERT_TRUE(fixtures::makeRawFolder(dir.path(), "d\xff"));
    ASSERT_TRUE(fixtures::makeRaw(dir.path(), "d\xff/a.png", picture));
    ASSERT_TRUE(fixtures::makeRaw(dir.path(), "d\xff/b.png", picture));
    ASSERT_TRUE(QDir(dir.path()).mkdir("listed"));
    ASSERT_TRUE(fixtures::makeRaw(path("listed"), "\xe9t\xe9.png", picture));
    // As the command line and the file panels hand such names over.
    const QString bad(QChar::ReplacementCharacter);
    // Each invalid byte has become U+FFFD in these URLs, so the original bytes can no longer be
    // recovered from them. The "listed" folder has a sound name, and its picture is found by
    // listing instead.
    const QList<QUrl> urls{QUrl::fromLocalFile(good), QUrl::fromLocalFile(path("caf" + bad + ".png")),
        QUrl::fromLocalFile(path("d" + bad + "/a.png")), QUrl::fromLocalFile(path("d" + bad + "/b.png")),
        QUrl::fromLocalFile(path("listed")), QUrl::fromLocalFile(path("d" + bad))};

    auto c = window();
    c->load(urls, true);
    ASSERT_EQ(c->scene()->items.size(), 1u);
    EXPECT_EQ(c->scene()->items.front()->name(), QStringLiteral("good.png"));
    // The five are the caf picture, a.png, b.png, the picture inside "listed", and the d folder.
    // That folder counts once for itself, and its two pictures count because they were also named
    // directly.
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Could not open 5 files"));
    // Pictures refused for their own names share one reason; those of a folder refused for its
    // name are named with it.
    EXPECT_EQ(c->noticeLabelForTesting()->text(),
        "caf" + bad + ".png and " + bad + "t" + bad
            + ".png cannot be read. Their names are not valid UTF-8, so Mosaro cannot use them. "
              "Rename them and try again.  \u00B7  a.png, b.png and d"
            + bad + " cannot be read. The name “d" + bad
            + "” is not valid UTF-8, so Mosaro cannot use it. Rename it and try again.");
    // The folder cannot go while it holds names that Qt cannot remove.
    for (const char* name : {"d\xff/a.png", "d\xff/b.png", "listed/\xe9t\xe9.png"})
        ::unlink(fixtures::rawPath(dir.path(), name).constData());
    // The files inside the d folder were unlinked first, because a directory can be removed only
    // when it is empty.
    fixtures::removeRawEntries(dir.path());
}

// However many pictures of a folder are named in bytes that are not valid UTF-8, the notice names
// three at most, counts the rest and gives the reason once.
TEST_F(HostileFilesTest, ManyNamesNotValidUtf8AreNamedUpToThreeWithOneReason)
{
    const QByteArray picture = fixtures::encode(fixtures::solid({4, 4}, Qt::red), "png");
    const QString bad(QChar::ReplacementCharacter);
    // Shared by the rows with more than one name. A single name has its own wording, which quotes
    // the name in the reason.
    const QString several = QStringLiteral(
        " cannot be read. Their names are not valid UTF-8, so Mosaro cannot use them. Rename them and try "
        "again.");
    struct Row
    {
        int count;
        // The notice with the names it picks (the folder's listing order) left as %1, %2, %3.
        QString notice;
    };
    // The counts sit on both sides of the limit: 3 names are all spelled out, 4 is the first count
    // to need "and 1 more", and 40 leaves 37 after the three named.
    const Row rows[] = {
        {1,
            "%1 cannot be read. The name “%1” is not valid UTF-8, so Mosaro cannot use it. Rename it and "
            "try again."},
        {3, "%1, %2 and %3" + several},
        {4, "%1, %2, %3 and 1 more" + several},
        {40, "%1, %2, %3 and 37 more" + several},
    };
    for (const Row& row : rows) {
        const QString folder = path(QStringLiteral("folder-%1").arg(row.count));
        ASSERT_TRUE(QDir().mkdir(folder));
        QStringList made;
        for (int i = 0; i < row.count; ++i) {
            ASSERT_TRUE(fixtures::makeRaw(folder, "p" + QByteArray::number(i) + "\xe9.png", picture));
            // What the notice shows for the file just made: its E9 byte reads as U+FFFD, so the
            // list holds names as displayed, not as stored.
            made.append(QStringLiteral("p%1").arg(i) + bad + ".png");
        }
        auto c = window();
        c->load({QUrl::fromLocalFile(folder)}, true);
        EXPECT_TRUE(c->scene()->items.empty()) << row.count;
        EXPECT_EQ(c->toastMessageForTesting(), ImageImport::failureMessage(row.count));
        const QString notice = c->noticeLabelForTesting()->text();
        // Whichever names come first in the listing, they are the pictures made, each once.
        QStringList named;
        // A plain substring search cannot confuse two names, since U+FFFD follows the number
        // directly: the name for p1 is not contained in the one for p10.
        for (const QString& name : made)
            if (notice.contains(name))
                named.append(name);
        ASSERT_EQ(named.size(), std::min(row.count, 3)) << notice.toStdString();
        // Sorted by where each name stands in the notice, because the listing order of a folder is
        // not fixed and the markers below are filled from left to right.
        std::sort(named.begin(), named.end(),
            [&](const QString& a, const QString& b) { return notice.indexOf(a) < notice.indexOf(b); });
        QString expected = row.notice;
        // Each arg() call fills the lowest marker left, wherever it occurs. With one picture, "%1"
        // stands twice in the text and both places get the same name.
        for (const QString& name : named)
            expected = expected.arg(name);
        EXPECT_EQ(notice, expected) << row.count;
        fixtures::removeRawEntries(folder);
    }
}

// A name that is valid UTF-8 and holds U+FFFD reads as one that is not: listed in its folder it
// comes in, since the listing tells the two apart; named alone it is refused for what is really
// wrong, beside a picture that cannot be decoded. A folder of such a name named alone is refused
// alike: its path reads as either folder, so neither folder's pictures come in.
TEST_F(HostileFilesTest, AValidNameThatReadsLikeAnInvalidOneIsToldApart)
{
    const QByteArray picture = fixtures::encode(fixtures::solid({6, 5}, Qt::red), "png");
    ASSERT_TRUE(QDir().mkdir(path("twins")));
    const QString twins = path("twins");
    // EF BF BD is the UTF-8 form of U+FFFD itself, so this name is valid, yet it reads exactly
    // like the invalid one made next to it.
    ASSERT_TRUE(fixtures::makeRaw(twins, "caf\xef\xbf\xbd.png", picture));
    ASSERT_TRUE(fixtures::makeRaw(twins, "caf\xe9.png", picture));
    // Thirty bytes end inside the PNG's header chunk, before any pixel data, so the file can be
    // read but not decoded.
    const QString broken = write("broken.png", picture.left(30));
    const QString read = "caf" + QString(QChar::ReplacementCharacter) + ".png";

    auto c = window();
    c->load({QUrl::fromLocalFile(twins), QUrl::fromLocalFile(broken)}, true);
    // Of three pictures one comes in, the twin with the valid name. The other twin is refused for
    // its name and broken.png for its data.
    ASSERT_EQ(c->scene()->items.size(), 1u);
    EXPECT_EQ(c->scene()->items.front()->name(), read);
    EXPECT_EQ(c->scene()->items.front()->originalData(), picture);
    // Decoding failures stand before reading failures in the notice, although the folder was given
    // before broken.png.
    EXPECT_EQ(c->noticeLabelForTesting()->text(),
        "broken.png cannot be decoded  \u00B7  " + read + " cannot be read. The name “" + read
            + "” is not valid UTF-8, so Mosaro cannot use it. Rename it and try again.");

    auto alone = window();
    // The same path text now fits both files, so even the valid twin is refused: opening it could
    // bring in a picture the user did not mean.
    alone->load({QUrl::fromLocalFile(twins + "/" + read)}, true);
    EXPECT_TRUE(alone->scene()->items.empty());
    EXPECT_EQ(alone->noticeLabelForTesting()->text(),
        read + " cannot be read. Two names in its folder read as “" + read
            + "”, and one of them is not valid UTF-8, so Mosaro cannot tell which file is meant. Rename one "
              "of them and try again.");

    // The two folders hold different pictures under different names, so the notice shows which
    // folder was looked into.
    const QByteArray other = fixtures::encode(fixtures::solid({3, 9}, Qt::blue), "png");
    ASSERT_TRUE(fixtures::makeRawFolder(twins, "caf\xef\xbf\xbd"));
    ASSERT_TRUE(fixtures::makeRawFolder(twins, "caf\xe9"));
    ASSERT_TRUE(fixtures::makeRaw(twins, "caf\xef\xbf\xbd/valid.png", picture));
    ASSERT_TRUE(fixtures::makeRaw(twins, "caf\xe9/invalid.png", other));
    const QString folder = "caf" + QString(QChar::ReplacementCharacter);
    auto folders = window();
    folders->load({QUrl::fromLocalFile(twins + "/" + folder)}, true);
    EXPECT_TRUE(folders->scene()->items.empty());
    EXPECT_EQ(folders->toastMessageForTesting(), ImageImport::failureMessage(1));
    // Turned back into bytes, the path leads to the folder with the valid name, so valid.png is
    // the picture found and refused. The reason quotes the folder, as its name is the doubtful
    // one.
    EXPECT_EQ(folders->noticeLabelForTesting()->text(),
        "valid.png cannot be read. Two names in its folder read as “" + folder
            + "”, and one of them is not valid UTF-8, so Mosaro cannot tell which file is meant. Rename one "
              "of them and try again.");
    for (const char* name : {"caf\xef\xbf\xbd/valid.png", "caf\xe9/invalid.png"})
        ::unlink(fixtures::rawPath(twins, name).constData());
    // The pictures inside the two folders are unlinked first, and then the entries of `twins`
    // itself can go.
    fixtures::removeRawEntries(twins);
}

TEST_F(HostileFilesTest, ARefusedBoardSaysWhatIsWrongAndKeepsTheCurrentBoard)
{
    // An empty scene encoded by the program is the base for the damaged boards below, so that each
    // differs from a good file in one respect.
    const QByteArray valid = *SceneDocumentCoding::encode(Scene().document());
    QByteArray wrongType = valid;
    wrongType.replace("\"items\":[]", "\"items\":[{\"kind\":\"image\",\"cx\":\"0\"}]");
    // Proves that the replaced text was really there. If the encoder wrote it differently,
    // replace() would change nothing and the case would open a valid board.
    ASSERT_NE(wrongType, valid);
    QByteArray foreign = valid;
    foreign.replace("\"format\":\"mosaro\"", "\"format\":\"sketchpad\"");
    ASSERT_NE(foreign, valid);

    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString reason;
    };
    // The truncated case keeps 20 bytes and must name byte 20. The deep one closes all of its 5000
    // brackets, so depth is its one defect, and "item 1" is the first in the list, counted from
    // one. The "words" row expects the fuller sentence instead of a fragment.
    const Case cases[] = {
        {"empty", {}, QStringLiteral("the file is empty")},
        {"truncated", valid.left(20), QStringLiteral("it ends early at byte 20")},
        {"not JSON", "<svg/>", QStringLiteral("it is not JSON")},
        {"words", "not json at all",
            QStringLiteral("This is not a Mosaro scene. The reason: it is not JSON.")},
        {"too deep", "{\"x\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}",
            QStringLiteral("nested too deeply")},
        {"wrong type", wrongType, QStringLiteral("key \"cx\" of item 1 has the wrong type")},
        {"another program", foreign, QStringLiteral("another program's format")},
    };
    // One window serves all the refusals that follow. Its single picture must survive each of
    // them, which shows that a failed open does not clear or replace the board.
    auto c = window();
    c->load(
        {QUrl::fromLocalFile(write("keep.png", fixtures::encode(fixtures::solid({4, 4}, Qt::red), "png")))},
        true);
    for (const Case& k : cases) {
        alerts.clear();
        EXPECT_FALSE(c->open(
            QUrl::fromLocalFile(write(QStringLiteral("%1.mosaro").arg(QLatin1String(k.name)), k.bytes))))
            << k.name;
        // Exactly one alert is expected, so the same failure must not be reported twice. The list
        // is cleared before each open for this count to hold.
        ASSERT_EQ(alerts.size(), 1) << k.name;
        EXPECT_TRUE(
            alerts[0].startsWith(QStringLiteral("Could not open scene | This is not a Mosaro scene. ")))
            << alerts[0].toStdString();
        EXPECT_TRUE(alerts[0].contains(k.reason)) << alerts[0].toStdString();
        EXPECT_EQ(c->scene()->items.size(), 1u) << k.name;
    }

    // Past the bound on what a board holds besides its pictures, a file is refused once that much
    // is read. Sparse, it takes no disk space.
    const QString huge = write("huge.mosaro", "{\"format\":\"mosaro\",");
    {
        QFile file(huge);
        // ReadWrite keeps the opening text just written, where WriteOnly would truncate it. The
        // file therefore starts like a board, and is not turned away as foreign or empty.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Twice the bound leaves plenty past the point where reading must stop. The cast comes
        // before the doubling, so the product is worked out in 64 bits.
        ASSERT_TRUE(file.resize(qint64(SceneDocumentCoding::maxStructureBytes) * 2));
    }
    alerts.clear();
    EXPECT_FALSE(c->open(QUrl::fromLocalFile(huge)));
    // Comparing the whole list checks the wording and that there was a single alert.
    EXPECT_EQ(alerts,
        QStringList{QStringLiteral("Could not open scene | This is not a Mosaro scene. The reason: it holds "
                                   "more than 256 MB besides its pictures.")});
    EXPECT_EQ(c->scene()->items.size(), 1u);

    // A FIFO named like a board is refused at once instead of blocking the window for good.
    const QString fifo = path("pipe.mosaro");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    alerts.clear();
    EXPECT_FALSE(c->open(QUrl::fromLocalFile(fifo)));
    // This refusal comes from the kind of file and not its content, so the text lacks the sentence
    // about a Mosaro scene.
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Could not open scene | Not a regular file")});
}

TEST_F(HostileFilesTest, AbsurdNumbersAreClampedSoEditedBoardsStaySavable)
{
    // A double ends near 1.8e308, so this value still parses as finite, but doubling it gives
    // infinity, which JSON has no way to write.
    const QByteArray huge = "1e308";
    // The huge value stands in positions, sizes, angles, offsets, scales and a stroke point, with
    // both signs. Fields such as opacity and crop stay ordinary, so the board has to open with the
    // numbers brought into range instead of being refused.
    const QByteArray document = R"({"format":"mosaro","background":{"r":0,"g":0,"b":0,"a":1},)"
                                R"("camera":{"cx":)"
        + huge + R"(,"cy":-)" + huge
        + R"(,"zoom":64},)"
          R"("boardFlipped":false,"flipCenterX":-)"
        + huge
        + R"(,"items":[)"
          R"({"kind":"note","cx":)"
        + huge + R"(,"cy":)" + huge + R"(,"w":)" + huge + R"(,"h":)" + huge + R"(,"rotation":)" + huge
        + R"(,"cardRotation":-)" + huge
        + R"(,"opacity":1,"grayscale":false,"bilinear":false,"name":"n","crop":[0,0,1,1],)"
          R"("focusPan":[)"
        + huge + "," + huge + R"(],"contentOffset":[-)" + huge + "," + huge + R"(],"contentScale":[)" + huge
        + "," + huge + R"(],"text":"x","strokes":[[[)" + huge + "," + huge + R"(],[0,0]]]}]})";
    auto c = window();
    ASSERT_TRUE(c->open(QUrl::fromLocalFile(write("absurd.mosaro", document))))
        << alerts.join('\n').toStdString();
    // Flips compute new positions from the loaded ones. Mirroring 1e308 about a centre at -1e308
    // would give -3e308, beyond a double, so values left as read would turn infinite here.
    // selectAll comes before flipH so that the note is selected when it runs.
    for (const char* command : {"flipBoard", "selectAll", "flipH", "flipBoard", "flipBoard"})
        c->execute(QString::fromLatin1(command));
    // Encoding is the step that would fail on a number that is not finite, so it runs after the
    // edits and not straight after opening.
    const auto saved = SceneDocumentCoding::encode(c->scene()->document());
    ASSERT_TRUE(saved.ok()) << saved.error().message.toStdString();
    const BoardItemPtr& note = c->scene()->items.at(0);
    // These limits check the order of magnitude and not the exact clamp, so the clamp may be tuned
    // below them without changing the test.
    EXPECT_LT(std::abs(c->scene()->camera.center.x()), 1e10);
    EXPECT_LT(std::abs(note->center().x()), 1e10);
    EXPECT_LT(note->size().width(), 1e10);
    EXPECT_LT(std::abs(note->rotation()), 1e3);
}
