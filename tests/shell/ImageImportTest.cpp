/*
 * Checks how dropped or pasted addresses become board items and how items travel through the
 * clipboard. The import tests follow the path in stages: addresses are filtered to image paths,
 * the paths are read together, loaded pictures become items, and counts or failed paths become
 * messages. The clipboard tests turn items into typed byte representations, put those on a
 * pasteboard and read them back. Small helpers write files into a temporary folder and convert
 * between plain paths and the import's own path records; the tests share no state.
 */
#include "shell/ImageImport.h"
#include "board/Scene.h"
#include "platform/UsableFileName.h"
#include "shell/ImportReading.h"
#include "shell/ItemClipboard.h"
#include "support/ImageFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, so the calling
// test is marked failed but carries on. The file closes when the helper returns, so its bytes are
// on disk before anything reads it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sorted file names without their folders, for comparing a group of paths whose listing order is
// not being tested.
QStringList names(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths)
        result.append(QFileInfo(path).fileName());
    result.sort();
    return result;
}

// Keeps the order of the records, since callers check paths by index.
QStringList pathsOf(const std::vector<ImageImport::ImportPath>& files)
{
    QStringList paths;
    for (const ImageImport::ImportPath& file : files)
        paths.append(file.path);
    return paths;
}

// Wraps plain paths in the records that ImportReading takes, in the same order, with the other two
// fields left false and empty.
std::vector<ImageImport::ImportPath> toRead(const QStringList& paths)
{
    std::vector<ImageImport::ImportPath> files;
    for (const QString& path : paths)
        files.push_back({path, false, {}});
    return files;
}

} // namespace

TEST(ImageImportTest, FoldersOneLevelDeepFilesByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray png = fixtures::encode(fixtures::solid({2, 2}, Qt::red), "png");
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("folder/sub")));
    // A folder with an image's extension: the name alone must not let it through as a picture.
    ASSERT_TRUE(root.mkpath(QStringLiteral("folder/dir.png")));
    writeFile(root.filePath(QStringLiteral("folder/one.PNG")), png);
    // PNG bytes under a .jpg name, like loose.gif below: choosing paths goes by extension, so the
    // contents need not match.
    writeFile(root.filePath(QStringLiteral("folder/two.jpg")), png);
    writeFile(root.filePath(QStringLiteral("folder/.hidden.png")), png);
    writeFile(root.filePath(QStringLiteral("folder/notes.txt")), "text");
    writeFile(root.filePath(QStringLiteral("folder/sub/deep.png")), png);
    writeFile(root.filePath(QStringLiteral("loose.gif")), png);
    writeFile(root.filePath(QStringLiteral("doc.pdf")), "%PDF");

    // Of these five addresses the folder yields two paths, loose.gif and missing.webp one each,
    // and the PDF and the web address none, which makes four. Inside the folder, the text file,
    // the hidden file, the subfolder's picture and the folder named dir.png are left out.
    const QList<QUrl> urls = {QUrl::fromLocalFile(root.filePath(QStringLiteral("folder"))),
        QUrl::fromLocalFile(root.filePath(QStringLiteral("loose.gif"))),
        QUrl::fromLocalFile(root.filePath(QStringLiteral("doc.pdf"))),
        QUrl::fromLocalFile(root.filePath(QStringLiteral("missing.webp"))),
        QUrl(QStringLiteral("https://example.com/web.png"))};
    const QStringList paths = pathsOf(ImageImport::imagePaths(urls));
    // Folder entries come first (in listing order), then the loose files in the given order; a
    // missing image stays so that its failure is counted.
    ASSERT_EQ(paths.size(), 4);
    // The first two are compared as a sorted group, so the test does not depend on how the file
    // system lists the folder.
    EXPECT_EQ(names(paths.mid(0, 2)), (QStringList{QStringLiteral("one.PNG"), QStringLiteral("two.jpg")}));
    EXPECT_EQ(QFileInfo(paths[2]).fileName(), QStringLiteral("loose.gif"));
    EXPECT_EQ(QFileInfo(paths[3]).fileName(), QStringLiteral("missing.webp"));
}

