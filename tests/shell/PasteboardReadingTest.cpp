#include "shell/PasteboardReading.h"
#include "platform/Pasteboard.h"
#include "platform/TypeIdentifiers.h"
#include "shell/ImageImport.h"
#include "support/ImageFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// Records what a drop or paste asked of the board. `filesGivePictures` says whether the files of
// an import turn out to hold pictures; when they do not, the import adds what it was given to
// fall back on, as the board does once the files are read. `filesImportable` is what the import
// answers about whether the URLs named anything to import.
struct Recorder
{
    bool filesGivePictures = true;
    bool filesImportable = true;
    QList<QList<QUrl>> loads;
    QList<bool> notified;
    std::vector<std::vector<ImageRef>> added;

    PasteboardReading::Actions actions()
    {
        return {[this](const QList<QUrl>& urls, bool notify, std::vector<ImageRef> otherwise) {
                    loads.append(urls);
                    notified.append(notify);
                    if (filesImportable && !filesGivePictures && !otherwise.empty())
                        added.push_back(otherwise);
                    return filesImportable;
                },
            [this](const std::vector<ImageRef>& images) { added.push_back(images); }};
    }
};

QByteArray png(QColor color = Qt::red)
{
    return fixtures::encode(fixtures::solid({6, 4}, color), "png");
}

QByteArray tiff(QColor color = Qt::blue)
{
    return fixtures::encode(fixtures::solid({3, 5}, color), "tiff");
}

class PasteboardReadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile file(existing());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png());
    }
    QString existing() const { return dir.filePath(QStringLiteral("a.png")); }
    QUrl existingURL() const { return QUrl::fromLocalFile(existing()); }
    QUrl missingURL() const { return QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png"))); }

    QTemporaryDir dir;
};

std::shared_ptr<Pasteboard> board(QList<QUrl> urls, std::vector<Pasteboard::Representation> extra = {})
{
    if (!urls.isEmpty())
        extra.emplace_back(QString::fromLatin1(Pasteboard::urlListType), Pasteboard::uriList(urls));
    return Pasteboard::withContents(std::move(extra));
}

} // namespace

TEST_F(PasteboardReadingTest, WebImageIsAddedFromItsBytesWhateverElseTheDropHolds)
{
    const QUrl web(QStringLiteral("https://example.com/cat.png"));
    Recorder r;
    // The file comes after the web address, so the web rule wins before any import.
    auto pb = board({web, existingURL()}, {{QString::fromLatin1(Pasteboard::pngType), png()}});
    EXPECT_TRUE(PasteboardReading::acceptDrop(*pb, r.actions()));
    EXPECT_TRUE(r.loads.isEmpty());
    ASSERT_EQ(r.added.size(), 1u);
    ASSERT_EQ(r.added[0].size(), 1u);
    EXPECT_EQ(r.added[0][0]->size(), QSize(6, 4));
}

