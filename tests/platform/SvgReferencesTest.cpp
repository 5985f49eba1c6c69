#include "platform/Image.h"
#include "platform/ImageSource.h"
#include "platform/SvgSanitizer.h"
#include "support/HostileFiles.h"
#include "support/ImageFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace mosaro;
using namespace mosaro::fixtures;

namespace {

// Reports whether anything opened a file in one folder since it was last asked.
class OpenWatch
{
public:
    explicit OpenWatch(const QString& folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool isWatching() const { return m_fd >= 0; }
    // The names of the files opened since the last call, comma-separated.
    std::string opened()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                names.append(QString::fromUtf8(event->len ? event->name : ""));
                p += sizeof(inotify_event) + event->len;
            }
        return names.join(u',').toStdString();
    }

private:
    int m_fd;
};

// A socket listening on a loopback port, which tells whether anyone has connected to it.
class LoopbackListener
{
public:
    LoopbackListener()
        : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(m_fd, 4) != 0
            || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int port() const { return m_port; }
    bool wasConnected()
    {
        const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return false;
        close(client);
        return true;
    }

private:
    int m_fd;
    int m_port = 0;
};

// A 20 x 20 picture: a blue ground and, over all of it, whatever `body` draws.
QByteArray svg(const QByteArray& body, const QByteArray& prolog = {})
{
    return prolog
        + "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
          " width='20' height='20'><rect width='20' height='20' fill='blue'/>"
        + body + "</svg>";
}

QByteArray dataUri(const char* type, const QByteArray& bytes)
{
    return QByteArray("data:") + type + ";base64," + bytes.toBase64();
}

} // namespace

