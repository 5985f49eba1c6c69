/*
 * Checks the playback bar and the frame strip it opens, from text and width rules up to a bar
 * driven by a controller. The animations are GIFs generated in memory, so no files are needed. The
 * strip reports a clicked cell through onScrub as an index counted from zero, while its tooltips
 * count from one. In the window tests the selection decides whether the bar shows, and clicks
 * change the item or the playback engine, which the buttons then reflect.
 */
#include "FocusFixtures.h"

#include "board/AnimatedImage.h"
#include "board/ImageCodec.h"
#include "canvas/HoverButton.h"
#include "focus/FrameStripView.h"
#include "focus/PlaybackBar.h"
#include "focus/ScrollView.h"
#include "platform/GifWriter.h"
#include "stores/AppSettings.h"

using namespace mosaro;

namespace {

// Gives null when the GIF could not be written, so callers check the result before using it.
AnimationRef animation(int frames, QSize size, double delay = 0.1)
{
    std::vector<QColor> colors;
    // The hue advances by 30 degrees per frame and repeats after 12, which keeps neighbouring
    // frames distinct.
    for (int i = 0; i < frames; ++i)
        colors.push_back(QColor::fromHsv(i * 30 % 360, 200, 220));
    const auto bytes = GifWriter::solidFrames(size, colors, delay);
    return bytes ? AnimatedImage::make(*bytes) : nullptr;
}

BoardItemPtr gifItem(int frames = 10)
{
    std::vector<QColor> colors;
    for (int i = 0; i < frames; ++i)
        colors.push_back(QColor::fromHsv(i * 30 % 360, 200, 220));
    // The same bytes supply the still picture, the animation and the original data, so all three
    // describe the same frames.
    const auto bytes = GifWriter::solidFrames(QSize(8, 8), colors, 0.1);
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(ImageCodec::decode(*bytes));
    item->setAnimation(AnimatedImage::make(*bytes));
    item->setOriginalData(*bytes);
    item->setSize(QSizeF(8, 8));
    return item;
}

} // namespace

TEST(PlaybackBar, SpeedTextDropsDecimalsOfWholeNumbers)
{
    // The choice is made on the rounded value: 0.9996 rounds to 1.00 and reads as x1, while 1.5
    // keeps two decimals.
    const std::pair<double, const char*> rows[] = {
        {1, "x1"},
        {0.25, "x0.25"},
        {0.5, "x0.50"},
        {4, "x4"},
        {1.5, "x1.50"},
        {0.9996, "x1"},
    };
    for (const auto& [speed, text] : rows)
        EXPECT_EQ(PlaybackBar::speedText(speed), text) << speed;
}

TEST(FrameStrip, ThumbnailWidthFollowsTheFrameShape)
{
    struct Row
    {
        QSize size;
        double width;
    };
    // The width is that of a thumbnail 38 high. A 300 x 200 frame gives 57; 25 x 100 would give
    // 9.5 and is raised to 22; 400 x 100 would give 152 and is held at 96. A height of zero has no
    // shape to follow and gets 44.
    const Row rows[] = {
        {{100, 100}, 38},
        {{25, 100}, 22},
        {{400, 100}, 96},
        {{300, 200}, 57},
        {{300, 0}, 44},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FrameStripView::thumbnailWidth(row.size), row.width)
            << row.size.width() << "x" << row.size.height();

    FrameStripView strip;
    EXPECT_EQ(strip.preferredWidth(), 1);
    strip.animation = animation(10, QSize(8, 8));
    ASSERT_TRUE(strip.animation);
    // Ten cells of 38 points with a gap of 6 after each, plus a margin of 6 in front: 10 x 44 + 6.
    EXPECT_EQ(strip.preferredWidth(), 446);
}

