#include "board/BoardExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace mosaro;

TEST(BoardExport, PixelSizeAndBudget)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        QRectF bounds;
        double scale;
        QSize size;       // expected when accepted
        QString message;  // expected part of the message when refused
    };
    const Case cases[] = {
        {{0, 0, 1000, 500}, 2, {2000, 1000}, {}},
        {{-30, 40, 1000, 500}, 0, {10, 5}, {}},
        {{0, 0, 1000, 500}, nan, {10, 5}, {}},
        {{5, 5, 0, 0}, 1, {1, 1}, {}},
        {{0, 0, -40, 12.2}, 1, {1, 13}, {}},
        {{0, 0, 10000, 10000}, 1, {10000, 10000}, {}},
        {{0, 0, 20000, 5000}, 1, {20000, 5000}, {}},
        {{0, 0, 700, 730}, 2, {1400, 1460}, {}},
        {{0, 0, 10001, 10}, 2, {}, "The export would be 20002 × 20 pixels. Reduce the scale or choose a smaller area."},
        {{0, 0, 15000, 15000}, 1, {}, "15000 × 15000"},
        {{0, 0, 20000, 5001}, 1, {}, "20000 × 5001"},
        {{0, 0, 20000, 20000}, 2, {}, "40000 × 40000"},
        // Sizes far beyond any integer are refused, not converted.
        {{0, 0, 1e19, 10}, 1, {}, "10000000000000000000 × 10"},
        {{0, 0, 10, 10}, 1e300, {}, " × "},
        {{0, 0, inf, 10}, 1, {}, "The export size is not finite."},
        {{0, 0, nan, 10}, 1, {}, "not finite"},
        {{0, 0, 10, 10}, inf, {}, "not finite"},
    };
    for (const Case& c : cases) {
        const Result<QSize> result = BoardExport::pixelSize(c.bounds, c.scale);
        if (c.message.isEmpty()) {
            ASSERT_TRUE(result.ok()) << c.bounds.width() << " " << result.error().message.toStdString();
            EXPECT_EQ(result.value(), c.size) << c.bounds.width();
        } else {
            ASSERT_FALSE(result.ok()) << c.bounds.width();
            EXPECT_EQ(result.error().domain, "Mosaro");
            EXPECT_EQ(result.error().code, 3);
            EXPECT_TRUE(result.error().message.contains(c.message)) << result.error().message.toStdString();
        }
    }
}

TEST(BoardExport, SanitizedStem)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    const std::pair<QString, QString> cases[] = {
        {"  .hidden:name?.png", "hidden-name-"},
        {"../a:b.png", "-a-b"},
        {"....", "Image"},
        {"", "Image"},
        {"   \n", "Image"},
        {QString("a") + QChar(0) + "b.jpg", "ab"},
        {"photo.final.jpeg", "photo.final"},
        {".bashrc", "bashrc"},
        {"dir.d/name", "dir.d-name"},
        {"x<y>|z*\"w\"%.gif", "x-y--z--w--"},
        {QString(200, u'a') + ".png", QString(120, u'a')},
        {QString(119, u'a') + emoji + "tail", QString(119, u'a')},
        {QString(118, u'a') + emoji + "tail", QString(118, u'a') + emoji},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(BoardExport::sanitizedStem(name), expected) << name.toStdString();
}

TEST(BoardExport, UniqueFileNamesInARealFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    auto touch = [&](const QString& name) {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    };

    QSet<QString> used;
    // The used set alone separates names, before anything is written.
    EXPECT_EQ(BoardExport::uniqueFileName("shot", "png", folder, used), "shot.png");
    EXPECT_EQ(BoardExport::uniqueFileName("shot", "png", folder, used), "shot (2).png");
    EXPECT_EQ(BoardExport::uniqueFileName("SHOT", "PNG", folder, used), "SHOT (3).PNG");
    EXPECT_EQ(BoardExport::uniqueFileName("plain", "", folder, used), "plain.png");

    // An existing file is skipped; the extension keeps its case.
    ASSERT_TRUE(touch("photo.JPG"));
    QSet<QString> fresh;
    EXPECT_EQ(BoardExport::uniqueFileName("photo", "JPG", folder, fresh), "photo (2).JPG");
    EXPECT_EQ(BoardExport::uniqueFileName("photo", "JPG", folder, fresh), "photo (3).JPG");
    EXPECT_TRUE(fresh.contains("photo (2).jpg"));

    // Long non-ASCII stems are cut between characters to fit the 255-byte limit, and the file
    // system accepts the result, also with a number added.
    const QString accented = QString::fromUtf8("e\xCC\x81").repeated(120); // e + combining acute
    const QString wide = QString::fromUtf8("\xE5\x86\x99").repeated(120);   // 3 bytes each
    const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(60); // 4 bytes each
    for (const QString& stem : {accented, wide, faces}) {
        QSet<QString> names;
        for (int round = 0; round < 2; ++round) {
            const QString name = BoardExport::uniqueFileName(stem, "jpeg", folder, names);
            EXPECT_LE(name.toUtf8().size(), BoardExport::maxFileNameBytes);
            EXPECT_TRUE(name.endsWith(round == 0 ? ".jpeg" : " (2).jpeg")) << name.toStdString();
            const QString kept = name.left(name.indexOf(round == 0 ? ".jpeg" : " (2).jpeg"));
            EXPECT_TRUE(stem.startsWith(kept));
            EXPECT_GT(kept.size(), 50);
            EXPECT_FALSE(kept.back().isHighSurrogate());
            if (stem == accented) {
                EXPECT_EQ(kept.back(), QChar(0x0301));
            }
            EXPECT_TRUE(touch(name)) << name.toStdString();
        }
    }
    // ASCII stems of up to 120 characters are never shortened.
    QSet<QString> ascii;
    EXPECT_EQ(BoardExport::uniqueFileName(QString(120, u'a'), "png", folder, ascii), QString(120, u'a') + ".png");
}
