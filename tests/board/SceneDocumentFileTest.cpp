// Reading and writing scene document files whose image strings are large enough to be coded and
// decoded on several threads, and the damage such a file can carry.
#include "board/Base64.h"
#include "board/DocumentToSave.h"
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "board/SceneFileInput.h"
#include "support/ImageFixtures.h"
#include "support/RawFileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mosaro;

namespace {

using fixtures::noise;

ItemDTO imageItem(QByteArray bytes)
{
    ItemDTO item;
    item.kind = "image";
    item.w = 10;
    item.h = 10;
    item.name = "photo.jpg";
    item.crop = {0, 0, 1, 1};
    item.imageData = std::move(bytes);
    item.id = QUuid::createUuid();
    return item;
}

SceneDocument documentWith(const std::vector<QByteArray>& images)
{
    SceneDocument d;
    for (const QByteArray& bytes : images)
        d.items.push_back(imageItem(bytes));
    return d;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A document whose one image string is `text`, written as it stands.
QByteArray documentText(const QByteArray& imageText)
{
    return "{\"format\":\"mosaro\",\"background\":{\"r\":0,\"g\":0,\"b\":0,\"a\":1},"
           "\"camera\":{\"cx\":0,\"cy\":0,\"zoom\":1},\"items\":[{\"kind\":\"image\",\"cx\":0,\"cy\":0,"
           "\"w\":1,\"h\":1,\"rotation\":0,\"opacity\":1,\"grayscale\":false,\"bilinear\":true,"
           "\"name\":\"a\",\"crop\":[0,0,1,1],\"imageData\" : \""
        + imageText + "\"}]}";
}

} // namespace

// Sizes around every boundary of the file path: strings kept in the JSON or handed to the decoding
// threads, one piece or several, each kind of padding.
TEST(SceneDocumentFile, ImagesOfEverySizeWriteAndReadBackExactly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("board.mosaro");
    const qsizetype piece = qsizetype(3) << 20; // the bytes in one piece of text the reader decodes
    const std::vector<QByteArray> images = {
        QByteArray(),
        noise(1, 1),
        noise(48 << 10, 2), // stays in the JSON
        noise((48 << 10) + 1, 3), // the first size handed off, one padding character
        noise((1 << 20) + 2, 4), // coded by the parallel writer, two padding characters
        noise(piece, 5),
        noise(piece + 1, 6),
        noise(3 * piece + 2, 7),
    };
    const SceneDocument d = documentWith(images);
    ASSERT_FALSE(SceneDocumentCoding::writeFile(d, path));

    // The file holds exactly what the streaming coder makes of the document.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto encoded = SceneDocumentCoding::encode(d);
    ASSERT_TRUE(encoded.ok());
    EXPECT_TRUE(file.readAll() == *encoded);

    const auto back = SceneDocumentCoding::readFile(path);
    ASSERT_TRUE(back.ok()) << back.error().detail.toStdString();
    ASSERT_EQ(back->items.size(), images.size());
    for (size_t i = 0; i < images.size(); ++i)
        EXPECT_TRUE(back->items[i].imageData == images[i]) << "image " << i;
    EXPECT_EQ(*back, d);
}

// A large image string that is not base64, wherever its fault lies among the pieces the threads
// decode, is kept as its text; one that is not even a JSON string refuses the file.
TEST(SceneDocumentFile, DamagedLargeImageStringsAreKeptOrRefused)
{
    const QByteArray good = Base64::encode(noise((5 << 20) + 1, 9)); // two pieces, "==" at the end
    auto damaged = [&](qsizetype at, char c) {
        QByteArray text = good;
        text[at] = c;
        return text;
    };
    struct Case
    {
        const char* name;
        QByteArray file;
        std::optional<QByteArray> kept; // nothing: refused
    };
    const Case cases[] = {
        {"bad character in the first piece", documentText(damaged(100, '*')), damaged(100, '*')},
        {"bad character in the last piece", documentText(damaged(good.size() - 10, '.')),
            damaged(good.size() - 10, '.')},
        {"padding ends the first piece", documentText(damaged((4 << 20) - 1, '=')),
            damaged((4 << 20) - 1, '=')},
        {"length not a multiple of four", documentText(good.left(good.size() - 3)),
            good.left(good.size() - 3)},
        {"line break inside", documentText(damaged(70000, '\n')), std::nullopt},
        {"cut off inside the string", documentText(good).left(600000), std::nullopt},
        // Must not take the bytes of the large string under the unknown key, which the reader
        // refers to by a text of this form.
        {"short string that looks like a reference",
            "{\"extra\":{\"imageData\":\"" + good + "\"}," + documentText("#0").mid(1), QByteArray("#0")},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("damaged.mosaro");
        writeBytes(path, c.file);
        const auto result = SceneDocumentCoding::readFile(path);
        if (!c.kept) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().code, Error::notAScene);
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.error().detail.toStdString();
        EXPECT_FALSE(result->items.at(0).imageData);
        EXPECT_TRUE(result->items.at(0).imageDataText == c.kept);
    }