TEST(FrameStrip, ClicksScrubAndTooltipsNameFrameAndDelay)
{
    // This test switches a setting, so it works on a private store.
    SettingsStore::shared().usePrivateStore();
    FrameStripView strip;
    strip.animation = animation(5, QSize(8, 8), 0.1);
    strip.setFrame(QRectF(0, 0, strip.preferredWidth(), 64));
    std::vector<qint64> scrubbed;
    strip.onScrub = [&](qint64 frame) { scrubbed.push_back(frame); };

    ASSERT_EQ(strip.cellCount(), 5);
    const QRectF third = strip.cellRect(2);
    EXPECT_EQ(third, QRectF(6 + 2 * 44, 6, 38, 52));
    strip.mouseDown(PointerEvent::make(PointerEventType::leftMouseDown, strip, third.center()));
    // Three points left of the cell is inside the 6-point gap, which belongs to no frame, so this
    // click must not scrub.
    strip.mouseDown(PointerEvent::make(PointerEventType::leftMouseDown, strip, {third.left() - 3, 20}));
    EXPECT_EQ(scrubbed, std::vector<qint64>{2});

    ASSERT_TRUE(strip.toolTipAt(third.center()));
    EXPECT_EQ(strip.toolTipAt(third.center())->first, third);
    // The second value is the frame number counted from one, 3 for index 2, and is what
    // toolTipText() takes. Zero names no frame and gives empty text.
    EXPECT_EQ(strip.toolTipAt(third.center())->second, 3);
    EXPECT_FALSE(strip.toolTipAt({third.left() - 3, 20}));
    EXPECT_EQ(strip.toolTipText(3), "Frame 3\nDelay 0.10s");
    EXPECT_EQ(strip.toolTipText(0), "");

    strip.mouseMoved(PointerEvent::make(PointerEventType::mouseMoved, strip, third.center()));
    EXPECT_EQ(strip.hoverIndex(), 2);
    strip.mouseMoved(PointerEvent::make(PointerEventType::mouseMoved, strip, {third.right() + 3, 20}));
    EXPECT_FALSE(strip.hoverIndex());

    AppSettings::shared().setShowTooltips(false);
    // The strip is refreshed after the setting changes and before its tooltips are looked up
    // again.
    strip.refresh();
    EXPECT_FALSE(strip.toolTipAt(third.center()));
    // AppSettings is shared by the whole process, so the value is put back for the tests that
    // follow.
    AppSettings::shared().setShowTooltips(true);
}

TEST(FrameStrip, ARepaintMakesThumbnailsOnlyForDirtyCellsInView)
{
    // 300 frames behind a 420-point window onto the strip, scrolled to frame 100.
    ScrollView scroll(Qt::Horizontal);
    FrameStripView* strip = new FrameStripView();
    scroll.setDocumentView(strip);
    strip->animation = animation(300, QSize(8, 8));
    ASSERT_TRUE(strip->animation);
    scroll.setFrame(QRectF(0, 0, 420, 64));
    // The strip gets its full width before the scroll view is moved, since the offset of cell 100
    // lies far beyond the 420 points in view.
    strip->setFrameSize(QSizeF(strip->preferredWidth(), 64));
    scroll.setOffset(strip->cellRect(100).left() - 6);
    const QRectF visible = scroll.visibleRect();
    qsizetype inView = 0;
    for (qint64 i = 0; i < strip->cellCount(); ++i)
        inView += strip->cellRect(i).intersects(visible);
    // Guards the limits below: they would prove little if no cell, or nearly the whole strip, were
    // in view.
    ASSERT_GT(inView, 5);
    ASSERT_LT(inView, 15);

    QImage target(strip->size(), QImage::Format_ARGB32_Premultiplied);
    // Two points of margin stay within the 6-point gap, so the dirty area touches no neighbouring
    // cell.
    const QRect oneCell = strip->cellRect(103).adjusted(-2, -2, 2, 2).toAlignedRect();
    strip->render(&target, oneCell.topLeft(), QRegion(oneCell), QWidget::DrawChildren);
    EXPECT_GE(strip->animation->cachedThumbnailCount(), 1);
    EXPECT_LE(strip->animation->cachedThumbnailCount(), 3) << "a one-cell repaint";

    // Clearing the image first means that any opaque pixel later comes from the second repaint.
    // The thumbnail count carries over from the first, but cell 103 is in view and so is already
    // part of the expected number.
    target.fill(Qt::transparent);
    strip->render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GE(strip->animation->cachedThumbnailCount(), inView);
    EXPECT_LE(strip->animation->cachedThumbnailCount(), inView + 2)
        << "a whole repaint draws what is in view";
    // What is drawn is the frames in view: frame 101's slot is painted, frame 50's is not.
    const QPoint drawn = strip->cellRect(100).center().toPoint();
    const QPoint skipped = strip->cellRect(50).center().toPoint();
    EXPECT_GT(qAlpha(target.pixel(drawn)), 0);
    EXPECT_EQ(qAlpha(target.pixel(skipped)), 0);
}