// An SVG draws what it holds itself (data: pictures, its own #ids, entities it declares) and
// nothing it only names: no file by path, file: or http: URL, style sheet, import or outside
// entity is opened, while the probe, the full decode and a thumbnail all run.
TEST(SvgReferences, onlyWhatTheDocumentHoldsIsDrawn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString dir = folder.path();
    const QByteArray redPng = encode(solid({20, 20}, Qt::red), "png");
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("red.png", redPng);
    write("#red.png", redPng);
    write("red.css", "rect { fill: red }"); // it loses to a fill attribute
    write("red.svg", svg("<rect id='r' width='20' height='20' fill='red'/>"));
    const QByteArray abs = QFile::encodeName(dir);

    LoopbackListener server;
    ASSERT_NE(server.port(), 0);
    const QByteArray http = "http://127.0.0.1:" + QByteArray::number(server.port());

    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QRgb black = qRgb(0, 0, 0);
    const QByteArray redRect = svg("<rect width='20' height='20' fill='red'/>");
    const QByteArray fileImage = svg("<image width='20' height='20' xlink:href='" + abs + "/red.png'/>");
    struct Row
    {
        const char* name;
        QByteArray document;
        QRgb centre; // the colour in the middle, red only where the document holds the red itself
    } rows[] = {
        {"image, absolute path", fileImage, blue},
        {"image, relative path", svg("<image width='20' height='20' xlink:href='red.png'/>"), blue},
        {"image, file: URL", svg("<image width='20' height='20' xlink:href='file://" + abs + "/red.png'/>"),
            blue},
        {"image, http: URL", svg("<image width='20' height='20' xlink:href='" + http + "/red.png'/>"), blue},
        {"image, href without prefix", svg("<image width='20' height='20' href='" + abs + "/red.png'/>"),
            blue},
        {"image, prefix bound elsewhere",
            svg("<image xmlns:q='http://www.w3.org/1999/xlink' width='20' height='20' q:href='" + abs
                + "/red.png'/>"),
            blue},
        {"image, #id taken for a file name", svg("<image width='20' height='20' xlink:href='#red.png'/>"),
            blue},
        {"image, data: PNG",
            svg("<image width='20' height='20' xlink:href='" + dataUri("image/png", redPng) + "'/>"), red},
        {"image, data: SVG",
            svg("<image width='20' height='20' xlink:href='" + dataUri("image/svg+xml", redRect) + "'/>"),
            red},
        {"image, data: SVG naming a file",
            svg("<image width='20' height='20' xlink:href='" + dataUri("image/svg+xml", fileImage) + "'/>"),
            blue},
        {"image, data: SVG under another type",
            svg("<image width='20' height='20' xlink:href='" + dataUri("image/png", fileImage) + "'/>"),
            blue},
        {"image, percent-encoded data: SVG",
            svg("<image width='20' height='20' xlink:href='data:image/svg+xml," + redRect.toPercentEncoding()
                + "'/>"),
            red},
        {"use, #id",
            svg("<defs><rect id='r' width='20' height='20' fill='red'/></defs><use xlink:href='#r'/>"), red},
        {"use, another file", svg("<use xlink:href='red.svg#r'/><use xlink:href='" + abs + "/red.svg#r'/>"),
            blue},
        {"fill, url(#id)",
            svg("<defs><linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' "
                "stop-color='red'/>"
                "</linearGradient></defs><rect width='20' height='20' fill='url(#g)'/>"),
            red},
        {"style, url() of a file",
            svg("<rect width='20' height='20' style='fill:url(" + abs + "/red.png)'/>"), blue},
        {"style sheet, @import",
            svg("<style>@import url(" + abs + "/red.css); @import '" + abs + "/red.css';</style>"), blue},
        {"style sheet, escaped url()", svg("<style>rect { fill: \\75rl(" + abs + "/red.png) }</style>"),
            blue},
        {"style sheet, font-face src",
            svg("<style>@font-face { font-family: x; src: url(" + abs + "/red.css) }</style>"), blue},
        {"xml-stylesheet instruction",
            svg("<rect width='20' height='20'/>",
                "<?xml-stylesheet type=\"text/css\" href=\"" + abs + "/red.css\"?>"),
            black},
        {"outside entity",
            svg("<style>&e;</style>", "<!DOCTYPE svg [<!ENTITY e SYSTEM '" + abs + "/red.css'>]>"), blue},
        {"declared entities",
            "<?xml version='1.0'?><!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
            "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd' [<!ENTITY ns 'http://www.w3.org/2000/svg'>"
            "<!ENTITY red 'red'>]><svg xmlns='&ns;' width='20' height='20'><rect width='20' height='20' "
            "fill='&red;'/>"
            "</svg>",
            red},
        {"compressed, absolute path", gzipped(fileImage), blue},
        {"compressed, data: PNG",
            gzipped(svg("<image width='20' height='20' xlink:href='" + dataUri("image/png", redPng) + "'/>")),
            red},
    };

    const QString workingFolder = QDir::currentPath();
    QDir::setCurrent(dir);
    OpenWatch watch(dir);
    ASSERT_TRUE(watch.isWatching());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ImageSource source(row.document);
        ASSERT_TRUE(source.isValid());
        EXPECT_EQ(source.data(), row.document);
        EXPECT_EQ(source.pixelSize(), QSize(20, 20));
        const QImage full = source.image(0);
        const QImage reduced = source.thumbnail(0, 10);
        const ImageRef handle = Image::fromData(row.document, source.pixelSize());
        ASSERT_TRUE(handle);
        const QImage pixels = handle->pixels();
        ASSERT_FALSE(full.isNull());
        ASSERT_FALSE(reduced.isNull());
        ASSERT_FALSE(pixels.isNull());
        const QRgb expected = row.centre;
        EXPECT_EQ(full.pixel(10, 10), expected);
        EXPECT_EQ(reduced.pixel(5, 5), expected);
        EXPECT_EQ(pixels.pixel(10, 10), expected);
        EXPECT_EQ(watch.opened(), "");
        EXPECT_FALSE(server.wasConnected());
    }
    QDir::setCurrent(workingFolder);
}