// The extension is matched whatever its case, an image before the document does not hide it, and
// the first of two documents wins. Nothing exists at these paths, so the answer must come from the
// address alone.
TEST(ImageImportTest, SceneDocumentFoundAnywhereInTheList)
{
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/x/a.png"));
    const QUrl doc = QUrl::fromLocalFile(QStringLiteral("/x/Board.MOSARO"));
    const QUrl doc2 = QUrl::fromLocalFile(QStringLiteral("/x/other.mosaro"));
    EXPECT_EQ(ImageImport::firstSceneDocument({a, doc, doc2}), doc);
    EXPECT_FALSE(ImageImport::firstSceneDocument({a}).has_value());
    EXPECT_FALSE(ImageImport::isImage(doc));
}

TEST(ImageImportTest, ItemsOfFilesAndOfPictures)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.png"));
    writeFile(path, fixtures::encode(fixtures::solid({30, 20}, Qt::red), "png"));
    const auto loaded = ImageCodec::loadAnimated(path);
    ASSERT_TRUE(loaded);
    // The item takes its size from the pixels, 30 by 20, is centred on the given point, and keeps
    // the path and the file's original bytes.
    const BoardItemPtr item = ImageImport::makeItem(*loaded, path, {5, 7});
    EXPECT_EQ(item->kind(), ItemKind::image);
    EXPECT_EQ(item->size(), QSizeF(30, 20));
    EXPECT_EQ(item->center(), QPointF(5, 7));
    EXPECT_EQ(item->name(), QStringLiteral("shot.png"));
    EXPECT_EQ(item->sourcePath(), path);
    EXPECT_EQ(item->originalUTI(), QStringLiteral("public.png"));
    EXPECT_EQ(item->originalData(), loaded->data);
    EXPECT_TRUE(item->bilinear());

    // A picture without a file has neither path nor original bytes to keep, so it gets a fixed
    // name.
    const BoardItemPtr pasted
        = ImageImport::makeItem(Image::fromPixels(fixtures::solid({4, 9}, Qt::blue)), {1, 2});
    EXPECT_EQ(pasted->name(), QStringLiteral("Pasted image"));
    EXPECT_EQ(pasted->size(), QSizeF(4, 9));
    EXPECT_FALSE(pasted->originalData().has_value());
    EXPECT_FALSE(pasted->sourcePath().has_value());
    // A null picture gives a null item, so callers have to check the result.
    EXPECT_EQ(ImageImport::makeItem(ImageRef{}, {}), nullptr);
}

TEST(ImageImportTest, FilesReadTogetherKeepTheirOrder)
{
    QTemporaryDir dir;
    QStringList paths;
    // Picture i is i pixels wide, so the width later shows which file landed in which slot. Up to
    // 24 no number is divisible by both 5 and 7, so each failing file has a single cause: 7, 14
    // and 21 are missing, and 5, 10, 15 and 20 are corrupt.
    for (int i = 1; i <= 24; ++i) {
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(i));
        // Every fifth file is corrupt and every seventh is missing.
        if (i % 7 == 0) {
        } else if (i % 5 == 0) {
            // Twenty bytes end inside the PNG header, just after the width, so the file opens but
            // cannot be decoded.
            writeFile(path, fixtures::encode(fixtures::solid({i, 1}, Qt::red), "png").left(20));
        } else {
            writeFile(path, fixtures::encode(fixtures::solid({i, 1}, Qt::red), "png"));
        }
        paths.append(path);
    }
    ImportReading reading(toRead(paths), {});
    reading.waitUntilRead();
    ASSERT_TRUE(reading.isRead());
    const auto& files = reading.files();
    // Failed files keep their slot, so result i - 1 belongs to path i. This has to hold before the
    // loop indexes the results.
    ASSERT_EQ(files.size(), std::size_t(paths.size()));
    for (int i = 1; i <= 24; ++i) {
        const auto& file = files[std::size_t(i - 1)];
        if (i % 7 == 0 || i % 5 == 0) {
            EXPECT_FALSE(file.loaded.has_value()) << i;
            EXPECT_EQ(file.failure,
                i % 7 == 0 ? ImageCodec::LoadFailure::unreadable : ImageCodec::LoadFailure::undecodable)
                << i;
        } else {
            ASSERT_TRUE(file.loaded.has_value()) << i;
            EXPECT_EQ(file.loaded->image->width(), i);
        }
    }
    // With no files there is nothing to wait for: the wait must return and the reading count as
    // finished.
    ImportReading none({}, {});
    none.waitUntilRead();
    EXPECT_TRUE(none.isRead());
    EXPECT_TRUE(none.files().empty());
}