// X11 programs offer one picture in many formats, TIFF among them as an uncompressed conversion:
// drops and pastes take PNG, then other compressed formats, and TIFF only when nothing else
// decodes, whatever order the types are offered in.
TEST_F(PasteboardReadingTest, PicturesPreferPngThenCompressedFormatsAndTiffLast)
{
    const QString pngType = QString::fromLatin1(Pasteboard::pngType);
    const QString tiffType = QString::fromLatin1(Pasteboard::tiffType);
    const QString jpegType = QStringLiteral("image/jpeg");
    const QString bmpType = QStringLiteral("image/bmp");
    const QByteArray jpeg = fixtures::encode(fixtures::solid({8, 2}, Qt::green), "jpeg");
    const QByteArray bmp = fixtures::encode(fixtures::solid({2, 7}, Qt::green), "bmp");
    struct Case
    {
        const char* name;
        std::vector<Pasteboard::Representation> offered;
        QSize taken;
    } cases[] = {
        {"tiff offered before png", {{tiffType, tiff()}, {pngType, png()}}, {6, 4}},
        {"png offered before tiff", {{pngType, png()}, {tiffType, tiff()}}, {6, 4}},
        {"jpeg over bmp and tiff", {{tiffType, tiff()}, {bmpType, bmp}, {jpegType, jpeg}}, {8, 2}},
        {"bmp over tiff", {{tiffType, tiff()}, {bmpType, bmp}}, {2, 7}},
        {"tiff alone", {{tiffType, tiff()}}, {3, 5}},
        {"png that does not decode, then tiff", {{pngType, QByteArray("\x89PNG junk")}, {tiffType, tiff()}},
            {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A drop with a web address, a drop of picture bytes alone, and a paste.
        std::vector<Pasteboard::Representation> withWeb = c.offered;
        withWeb.emplace_back(QString::fromLatin1(Pasteboard::urlListType),
            Pasteboard::uriList({QUrl(QStringLiteral("https://example.com/x"))}));
        for (const auto& pb : {Pasteboard::withContents(withWeb), Pasteboard::withContents(c.offered)}) {
            Recorder r;
            EXPECT_TRUE(PasteboardReading::acceptDrop(*pb, r.actions()));
            ASSERT_EQ(r.added.size(), 1u);
            EXPECT_EQ(r.added[0][0]->size(), c.taken);
        }
        Recorder r;
        EXPECT_TRUE(PasteboardReading::pasteForeign(*Pasteboard::withContents(c.offered), r.actions()));
        ASSERT_EQ(r.added.size(), 1u);
        EXPECT_EQ(r.added[0][0]->size(), c.taken);
    }
}

TEST_F(PasteboardReadingTest, DropRules)
{
    const QUrl web(QStringLiteral("https://example.com/page"));
    struct Case
    {
        const char* name;
        QList<QUrl> urls;
        bool withPng;
        bool withText;
        bool filesGivePictures;
        bool accepted;
        int loads;
        int adds;
    };
    const Case cases[] = {
        // A cache file that is gone: the bytes still make the image, and no import is tried.
        {"missing file with bytes", {missingURL()}, true, false, true, true, 0, 1},
        {"existing file loads", {existingURL()}, false, false, true, true, 1, 0},
        // The bytes stand by while the files are read, and come only when none gives a picture.
        {"readable file with bytes", {existingURL()}, true, false, true, true, 1, 0},
        {"unreadable file, then bytes", {existingURL()}, true, false, false, true, 1, 1},
        // Files being read are taken as what the drop brings, even those that turn out unreadable.
        {"unreadable file, no picture", {existingURL()}, false, false, false, true, 1, 0},
        // A web URL without bytes stops the web scan; the files behind it are still imported.
        {"web URL without bytes, then file", {web, existingURL()}, false, false, true, true, 1, 0},
        {"plain text does nothing", {}, false, true, true, false, 0, 0},
        {"empty drop", {}, false, false, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Pasteboard::Representation> reps;
        if (c.withPng)
            reps.emplace_back(QString::fromLatin1(Pasteboard::pngType), png());
        if (c.withText)
            reps.emplace_back(QString::fromLatin1(Pasteboard::plainTextType), QByteArray("hello"));
        Recorder r;
        r.filesGivePictures = c.filesGivePictures;
        EXPECT_EQ(PasteboardReading::acceptDrop(*board(c.urls, reps), r.actions()), c.accepted);
        EXPECT_EQ(r.loads.size(), c.loads);
        EXPECT_EQ(int(r.added.size()), c.adds);
        for (bool notify : r.notified)
            EXPECT_EQ(notify, !c.withPng) << "a drop tells of files that give no picture unless it "
                                             "carries the picture's bytes to fall back on";
        for (const QList<QUrl>& urls : r.loads)
            for (const QUrl& url : urls)
                EXPECT_EQ(url, existingURL()) << "only existing files are imported";
    }
}

TEST_F(PasteboardReadingTest, PasteTakesUrlsThenPictures)
{
    {
        Recorder r;
        auto pb = board({missingURL(), QUrl(QStringLiteral("https://example.com/a.png"))},
            {{QString::fromLatin1(Pasteboard::pngType), png()}});
        EXPECT_TRUE(PasteboardReading::pasteForeign(*pb, r.actions()));
        ASSERT_EQ(r.loads.size(), 1);
        EXPECT_EQ(r.loads[0].size(), 2) << "URLs of every kind, missing ones included, go to the import";
        EXPECT_TRUE(r.notified[0]);
        EXPECT_TRUE(r.added.empty());
    }
    {
        // The picture copied beside a file's address stands by while the file is read, and comes
        // in when the file gives no picture; the failure is still told.
        Recorder r;
        r.filesGivePictures = false;
        auto pb = board({existingURL()}, {{QString::fromLatin1(Pasteboard::pngType), png(Qt::green)}});
        EXPECT_TRUE(PasteboardReading::pasteForeign(*pb, r.actions()));
        ASSERT_EQ(r.loads.size(), 1);
        EXPECT_TRUE(r.notified[0]);
        ASSERT_EQ(r.added.size(), 1u);
        ASSERT_EQ(r.added[0].size(), 1u);
        EXPECT_EQ(r.added[0][0]->data(), png(Qt::green));
    }
    {
        Recorder r;
        auto pb = board({}, {{QString::fromLatin1(Pasteboard::pngType), png()}});
        EXPECT_TRUE(PasteboardReading::pasteForeign(*pb, r.actions()));
        EXPECT_TRUE(r.loads.isEmpty());
        ASSERT_EQ(r.added.size(), 1u);
    }
    {
        // URLs that name nothing to import (a text file) leave the paste to the pictures, and
        // without pictures to the caller's "Nothing to paste".
        Recorder r;
        r.filesImportable = false;
        auto pb = board({existingURL()}, {{QString::fromLatin1(Pasteboard::pngType), png()}});
        EXPECT_TRUE(PasteboardReading::pasteForeign(*pb, r.actions()));
        EXPECT_EQ(r.loads.size(), 1);
        EXPECT_EQ(r.added.size(), 1u);
        Recorder none;
        none.filesImportable = false;
        EXPECT_FALSE(PasteboardReading::pasteForeign(*board({existingURL()}), none.actions()));
    }
    {
        Recorder r;
        auto pb = board({},
            {{QString::fromLatin1(Pasteboard::plainTextType), QByteArray("text")},
                {QString::fromLatin1(Pasteboard::pngType), QByteArray("not a png")}});
        EXPECT_FALSE(PasteboardReading::pasteForeign(*pb, r.actions()));
        EXPECT_TRUE(r.loads.isEmpty());
        EXPECT_TRUE(r.added.empty());
    }
}

TEST(PasteboardTest, NamedBoardsAreSharedAndUrlListsRoundTrip)
{
    auto a = Pasteboard::named(QStringLiteral("test-shared"));
    auto b = Pasteboard::named(QStringLiteral("test-shared"));
    EXPECT_EQ(a, b);
    const QList<QUrl> urls = {QUrl::fromLocalFile(QStringLiteral("/tmp/a b/ü.png")),
        QUrl(QStringLiteral("https://example.com/x?y=1"))};
    a->setContents({{QString::fromLatin1(Pasteboard::urlListType),
        "# a comment\r\n" + Pasteboard::uriList(urls) + "not a url\r\n"}});
    EXPECT_EQ(b->urls(), urls);
    a->setContents({});
    EXPECT_TRUE(b->types().isEmpty());
}

TEST(PasteboardTest, FilesCopiedInAFileManagerReadAsUrls)
{
    const QList<QUrl> files = {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.png")),
        QUrl::fromLocalFile(QStringLiteral("/tmp/c.jpg"))};
    const QString copied = QString::fromLatin1(Pasteboard::copiedFilesType);
    struct Case
    {
        QByteArray bytes;
        QList<QUrl> expected;
    } cases[] = {
        {"copy\nfile:///tmp/a%20b.png\nfile:///tmp/c.jpg", files},
        {"cut\nfile:///tmp/a%20b.png\nfile:///tmp/c.jpg\n", files},
        {QByteArray("copy\nfile:///tmp/a%20b.png\r\nfile:///tmp/c.jpg", 45) + QByteArray(1, '\0'), files},
        {"copy\n", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pasteboard::withContents({{copied, c.bytes}})->urls(), c.expected) << c.bytes.constData();
    // Beside a URL list, the list is what counts.
    const QList<QUrl> listed = {QUrl::fromLocalFile(QStringLiteral("/tmp/listed.png"))};
    EXPECT_EQ(Pasteboard::withContents(
                  {{copied, "copy\nfile:///tmp/c.jpg"},
                      {QString::fromLatin1(Pasteboard::urlListType), Pasteboard::uriList(listed)}})
                  ->urls(),
        listed);
}

TEST(PasteboardTest, PicturesOfAnyImageTypeAndJunkRefused)
{
    auto bmp = Pasteboard::withContents(
        {{QStringLiteral("image/bmp"), fixtures::encode(fixtures::solid({2, 2}, Qt::green), "bmp")}});
    ASSERT_EQ(bmp->images().size(), 1u);
    EXPECT_EQ(bmp->images()[0]->size(), QSize(2, 2));
    // A handle on the bytes, decoded when drawn; its item keeps the bytes and their type so it
    // is drawn through the display tiers like an imported file.
    const ImageRef picture = bmp->images()[0];
    EXPECT_FALSE(picture->holdsPixels());
    EXPECT_EQ(picture->pixels().pixel(1, 1), QColor(Qt::green).rgb());
    const BoardItemPtr item = ImageImport::makeItem(picture, QPointF());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->originalData(), picture->data());
    EXPECT_EQ(item->originalUTI(), TypeIdentifiers::forImageFormat(u"bmp"));
    EXPECT_TRUE(item->originalUTI());

    EXPECT_TRUE(
        Pasteboard::withContents({{QString::fromLatin1(Pasteboard::pngType), QByteArray("\x89PNG junk")}})
            ->images()
            .empty());
}

// A compressed SVG on the clipboard is opened on another thread while the window goes on handling
// events: its text can be hundreds of times larger than the bytes. Plain pictures are opened at
// once, and either way the picture is the same handle on the bytes.
TEST(PasteboardTest, ACompressedSvgIsOpenedWhileEventsAreHandled)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='6' height='4'>"
                           "<rect width='6' height='4' fill='red'/></svg>";
    struct Row
    {
        const char* name;
        const char* type;
        QByteArray bytes;
        bool openedElsewhere;
    } rows[] = {
        {"compressed SVG", "image/svg+xml", fixtures::gzipped(svg), true},
        {"plain SVG", "image/svg+xml", svg, false},
        {"PNG", Pasteboard::pngType, fixtures::encode(fixtures::solid({6, 4}, Qt::red), "png"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto board = Pasteboard::withContents({{QString::fromLatin1(row.type), row.bytes}});
        bool handled = false;
        QMetaObject::invokeMethod(
            qApp, [&handled] { handled = true; }, Qt::QueuedConnection);
        const std::vector<ImageRef> images = board->images();
        EXPECT_EQ(handled, row.openedElsewhere);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0]->size(), QSize(6, 4));
        EXPECT_EQ(images[0]->data(), row.bytes);
        EXPECT_EQ(images[0]->pixels().pixel(3, 2), qRgb(255, 0, 0));
        QCoreApplication::processEvents();
    }
}

namespace {

// Mime data as a toolkit hands over a drop or the clipboard: the encoded types offered, and a
// picture of its own decoded on request.
class OfferedMimeData : public QMimeData
{
public:
    explicit OfferedMimeData(std::vector<std::pair<QString, QByteArray>> offered)
        : m_offered(std::move(offered))
    {
    }
    QStringList formats() const override
    {
        QStringList types{QStringLiteral("application/x-qt-image")};
        for (const auto& [type, bytes] : m_offered)
            types.append(type);
        return types;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }
    mutable int pictureRequests = 0;

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type == QLatin1String("application/x-qt-image")) {
            ++pictureRequests;
            return fixtures::solid({4, 4}, Qt::red);
        }
        for (const auto& [offered, bytes] : m_offered)
            if (offered == type)
                return bytes;
        return {};
    }

private:
    std::vector<std::pair<QString, QByteArray>> m_offered;
};

} // namespace

// The toolkit's own picture is decoded from the encoded bytes on offer, without our limits (an
// SVG as it stands, references and all), so it is taken only when no encoded picture is offered.
TEST(PasteboardTest, TheToolkitsPictureStandsInOnlyWhereNoEncodedPictureIsOffered)
{
    OfferedMimeData bare({});
    EXPECT_EQ(Pasteboard::forMimeData(&bare)->images().size(), 1u);

    const QByteArray cutShort = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><image "
                                "width='4' height='4' href='/tmp/picture.png'/>";
    OfferedMimeData refused({{QStringLiteral("image/svg+xml"), cutShort}});
    EXPECT_TRUE(Pasteboard::forMimeData(&refused)->images().empty());
    EXPECT_EQ(refused.pictureRequests, 0);
}
