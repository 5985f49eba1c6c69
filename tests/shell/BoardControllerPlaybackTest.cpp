/*
 * Drives a BoardController through its command ids and checks how animated images play, step,
 * change speed, get copied or extracted, and come back after undo. The fixture builds a GIF in
 * memory, puts it straight into the scene and selects it, so commands find it through the
 * selection while the playback engine moves its frame index. Results are read from the shared
 * item, the engine, the toast, the clipboard and the document's undo state.
 */
#include "board/AnimatedImage.h"
#include "board/ImageCodec.h"
#include "board/Scene.h"
#include "platform/GifWriter.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// A board window with one selected animated GIF of ten 6 × 4 frames, each its own colour.
class PlaybackTest : public ::testing::Test
{
protected:
    static constexpr int frameCount = 10;

    void SetUp() override
    {
        // Must come before the controller is built, so that whatever settings it reads or writes
        // go to the private store.
        SettingsStore::shared().usePrivateStore();
        controller = std::make_unique<BoardController>();
        std::vector<QColor> colors;
        // Hues are 36 degrees apart, from 0 to 324, so none repeats and a pixel's hue alone tells
        // which frame it came from.
        for (int i = 0; i < frameCount; ++i)
            colors.push_back(QColor::fromHsv(i * 36, 255, 255));
        const auto bytes = GifWriter::solidFrames(QSize(6, 4), colors, 0.05);
        ASSERT_TRUE(bytes);
        gif = newGif(*bytes);
        // Added directly and not by a command, so the undo history starts empty and tests can
        // count steps from zero.
        controller->scene()->items.push_back(gif);
        controller->scene()->selection = {gif->id()};
    }

    static BoardItemPtr newGif(const QByteArray& bytes)
    {
        auto item = BoardItem::make(ItemKind::image);
        item->setImage(ImageCodec::decode(bytes));
        item->setAnimation(AnimatedImage::make(bytes));
        item->setOriginalData(bytes);
        item->setSize(QSizeF(6, 4));
        item->setCenter(QPointF(10, 20));
        return item;
    }

    QString toast() const { return controller->toastMessageForTesting(); }
    PlaybackEngine& engine() { return controller->playbackEngine(); }

    std::unique_ptr<BoardController> controller;
    BoardItemPtr gif;
};

} // namespace

TEST_F(PlaybackTest, PlaysPausesAndStepsFromThePlaybackMenu)
{
    ASSERT_TRUE(gif->supportsPlayback());
    controller->execute(QStringLiteral("togglePlayback"));
    EXPECT_TRUE(engine().isPlaying(gif));
    controller->execute(QStringLiteral("togglePlayback"));
    EXPECT_FALSE(engine().isPlaying(gif));

    // Stepping wraps at both ends: back from 0 gives 9, then two steps forward pass through 0 to
    // 1.
    controller->execute(QStringLiteral("playbackPrevFrame"));
    EXPECT_EQ(gif->frameIndex(), frameCount - 1);
    controller->execute(QStringLiteral("playbackNextFrame"));
    controller->execute(QStringLiteral("playbackNextFrame"));
    EXPECT_EQ(gif->frameIndex(), 1);

    // A still image in the selection leaves the playback commands nothing to act on.
    auto still = BoardItem::make(ItemKind::image);
    controller->scene()->items.push_back(still);
    controller->scene()->selection.insert(still->id());
    controller->execute(QStringLiteral("togglePlayback"));
    controller->execute(QStringLiteral("playbackNextFrame"));
    EXPECT_FALSE(engine().isPlaying(gif));
    EXPECT_EQ(gif->frameIndex(), 1);
    // Playing and stepping count as viewing, not editing, so they leave no undo step.
    EXPECT_FALSE(controller->document().isDirty());
    EXPECT_TRUE(!controller->document().canUndo());
}