TEST(ImageImportTest, Messages)
{
    EXPECT_EQ(ImageImport::loadedMessage(1), QStringLiteral("Loaded 1 image"));
    EXPECT_EQ(ImageImport::loadedMessage(3), QStringLiteral("Loaded 3 images"));
    EXPECT_EQ(ImageImport::failureMessage(1), QStringLiteral("Could not open 1 file"));
    EXPECT_EQ(ImageImport::failureMessage(2), QStringLiteral("Could not open 2 files"));
    // The plural follows the total, not the number read so far, hence "0 of 1 picture" below.
    EXPECT_EQ(ImageImport::readingMessage(120, 400), QStringLiteral("Reading 120 of 400 pictures\u2026"));
    EXPECT_EQ(ImageImport::readingMessage(0, 1), QStringLiteral("Reading 0 of 1 picture\u2026"));
}

// Each kind of failure is one group: its first names, the count of the rest and one reason.
TEST(ImageImportTest, FailureNoticeGroupsByReason)
{
    // The replacement character is what stands in a decoded name for bytes that are not valid
    // UTF-8.
    const QString bad(QChar::ReplacementCharacter);
    // Gives the names a folder, so the expected notices also show that only the file name is
    // quoted.
    const auto inFolder = [](const QStringList& names) {
        QStringList paths;
        for (const QString& name : names)
            paths.append(QStringLiteral("/x/") + name);
        return paths;
    };
    // The reason concerns the folder's name, not the files', so both files refused for it can
    // share one sentence.
    const QString folderReason = UsableFileName::reason("d" + bad);
    struct Row
    {
        const char* what;
        QStringList undecodable, unreadable, namesNotUtf8;
        std::vector<ImageImport::RefusedFile> refused;
        QString notice;
    };
    // At most three names are spelled out: four undecodable files give three and "1 more", five
    // badly named ones three and "2 more". A single bad name is quoted again in its reason, while
    // several share a plural sentence. Groups follow the argument order, and an empty group adds
    // no text or separator.
    const Row rows[] = {
        {"nothing failed", {}, {}, {}, {}, {}},
        {"one name not valid UTF-8", {}, {}, inFolder({"a" + bad + ".png"}), {},
            "a" + bad + ".png cannot be read. The name “a" + bad
                + ".png” is not valid UTF-8, so Mosaro cannot use it. Rename it and try again."},
        {"every kind at once", inFolder({"1.png", "2.png", "3.png", "4.png"}), inFolder({"gone.png"}),
            inFolder({"a" + bad + ".png", "b" + bad + ".png", "c" + bad + ".png", "e" + bad + ".png",
                "f" + bad + ".png"}),
            {{"/x/d" + bad + "/p.png", folderReason}, {"/x/d" + bad + "/q.png", folderReason}},
            "1.png, 2.png, 3.png and 1 more cannot be decoded  \u00B7  gone.png cannot be read  \u00B7  a"
                + bad + ".png, b" + bad + ".png, c" + bad
                + ".png and 2 more cannot be read. Their names are not valid UTF-8, so Mosaro cannot use "
                  "them. Rename them and try again.  \u00B7  p.png and q.png cannot be read. "
                + folderReason},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ImageImport::failureNotice(row.undecodable, row.unreadable, row.namesNotUtf8, row.refused),
            row.notice)
            << row.what;
}