// Documents that would take the renderer minutes and gigabytes, or that are not documents, are
// refused as undecodable at once.
TEST(SvgReferences, documentsThatWouldExpandBeyondReasonAreRefused)
{
    QByteArray laughs = "<!ENTITY l0 'lol'>";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + QByteArray::number(i) + " '"
            + QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "'>";
    // Each reference stays under the reader's limit for one entity; 200 000 of them make 800 MB.
    const QByteArray quadratic = "<!ENTITY a '" + QByteArray(4000, 'a') + "'>";
    // A compressed document that inflates past what we read.
    QByteArray huge = svg("<!--" + QByteArray(SvgSanitizer::maxInflatedBytes, ' ') + "-->");
    const QByteArray bomb = gzipped(huge);
    huge.clear();
    const QByteArray cut = gzipped(svg({})).chopped(12);
    struct Row
    {
        const char* name;
        QByteArray document;
    } rows[] = {
        {"entities expanding exponentially", svg("<text>&l9;</text>", "<!DOCTYPE svg [" + laughs + "]>")},
        {"entities expanding quadratically",
            svg("<text>" + QByteArray("&a;").repeated(200000) + "</text>",
                "<!DOCTYPE svg [" + quadratic + "]>")},
        {"quadratic expansion in an attribute",
            svg("<text id='" + QByteArray("&a;").repeated(200000) + "'/>",
                "<!DOCTYPE svg [" + quadratic + "]>")},
        {"entities that refer to each other",
            svg("<text>&a;</text>", "<!DOCTYPE svg [<!ENTITY a '&b;'><!ENTITY b '&a;'>]>")},
        {"compressed past the limit", bomb},
        {"compressed, cut short", cut},
        {"not well formed", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><rect></svg>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(SvgSanitizer::sanitized(row.document));
        const ImageSource source(row.document);
        EXPECT_FALSE(source.isValid());
        EXPECT_TRUE(source.image(0).isNull());
    }
}

// What a document embeds is paid for from the limits of the document as a whole: Qt's renderer
// decodes every embedded picture whole as it reads the document, and each embedded document
// could otherwise inflate or expand as much as a document on its own.
TEST(SvgReferences, embeddedPicturesAndDocumentsShareTheLimitsOfTheDocument)
{
    const QByteArray largePicture = dataUri("image/jpeg", hostile::jpegDeclaring({8000, 8000})); // 64 Mpx
    const QByteArray hugePicture = dataUri("image/jpeg", hostile::jpegDeclaring({20000, 20000}));
    QByteArray filler(SvgSanitizer::maxInflatedBytes / 2, ' ');
    const QByteArray halfInflation = dataUri("image/svg+xml", gzipped(svg("<!--" + filler + "-->")));
    filler.clear();
    QByteArray entities = "<!ENTITY a '" + QByteArray(1000, 'a') + "'>";
    // Each embedded document expands by just over half of what one document may.
    const QByteArray halfExpansion = dataUri("image/svg+xml",
        svg("<text>" + QByteArray("&a;").repeated(SvgSanitizer::maxEntityExpansion / 2000 + 1) + "</text>",
            "<!DOCTYPE svg [" + entities + "]>"));
    struct Row
    {
        const char* name;
        QList<QByteArray> embedded;
        qsizetype kept;
    } rows[] = {
        {"pictures under the pixel cap together", {largePicture, largePicture, largePicture}, 2},
        {"a picture over the pixel cap", {hugePicture}, 0},
        {"documents under the inflation limit together", {halfInflation, halfInflation, halfInflation}, 1},
        {"documents under the expansion limit together", {halfExpansion, halfExpansion}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray body;
        for (const QByteArray& uri : row.embedded)
            body += "<image width='20' height='20' xlink:href='" + uri + "'/>";
        const std::optional<QByteArray> text = SvgSanitizer::sanitized(svg(body));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->count("<image"), row.kept);
    }
}

namespace {

// An SVG document of its own root attributes drawing a red ground, as a data: URI.
QByteArray svgUri(const QByteArray& rootAttributes, const QByteArray& body = {})
{
    return dataUri("image/svg+xml",
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + rootAttributes
            + "><rect width='16000' height='16000' fill='red'/>" + body + "</svg>");
}

QByteArray imageOf(const QByteArray& uri)
{
    return "<image width='20' height='20' xlink:href='" + uri + "'/>";
}

// The largest amount of memory the process has held since the last reset; nothing where the
// system does not tell.
class PeakMemory
{
public:
    static bool reset()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    }
    static qint64 bytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        return -1;
    }
};

} // namespace