TEST_F(PlaybackTest, PlayingAdvancesFramesOnTheTimer)
{
    controller->execute(QStringLiteral("togglePlayback"));
    QElapsedTimer timer;
    timer.start();
    // Frames advance only while events are processed, so the loop pumps the queue for at most 10
    // ms at a time. The 3 second limit makes a stalled timer fail the check below instead of
    // hanging the test.
    while (gif->frameIndex() < 2 && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(gif->frameIndex(), 2);
    controller->execute(QStringLiteral("togglePlayback"));
}

TEST_F(PlaybackTest, SpeedPresetsWithAndWithoutToast)
{
    struct Case
    {
        double start;
        const char* id;
        double expected;
        const char* message;
    };
    // Speeds move along 0.25, 0.5, 1, 2 and 4 and wrap at both ends, so up from 4 gives 0.25. A
    // start between presets goes to the next one in the direction asked: 0.3 up gives 0.5. The
    // toast writes whole speeds bare and others with two decimals.
    const Case cases[] = {
        {1, "playbackSpeedUp", 2, "Playback speed x2"},
        {2, "playbackSpeedUp", 4, "Playback speed x4"},
        {4, "playbackSpeedUp", 0.25, "Playback speed x0.25"},
        {0.25, "playbackSpeedDown", 4, "Playback speed x4"},
        {1, "playbackSpeedDown", 0.5, "Playback speed x0.50"},
        {0.3, "playbackSpeedUp", 0.5, "Playback speed x0.50"},
        {3, "playbackSpeedUp", 4, "Playback speed x4"},
    };
    for (const auto& c : cases) {
        gif->setPlaybackSpeed(c.start);
        controller->execute(QString::fromLatin1(c.id));
        EXPECT_DOUBLE_EQ(gif->playbackSpeed(), c.expected) << c.start << " " << c.id;
        EXPECT_EQ(toast(), QString::fromLatin1(c.message)) << c.start << " " << c.id;
        EXPECT_DOUBLE_EQ(controller->currentPlaybackSpeed(), c.expected);
    }

    // The playback bar's speed button cycles silently.
    const QString before = toast();
    gif->setPlaybackSpeed(1);
    controller->cyclePlaybackSpeed();
    EXPECT_DOUBLE_EQ(gif->playbackSpeed(), 2);
    controller->cyclePlaybackSpeed(true);
    EXPECT_DOUBLE_EQ(gif->playbackSpeed(), 1);
    // The text is still the x4 of the last table row; a message for the steps to 2 and back to 1
    // would have replaced it.
    EXPECT_EQ(toast(), before);

    controller->setPlaybackSpeed(9);
    EXPECT_DOUBLE_EQ(gif->playbackSpeed(), PlaybackEngine::maximumSpeed);
}

TEST_F(PlaybackTest, ScrubWrapsAndPauses)
{
    controller->execute(QStringLiteral("togglePlayback"));
    // The index is taken modulo the frame count, so 12 becomes 2 and -1 becomes 9. Playback runs
    // beforehand to show that scrubbing pauses it; otherwise the timer would move on from the
    // chosen frame.
    controller->scrubPlayback(12);
    EXPECT_EQ(gif->frameIndex(), 2);
    EXPECT_FALSE(engine().isPlaying(gif));
    controller->scrubPlayback(-1);
    EXPECT_EQ(gif->frameIndex(), frameCount - 1);
}

TEST_F(PlaybackTest, CopyCurrentFramePutsThatFrameOnThePasteboard)
{
    // Frames are indexed from 0 but announced from 1, so index 3 is reported as frame 4.
    controller->scrubPlayback(3);
    controller->execute(QStringLiteral("copyFrame"));
    EXPECT_EQ(toast(), QStringLiteral("Copied frame 4"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    const QImage copied = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), QSize(6, 4));
    // Hue 3 * 36 = 108 belongs to index 3 alone.
    EXPECT_EQ(QColor(copied.pixel(2, 2)).hue(), QColor::fromHsv(3 * 36, 255, 255).hue());
}

TEST_F(PlaybackTest, ExtractFrameAddsAStillImageInOneUndoStep)
{
    controller->execute(QStringLiteral("extractFrame"));
    EXPECT_EQ(toast(), QStringLiteral("Extracted frame 1"));
    auto& scene = *controller->scene();
    ASSERT_EQ(scene.items.size(), size_t(2));
    const auto& frame = scene.items.back();
    EXPECT_EQ(frame->name(), QStringLiteral("Frame 1"));
    // The still is placed 24 units from the source's centre on both axes: 10 + 24 = 34 and 20 + 24
    // = 44.
    EXPECT_EQ(frame->center(), QPointF(34, 44));
    EXPECT_EQ(frame->size(), QSizeF(6, 4));
    EXPECT_EQ(frame->originalUTI(), QStringLiteral("public.png"));
    EXPECT_FALSE(frame->supportsPlayback());
    EXPECT_EQ(scene.selection, ItemIDSet{frame->id()});
    EXPECT_TRUE(controller->document().isDirty());
    EXPECT_EQ(controller->document().undoDepth(), size_t(1));

    // The frame's own file is a PNG of that frame.
    const QImage stored = QImage::fromData(*frame->originalData(), "PNG");
    EXPECT_EQ(stored.size(), QSize(6, 4));

    controller->execute(QStringLiteral("undo"));
    EXPECT_EQ(scene.items.size(), size_t(1));

    // A named source gives its name to the frame.
    scene.items.front()->setName(QStringLiteral("walk"));
    // Extracting had moved the selection to the new still, so the source is selected again. It is
    // reached through the scene because undo may have put another object there than the one gif
    // holds.
    scene.selection = {scene.items.front()->id()};
    controller->scrubPlayback(4);
    controller->execute(QStringLiteral("extractFrame"));
    EXPECT_EQ(scene.items.back()->name(), QStringLiteral("walk 5"));
}

TEST_F(PlaybackTest, AutoplayStartsOnlyAnimatedItemsOnAnUnlockedBoard)
{
    auto still = BoardItem::make(ItemKind::image);
    controller->autoplayAnimated({still, gif});
    EXPECT_TRUE(engine().isPlaying(gif));
    EXPECT_FALSE(engine().isPlaying(still));
    // If gif kept playing, the locked check below could not tell whether autoplay had been
    // refused.
    engine().stopAll();

    controller->toggleBoardLock();
    controller->autoplayAnimated({gif});
    EXPECT_FALSE(engine().isPlaying(gif));
}

TEST_F(PlaybackTest, UndoAndRedoBringBackPlayingAnimations)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("anim.gif"));
    {
        // The inner scope closes the file, and so flushes it, before load reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gif->originalData().value_or(QByteArray()));
    }
    // Empties the scene outside the undo history, so the import is the only step and one undo
    // leaves the board empty.
    controller->scene()->items.clear();
    controller->load({QUrl::fromLocalFile(path)}, true);
    ASSERT_EQ(controller->scene()->items.size(), 1u);
    ASSERT_TRUE(engine().isPlaying(controller->scene()->items.front()));

    // Undo all, redo all: the import's animation plays again.
    controller->execute(QStringLiteral("undo"));
    ASSERT_TRUE(controller->scene()->items.empty());
    EXPECT_FALSE(engine().isRunning());
    controller->execute(QStringLiteral("redo"));
    ASSERT_EQ(controller->scene()->items.size(), 1u);
    EXPECT_TRUE(engine().isPlaying(controller->scene()->items.front()));

    // A deleted animation comes back playing; one paused before it went comes back paused.
    controller->scene()->selection = {controller->scene()->items.front()->id()};
    controller->execute(QStringLiteral("delete"));
    ASSERT_TRUE(controller->scene()->items.empty());
    controller->execute(QStringLiteral("undo"));
    ASSERT_EQ(controller->scene()->items.size(), 1u);
    EXPECT_TRUE(engine().isPlaying(controller->scene()->items.front()));

    controller->scene()->selection = {controller->scene()->items.front()->id()};
    // The item is playing, so this pauses it, and as it is the only one the engine stops
    // altogether. Delete and undo must carry that paused state along.
    controller->execute(QStringLiteral("togglePlayback"));
    ASSERT_FALSE(engine().isRunning());
    controller->execute(QStringLiteral("delete"));
    controller->execute(QStringLiteral("undo"));
    ASSERT_EQ(controller->scene()->items.size(), 1u);
    EXPECT_FALSE(engine().isRunning());
}