TEST(FrameStrip, EveryFrameOfAVeryLongAnimationFitsTheWidgetAndCanBeClicked)
{
    // Wide frames (96-point thumbnails) in a number whose cells would be wider than any widget.
    const qint64 frames = qint64(FrameStripView::maxWidth / 102) + 1000;
    const auto bytes
        = GifWriter::solidFrames(QSize(4, 1), std::vector<QColor>(size_t(frames), Qt::red), 0.02);
    ASSERT_TRUE(bytes);
    FrameStripView strip;
    strip.animation = AnimatedImage::make(*bytes);
    ASSERT_TRUE(strip.animation);
    ASSERT_EQ(strip.cellCount(), frames);
    EXPECT_LE(strip.preferredWidth(), FrameStripView::maxWidth);
    strip.setFrameSize(QSizeF(strip.preferredWidth(), 64));
    const QRectF last = strip.cellRect(frames - 1);
    EXPECT_LE(last.right(), strip.width());
    EXPECT_GT(last.left(), strip.cellRect(frames - 2).right()) << "cells keep a gap";

    std::vector<qint64> scrubbed;
    strip.onScrub = [&](qint64 frame) { scrubbed.push_back(frame); };
    // Hitting exactly the last index and then the first shows that clicks are resolved with the
    // same narrowed spacing that cellRect() uses; a fixed 102 points per cell would pick the wrong
    // frame at the far end.
    strip.mouseDown(PointerEvent::make(PointerEventType::leftMouseDown, strip, last.center()));
    strip.mouseDown(PointerEvent::make(PointerEventType::leftMouseDown, strip, strip.cellRect(0).center()));
    EXPECT_EQ(scrubbed, (std::vector<qint64>{frames - 1, 0}));
}

// Puts one ten-frame animation on the board and selects it, so each test starts with the bar
// attached to that item.
class PlaybackBarWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        controller = std::make_unique<BoardController>();
        gif = gifItem();
        controller->scene()->items.push_back(gif);
        controller->scene()->selection = {gif->id()};
        // The selection was written straight into the scene, so the controller has to be told
        // before the bar can follow it.
        controller->selectionDidChange();
        bar = controller->playbackBar();
    }
    std::unique_ptr<BoardController> controller;
    BoardItemPtr gif;
    PlaybackBar* bar = nullptr;
};