    // The undamaged control reads.
    const QString path = dir.filePath("good.mosaro");
    writeBytes(path, documentText(good));
    const auto result = SceneDocumentCoding::readFile(path);
    ASSERT_TRUE(result.ok()) << result.error().detail.toStdString();
    EXPECT_TRUE(result->items.at(0).imageData == Base64::decode(good.toStdString()));
}

// Escaped slashes (as the clipboard writes them) and image strings under keys the reader does not
// know are read as the in-memory decoder reads them.
TEST(SceneDocumentFile, LargeStringsOutsideThePlainCaseReadAsInMemory)
{
    const QByteArray bytes = noise(300 << 10, 11);
    QByteArray escaped = Base64::encode(bytes);
    ASSERT_TRUE(escaped.contains('/'));
    escaped.replace("/", "\\/");
    const QByteArray unknownKey = "{\"extra\":{\"imageData\":\"" + Base64::encode(noise(200 << 10, 12))
        + "\"}," + documentText(Base64::encode(bytes)).mid(1);
    QTemporaryDir dir;
    for (const QByteArray& file : {documentText(escaped), unknownKey}) {
        const QString path = dir.filePath("board.mosaro");
        writeBytes(path, file);
        const auto fromFile = SceneDocumentCoding::readFile(path);
        const auto inMemory = SceneDocumentCoding::decode(file);
        ASSERT_TRUE(fromFile.ok()) << fromFile.error().detail.toStdString();
        ASSERT_TRUE(inMemory.ok());
        EXPECT_EQ(*fromFile, *inMemory);
        EXPECT_TRUE(fromFile->items.at(0).imageData == bytes);
    }
}

// Escapes of every kind, dense and sparse, read as the parser reads them in memory wherever the
// file's blocks happen to cut them (in an escape, between an escaped quote and the next).
TEST(SceneDocumentFile, EscapedStringsReadAsInMemoryWhereverABlockEnds)
{
    const QByteArray escapes[] = {R"(\")", R"(\\)", R"(\n)", R"(\r\n)", R"(\/)", R"(\u00e9)",
        R"(\ud83d\ude00)", R"(\"\"\")", R"(\\\")", "plain text, "};
    QByteArray name;
    for (int i = 0; i < 40; ++i)
        name += escapes[i % std::size(escapes)] + QByteArray(i % 3, 'x');
    QByteArray file = documentText(Base64::encode(noise(300, 3)));
    file.replace("\"name\":\"a\"", "\"name\":\"" + name + "\"");
    const auto inMemory = SceneDocumentCoding::decode(file);
    ASSERT_TRUE(inMemory.ok());
    ASSERT_TRUE(inMemory->items.at(0).name.contains(QStringLiteral("\"\"\"")));
    QTemporaryDir dir;
    const QString path = dir.filePath("escapes.mosaro");
    writeBytes(path, file);
    for (const size_t block : {1, 2, 3, 5, 7, 64, 1 << 20}) {
        const SceneFileInput::Tuning tuning{
            .minimumImageString = 4, .pieceCharacters = 64, .readBlock = block};
        const auto fromFile = SceneDocumentCoding::readFile(path, tuning);
        ASSERT_TRUE(fromFile.ok()) << "block " << block << ": " << fromFile.error().detail.toStdString();
        EXPECT_EQ(*fromFile, *inMemory) << "block " << block;
    }
}