TEST(ItemClipboardTest, CopiedItemsComeBackWithTheirBytesAndNewIds)
{
    const QByteArray png = fixtures::encode(fixtures::solid({40, 30}, Qt::red), "png");
    BoardItemPtr image = BoardItem::make(ItemKind::image);
    image->setImage(ImageCodec::decode(png));
    image->setOriginalData(png);
    image->setOriginalUTI(QStringLiteral("public.png"));
    // A slash in the name must survive the round trip, though it would separate folders in a path.
    image->setName(QStringLiteral("a/b.png"));
    image->setSize({40, 30});
    image->setCenter({100, 50});
    BoardItemPtr note = BoardItem::make(ItemKind::note);
    note->setText(QStringLiteral("hello"));
    note->setSize({120, 60});
    note->setCenter({200, 50});

    const std::vector<BoardItemPtr> items = {image, note};
    const auto reps = ItemClipboard::representations(items);
    ASSERT_EQ(reps.size(), 2u);
    // The items' own format comes before the plain picture, and the checks below rely on that
    // order.
    EXPECT_EQ(reps[0].first, QStringLiteral("app.mosaro.items"));
    EXPECT_EQ(reps[1].first, QStringLiteral("image/png"));
    // The picture covers the union of the items' bounds at one pixel per board point.
    const ImageRef picture = ImageCodec::decode(reps[1].second);
    ASSERT_TRUE(picture);
    // The image spans x 80 to 120 and y 35 to 65, the note x 140 to 260 and y 20 to 80. Together
    // they span 80 to 260 by 20 to 80, which is 180 by 60.
    EXPECT_EQ(picture->size(), QSize(180, 60));

    auto pb = Pasteboard::withContents(reps);
    const auto pasted = ItemClipboard::read(*pb, Scene::defaultBackground);
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), 2u);
    EXPECT_EQ((*pasted)[0]->kind(), ItemKind::image);
    EXPECT_EQ((*pasted)[0]->originalData(), png);
    EXPECT_EQ((*pasted)[0]->name(), QStringLiteral("a/b.png"));
    // A pasted item needs its own id, because the original may still be on the board.
    EXPECT_NE((*pasted)[0]->id(), image->id());
    EXPECT_EQ((*pasted)[1]->text(), QStringLiteral("hello"));

    // Mixed kinds are counted as items; only a list made up of images is called images.
    EXPECT_EQ(ItemClipboard::copiedMessage(items), QStringLiteral("Copied 2 items"));
    EXPECT_EQ(ItemClipboard::copiedMessage({image}), QStringLiteral("Copied 1 image"));
    EXPECT_EQ(ItemClipboard::copiedMessage({image, image}), QStringLiteral("Copied 2 images"));
}

TEST(ItemClipboardTest, UndecodableItemDataReadsAsNothing)
{
    // Three ways to be wrong: not JSON at all, JSON that is an object instead of a list, and a
    // list whose entry has a number as its kind.
    for (const QByteArray& bytes :
        {QByteArray("not json"), QByteArray("{\"a\":1}"), QByteArray("[{\"kind\":1}]")}) {
        auto pb = Pasteboard::withContents({{QStringLiteral("app.mosaro.items"), bytes}});
        EXPECT_FALSE(ItemClipboard::read(*pb, Scene::defaultBackground)) << bytes.constData();
    }
    EXPECT_FALSE(ItemClipboard::read(*Pasteboard::withContents({}), Scene::defaultBackground));
    // A valid empty list is a successful read of zero items, which differs from the no-value
    // result for bad or absent data.
    const auto empty = ItemClipboard::read(
        *Pasteboard::withContents({{QStringLiteral("app.mosaro.items"), "[]"}}), Scene::defaultBackground);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}