TEST_F(PlaybackBarWindowTest, ShowsForAnAnimatedSelectionAndMirrorsPlayback)
{
    EXPECT_TRUE(controller->playbackBarIsVisible());
    EXPECT_EQ(bar->speedButton()->title(), "x1");
    EXPECT_EQ(bar->playButton()->image()->name(), "play.fill");
    EXPECT_EQ(bar->playButton()->toolTip(), "Play Playback");

    bar->playButton()->performClick();
    EXPECT_TRUE(controller->playbackEngine().isPlaying(gif));
    EXPECT_EQ(bar->playButton()->image()->name(), "pause.fill");
    EXPECT_EQ(bar->playButton()->toolTip(), "Pause Playback");

    bar->speedButton()->performClick();
    EXPECT_EQ(gif->playbackSpeed(), 2);
    EXPECT_EQ(bar->speedButton()->title(), "x2");
    EXPECT_EQ(controller->toastMessageForTesting(), ""); // the button cycles silently
    // The override stands in for a held Shift key, which makes the button step back from 2 to 1.
    // It is process-wide, so it is cleared right after the click.
    ModifierState::setForTesting(ModifierFlags(ModifierFlag::shift));
    bar->speedButton()->performClick();
    ModifierState::setForTesting(std::nullopt);
    EXPECT_EQ(gif->playbackSpeed(), 1);

    bar->nextButton()->performClick();
    EXPECT_FALSE(controller->playbackEngine().isPlaying(gif));
    const qint64 frame = gif->frameIndex();
    bar->previousButton()->performClick();
    // One frame back with wrap-around: adding 9 modulo 10 equals subtracting 1, and takes frame 0
    // to 9 without a negative value.
    EXPECT_EQ(gif->frameIndex(), (frame + 9) % 10);

    // A still image in the selection hides the bar.
    auto still = FocusFixtures::image(10, 10);
    controller->scene()->items.push_back(still);
    // The animated item stays selected, so this covers a mixed selection: one still image among
    // the selected items is enough to hide the bar.
    controller->scene()->selection.insert(still->id());
    controller->selectionDidChange();
    EXPECT_FALSE(controller->playbackBarIsVisible());
    EXPECT_FALSE(controller->document().isDirty());
}

TEST_F(PlaybackBarWindowTest, TheStripOpensBesideTheColumnWithinTheWindowsRoom)
{
    EXPECT_EQ(bar->preferredWidth(), PlaybackBar::barWidth);
    bar->timelineButton()->performClick();
    EXPECT_TRUE(bar->isShowingStrip());
    EXPECT_TRUE(bar->timelineButton()->state());
    EXPECT_EQ(bar->stripContentWidthForTesting(), 446);
    // The controller gave the strip room in a 900-point window, capped at 420.
    EXPECT_EQ(bar->preferredWidth(), 466);
    EXPECT_EQ(bar->frame().width(), 466);
    EXPECT_EQ(bar->frame().height(), PlaybackBar::expandedHeight);
    // 446 points of thumbnails do not fit 420: the strip takes the scroller's extra height.
    EXPECT_EQ(bar->stripHeightForTesting(), 80);

    bar->maxStripWidthInWindow = 200;
    EXPECT_EQ(bar->preferredWidth(), 246);

    // Scrubbing from the strip pauses and shows the frame.
    bar->strip()->onScrub(12);
    EXPECT_EQ(gif->frameIndex(), 2);
    EXPECT_EQ(bar->strip()->currentFrame, 2);

    bar->toggleStrip();
    EXPECT_EQ(bar->preferredWidth(), PlaybackBar::barWidth);
    // Closing the strip also takes its clip width to zero, so no part of it stays visible beside
    // the column.
    EXPECT_EQ(bar->stripClipWidthForTesting(), 0);
}

TEST(PlaybackBarLayout, StripSitsBesideTheFramesToggle)
{
    // Works without a controller; the items are handed to the bar directly.
    PlaybackBar bar(nullptr);
    BoardItemPtr gif = gifItem(3); // 3 x 44 + 6 = 138 points: fits beside the column
    bar.updateItems({gif});
    bar.toggleStrip();
    bar.setFrame(QRectF(0, 0, bar.preferredWidth(), PlaybackBar::barHeight));
    bar.layout();
    const auto info = bar.layoutForTesting();
    ASSERT_TRUE(info.strip);
    // The strip starts 6 points after the 40-point column. Its vertical centre, 13 + 32 = 45,
    // matches that of the toggle, 32 + 13 = 45, so the two line up.
    EXPECT_EQ(*info.strip, QRectF(46, 13, 138, 64));
    EXPECT_EQ(info.column, QRectF(0, 26, 40, 150));
    EXPECT_EQ(bar.timelineFrameForTesting(), QRectF(7, 32, 26, 26));

    // A primary item that cannot play closes the strip.
    bar.updateItems({FocusFixtures::image(10, 10)});
    EXPECT_FALSE(bar.isShowingStrip());
    // With no items at all the strip must also let go of its animation, not merely be closed.
    bar.updateItems({});
    EXPECT_FALSE(bar.strip()->animation);
}