// White space between tokens, however much, reads as one space a run: a padded board reads as the
// board did and its JSON takes no more room. What lies outside image strings, as the writer counts
// it plus a space a run, is held to a bound.
TEST(SceneDocumentFile, PaddingCostsNothingAndTheRestHasABound)
{
    // One image string handed to the decoding threads, one kept in the JSON.
    const std::vector<QByteArray> images = {noise(1 << 20, 31), noise(100, 32)};
    SceneDocument d = documentWith(images);
    d.items[0].name = QStringLiteral("spaced  \t name");
    const QByteArray plain = SceneDocumentCoding::encode(d).value();
    QByteArray padded = plain;
    const qsizetype separators = padded.count(",\"");
    padded.replace(",\"", ", \n\t \"");
    padded = " \r\n\t" + padded + QByteArray(4 << 20, ' ') + "\n";
    const size_t runs = size_t(separators) + 2;
    QTemporaryDir dir;
    const QString plainPath = dir.filePath("plain.mosaro");
    const QString paddedPath = dir.filePath("padded.mosaro");
    writeBytes(plainPath, plain);
    writeBytes(paddedPath, padded);

    for (const QString& path : {plainPath, paddedPath}) {
        const auto fromFile = SceneDocumentCoding::readFile(path);
        ASSERT_TRUE(fromFile.ok()) << fromFile.error().detail.toStdString();
        EXPECT_EQ(*fromFile, d);
    }
    const auto inMemory = SceneDocumentCoding::decode(padded);
    ASSERT_TRUE(inMemory.ok()) << inMemory.error().detail.toStdString();
    EXPECT_EQ(*inMemory, d);
    const auto plainInput = SceneFileInput::read(plainPath);
    const auto paddedInput = SceneFileInput::read(paddedPath);
    ASSERT_TRUE(plainInput.ok() && paddedInput.ok());
    EXPECT_EQ(paddedInput->length, plainInput->length + runs);

    size_t structure = size_t(plain.size());
    for (const QByteArray& bytes : images)
        structure -= size_t(Base64::encode(bytes).size()) + 2;
    struct Case
    {
        const QString& path;
        size_t bound;
        bool reads;
    };
    const Case cases[] = {
        {plainPath, structure, true},
        {plainPath, structure - 1, false},
        {paddedPath, structure + runs, true},
        {paddedPath, structure + runs - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound - structure);
        SceneFileTuning tuning;
        tuning.maxStructureBytes = c.bound;
        const auto result = SceneDocumentCoding::readFile(c.path, tuning);
        ASSERT_EQ(result.ok(), c.reads);
        if (!c.reads) {
            EXPECT_EQ(result.error().detail,
                QStringLiteral("it holds more than %1 bytes besides its pictures").arg(c.bound));
        }
    }
}

// Another program rewrites the end of an image string or cuts the file short while it is read:
// every read either refuses the file or gives exactly one version's bytes. Small pieces put the
// string's end in a piece of its own, read well after the reader looked at it first.
TEST(SceneDocumentFile, AFileChangedWhileItIsReadGivesOneVersionOrAnError)
{
    const QByteArray bytes = noise(3000, 21); // a multiple of three: no padding
    const QByteArray text = Base64::encode(bytes);
    QByteArray padded = text;
    padded.replace(padded.size() - 2, 2, "=="); // one version two bytes shorter
    const QByteArray one = documentText(text);
    const QByteArray other = documentText(padded);
    const QByteArray versions[] = {bytes, *Base64::decode(padded.toStdString())};
    const qsizetype end = one.indexOf(text) + text.size() - 2;
    const SceneFileInput::Tuning tuning{.minimumImageString = 4, .pieceCharacters = 64, .readBlock = 256};

    enum class Change { end, length };
    for (const Change change : {Change::end, Change::length}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("changing.mosaro");
        writeBytes(path, one);
        QFile writer(path);
        ASSERT_TRUE(writer.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        std::atomic<bool> stop{false};
        std::thread changer([&] {
            for (int i = 0; !stop; ++i) {
                if (change == Change::end) {
                    writer.seek(end);
                    writer.write((i % 2 ? other : one).mid(end, 2));
                } else {
                    writer.resize(i % 2 ? end : one.size());
                    writer.seek(0);
                    writer.write(one);
                }
            }
        });
        for (int i = 0; i < 400; ++i) {
            const auto result = SceneDocumentCoding::readFile(path, tuning);
            if (!result.ok())
                continue;
            ASSERT_EQ(result->items.size(), 1u);
            const QByteArray& got = *result->items[0].imageData;
            EXPECT_TRUE(got == versions[0] || (change == Change::end && got == versions[1]))
                << "read " << i << " holds " << got.size() << " bytes of neither version";
        }
        stop = true;
        changer.join();
    }
}

// A save holds the file it replaces until the new one is in place; whatever the path names, that
// never waits (a FIFO) and the new document is what the path reads afterwards.
TEST(SceneDocumentFile, ASaveReplacesWhateverThePathNamesWithoutWaiting)
{
    QTemporaryDir dir;
    const SceneDocument document = documentWith({noise(3 << 20, 5)});
    const QByteArray expected = SceneDocumentCoding::encode(document).value();
    const QString board = dir.filePath("board.mosaro");
    writeBytes(board, QByteArray(8 << 20, 'x'));
    const QString fifo = dir.filePath("fifo.mosaro");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath("link.mosaro");
    ASSERT_TRUE(QFile::link(board, link));

    for (const QString& path : {board, fifo, link, dir.filePath("new.mosaro")}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_FALSE(SceneDocumentCoding::writeFile(document, path));
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), expected);
    }
}