// Qt decodes an SVG embedded in an SVG at the embedded document's own size, whatever size its
// image element shows it at, each time it reads the document. That size (from width and height,
// else the view box, else what it draws) is charged to the pixel budget the document's embedded
// pictures share, at every level of nesting; one that does not fit, or has no size, is left out
// of the drawing as an embedded picture over the budget is.
TEST(SvgReferences, embeddedDocumentsAreChargedTheSizeTheyAreDecodedAt)
{
    const QByteArray huge = svgUri("width='16000' height='16000'");
    struct Row
    {
        const char* name;
        QByteArray body;
        qint64 charged; // the pixels Qt allocates for what is embedded, at any depth
        qsizetype kept; // the image elements of the document itself that stay
        QRgb centre;
    } rows[] = {
        {"one within the budget", imageOf(svgUri("width='2000' height='1000'")), 2000 * 1000, 1,
            qRgb(255, 0, 0)},
        {"one over the budget", imageOf(huge), 0, 0, qRgb(0, 0, 255)},
        {"four over the budget", imageOf(huge).repeated(4), 0, 0, qRgb(0, 0, 255)},
        {"each within, together over the budget", imageOf(svgUri("width='9000' height='9000'")).repeated(2),
            9000 * 9000, 1, qRgb(255, 0, 0)},
        {"sized by its view box", imageOf(svgUri("viewBox='0 0 300 200'")), 300 * 200, 1, qRgb(255, 0, 0)},
        {"relative size of its view box", imageOf(svgUri("width='50%' height='100%' viewBox='0 0 300 200'")),
            150 * 200, 1, qRgb(255, 0, 0)},
        {"relative size without a view box", imageOf(svgUri("width='100%' height='100%'")), 100 * 100, 1,
            qRgb(255, 0, 0)},
        {"no size, sized by what it draws",
            imageOf(dataUri("image/svg+xml",
                "<svg xmlns='http://www.w3.org/2000/svg'><rect x='5' y='7' width='70' height='90' "
                "fill='red'/></svg>")),
            70 * 90, 1, qRgb(255, 0, 0)},
        {"no size and nothing drawn",
            imageOf(dataUri("image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg'/>")), 0, 0,
            qRgb(0, 0, 255)},
        {"nested three deep",
            imageOf(svgUri("viewBox='0 0 300 300'",
                imageOf(svgUri("width='200' height='100'", imageOf(svgUri("width='100%' height='100%'")))))),
            300 * 300 + 200 * 100 + 100 * 100, 1, qRgb(255, 0, 0)},
        {"nested three deep, the deepest over the budget",
            imageOf(
                svgUri("viewBox='0 0 300 300'", imageOf(svgUri("width='200' height='100'", imageOf(huge))))),
            300 * 300 + 200 * 100, 1, qRgb(255, 0, 0)},
        {"a raster picture beside a document, together over the budget",
            imageOf(dataUri("image/jpeg", hostile::jpegDeclaring({9000, 9000})))
                + imageOf(svgUri("width='9000' height='9000'")),
            9000 * 9000, 1, qRgb(0, 0, 255)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray document = svg(row.body);
        const std::optional<SvgSanitizer::Rewritten> done = SvgSanitizer::rewritten(document);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->embeddedPixels, row.charged);
        EXPECT_EQ(done->text.count("<image"), row.kept);
        EXPECT_EQ(SvgSanitizer::drawnSize(done->sizingText), QSize(20, 20));
        const ImageSource source(document);
        ASSERT_TRUE(source.isValid());
        EXPECT_EQ(source.pixelSize(), QSize(20, 20));
        EXPECT_EQ(source.embeddedPixelCount(), row.charged);
        // Only documents that embed little are drawn here: drawing decodes all they embed.
        if (row.charged <= 1000 * 1000) {
            const QImage drawn = source.image(0);
            ASSERT_FALSE(drawn.isNull());
            EXPECT_EQ(drawn.pixel(10, 10), row.centre);
        }
    }
}

// A document the size of its text is read for its size without decoding what it embeds, however
// large that is declared: only drawing it costs the embedded pictures' memory.
TEST(SvgReferences, readingTheSizeOfADocumentDecodesNothingItEmbeds)
{
    if (!PeakMemory::reset() || PeakMemory::bytes() < 0)
        GTEST_SKIP() << "the system does not tell the peak memory";
    // Decoded, the embedded document takes 8000 x 8000 x 4 bytes: 256 MB.
    const QByteArray document = svg(imageOf(svgUri("width='8000' height='8000'")));
    constexpr qint64 embeddedBytes = qint64(8000) * 8000 * 4;

    ASSERT_TRUE(PeakMemory::reset());
    const qint64 before = PeakMemory::bytes();
    const ImageSource source(document);
    const qint64 opened = PeakMemory::bytes() - before;
    ASSERT_TRUE(source.isValid());
    EXPECT_EQ(source.pixelSize(), QSize(20, 20));
    EXPECT_EQ(source.embeddedPixelCount(), 8000 * 8000);
    EXPECT_LT(opened, embeddedBytes / 8);

    // The measure sees the decode: drawing the document does allocate the embedded picture.
    ASSERT_TRUE(PeakMemory::reset());
    const qint64 beforeDrawing = PeakMemory::bytes();
    const QImage drawn = source.thumbnail(0, 10);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_GT(PeakMemory::bytes() - beforeDrawing, embeddedBytes / 2);
}
