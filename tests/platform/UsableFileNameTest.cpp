// Paths read from names that are not valid UTF-8: refused wherever a file is read or replaced,
// since the text stands for another file (or none); every other path is left alone.
#include "platform/UsableFileName.h"
#include "platform/AtomicFileWrite.h"
#include "platform/RegularFile.h"
#include "support/RawFileNames.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

using namespace mosaro;
using namespace mosaro::fixtures;

TEST(UsableFileName, APathReadFromAnInvalidNameIsRefusedAndNoOtherIs)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(makeRaw(root, "caf\xe9.mosaro", "latin-1 name"));
    ASSERT_TRUE(makeRawFolder(root, "d\xff"));
    ASSERT_TRUE(makeRaw(root, "caf\xc3\xa9.mosaro", "utf-8 name"));
    // A name that really holds U+FFFD, valid UTF-8, beside nothing it could be taken for.
    ASSERT_TRUE(makeRaw(root, "odd \xef\xbf\xbd.png", "replacement character"));
    // And one beside a name that is not valid UTF-8 and reads the same.
    ASSERT_TRUE(makeRaw(root, "twin \xef\xbf\xbd.png", "valid twin"));
    ASSERT_TRUE(makeRaw(root, "twin \xff.png", "invalid twin"));

    const QString replaced = QString(QChar::ReplacementCharacter);
    struct Row
    {
        const char* what;
        QString path;
        // The reason given, or empty when the path is left alone.
        QString reason;
    };
    const QString latin1 = "caf" + replaced + ".mosaro";
    const QString twin = "twin " + replaced + ".png";
    const Row rows[] = {
        {"a file named in Latin-1", root + "/" + latin1, UsableFileName::reason(latin1)},
        {"a file inside a folder named badly", root + "/d" + replaced + "/new.mosaro",
            UsableFileName::reason("d" + replaced)},
        {"relative to the current folder", QDir::current().relativeFilePath(root + "/" + latin1),
            UsableFileName::reason(latin1)},
        {"a name read the same as a valid one", root + "/" + twin, UsableFileName::reasonForTwins(twin)},
        {"a file named in UTF-8", root + QStringLiteral("/café.mosaro"), {}},
        {"a name holding U+FFFD itself", root + "/odd " + replaced + ".png", {}},
        {"a new name with U+FFFD", root + "/new " + replaced + ".mosaro", {}},
        {"a missing folder", root + "/missing" + replaced + "/x.png", {}},
    };
    for (const Row& row : rows) {
        const auto failure = UsableFileName::check(row.path);
        EXPECT_EQ(failure.has_value(), !row.reason.isEmpty()) << row.what;
        if (failure) {
            EXPECT_EQ(failure->code, EILSEQ) << row.what;
            EXPECT_EQ(failure->reason, row.reason) << row.what;
        }
    }
    EXPECT_TRUE(UsableFileName::reason(latin1).contains(QStringLiteral("is not valid UTF-8")));
    EXPECT_TRUE(UsableFileName::reasonForTwins(twin).contains(QStringLiteral("cannot tell which file")));
    removeRawEntries(root);
}

// Reading the text of such a name never reads another file, and writing it never writes one:
// the file with the invalid name and the file the text would name both stay as they were.
TEST(UsableFileName, ReadsAndReplacementsOfSuchANameTouchNoFile)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(makeRaw(root, "caf\xe9.png", "latin-1 name"));
    // The file the text names when written back as UTF-8.
    ASSERT_TRUE(makeRaw(root, "caf\xef\xbf\xbd.png", "another file"));
    const QString lossy = root + "/caf" + QChar(QChar::ReplacementCharacter) + ".png";

    const RegularFile::Read read = RegularFile::read(lossy, 1 << 20);
    EXPECT_FALSE(read.bytes.has_value());
    EXPECT_EQ(read.systemError, EILSEQ);

    const auto written = AtomicFileWrite::replace(lossy, "new content");
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(written->reason.contains(QStringLiteral("not valid UTF-8")));
    EXPECT_EQ(rawContent(root, "caf\xe9.png"), "latin-1 name");
    EXPECT_EQ(rawContent(root, "caf\xef\xbf\xbd.png"), "another file");
    EXPECT_EQ(rawEntries(root).size(), 2);
    removeRawEntries(root);
}