// A save writes through links to the board they lead to and keeps the board's permissions; a
// board the user may not write is refused, not replaced behind their back.
TEST(SceneDocumentFile, ASaveKeepsLinksAndPermissionsAndRefusesAReadOnlyBoard)
{
    QTemporaryDir dir;
    const SceneDocument document = documentWith({noise(1000, 1)});
    const QByteArray expected = SceneDocumentCoding::encode(document).value();
    const auto mode = [](const QString& path) {
        struct stat status
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0u;
    };
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };

    const mode_t previousMask = ::umask(022);
    const QString fresh = dir.filePath("fresh.mosaro");
    const QString privateBoard = dir.filePath("private.mosaro");
    writeBytes(privateBoard, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(privateBoard).constData(), 0600), 0);
    EXPECT_FALSE(SceneDocumentCoding::writeFile(document, fresh));
    EXPECT_FALSE(SceneDocumentCoding::writeFile(document, privateBoard));
    ::umask(previousMask);
    EXPECT_EQ(mode(fresh), 0644u);
    EXPECT_EQ(mode(privateBoard), 0600u);
    EXPECT_EQ(contents(privateBoard), expected);

    // A link, and a chain of two whose end does not exist yet: the links stay, the end is written.
    const QString link = dir.filePath("link.mosaro");
    ASSERT_TRUE(QFile::link(fresh, link));
    const QString end = dir.filePath("end.mosaro");
    const QString middle = dir.filePath("middle.mosaro");
    const QString first = dir.filePath("first.mosaro");
    ASSERT_TRUE(QFile::link(end, middle));
    ASSERT_TRUE(QFile::link(middle, first));
    writeBytes(fresh, "old");
    for (const QString& path : {link, first})
        EXPECT_FALSE(SceneDocumentCoding::writeFile(document, path));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(first).isSymLink());
    EXPECT_TRUE(QFileInfo(middle).isSymLink());
    EXPECT_EQ(contents(fresh), expected);
    EXPECT_EQ(contents(end), expected);

    // Read-only to the user, in a folder where the user could replace it. Root may write any
    // file, so the save runs as an unprivileged user in a child process then.
    const QString readOnly = dir.filePath("read-only.mosaro");
    writeBytes(readOnly, "kept");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            _exit(3);
        const auto error = SceneDocumentCoding::writeFile(document, readOnly);
        _exit(!error ? 1 : error->code == EACCES ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced, 2: another error, 3: no unprivileged user";
    EXPECT_EQ(contents(readOnly), QByteArray("kept"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 7)
        << "nothing is left beside the boards";
}

// A board whose file name is not valid UTF-8 is read as text with U+FFFD in it, which names
// another file: opening it says why it cannot, and saving to it writes nothing anywhere.
TEST(SceneDocumentFile, ABoardWhoseNameIsNotUtf8IsNeitherReadNorWrittenAsAnother)
{
    QTemporaryDir dir;
    const QByteArray board = SceneDocumentCoding::encode(documentWith({noise(1000, 1)})).value();
    ASSERT_TRUE(fixtures::makeRaw(dir.path(), "caf\xe9.mosaro", board));
    const QString lossy = QFile::decodeName(fixtures::rawPath(dir.path(), "caf\xe9.mosaro"));
    ASSERT_TRUE(lossy.contains(QChar::ReplacementCharacter));

    const auto read = SceneDocumentCoding::readFile(lossy);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().message.contains(QStringLiteral("not valid UTF-8")))
        << read.error().message.toStdString();

    Scene scene;
    scene.items.push_back(BoardItem::make(ItemKind::note));
    const auto saved = DocumentToSave(scene).writeFile(lossy);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->message.contains(QStringLiteral("not valid UTF-8"))) << saved->message.toStdString();
    EXPECT_TRUE(SceneDocumentCoding::writeFile(scene.document(), lossy).has_value());
    EXPECT_EQ(fixtures::rawEntries(dir.path()), QByteArrayList{"caf\xe9.mosaro"});
    EXPECT_EQ(fixtures::rawContent(dir.path(), "caf\xe9.mosaro"), board);
    fixtures::removeRawEntries(dir.path());
}
