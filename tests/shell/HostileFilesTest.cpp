#include "platform/Pasteboard.h"
#include "platform/RegularFile.h"
#include "shell/BoardController.h"
#include "support/ImageFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace mosaro;

namespace {

class HostileFilesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
    static std::unique_ptr<BoardController> window()
    {
        auto controller = std::make_unique<BoardController>();
        controller->setPasteboardForTesting(Pasteboard::withContents({}));
        return controller;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(HostileFilesTest, SpecialAndOversizedFilesAreSkippedAndCounted)
{
    const QString good = write("good.png", fixtures::encode(fixtures::solid({8, 6}, Qt::red), "png"));
    const QString fifo = path("fifo.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path("zero.png");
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
    ASSERT_EQ(c->scene()->items.size(), 1u);
    EXPECT_EQ(c->scene()->items[0]->name(), QStringLiteral("good.png"));
    EXPECT_EQ(c->toastMessageForTesting(), QStringLiteral("Could not open 3 files"));
}
