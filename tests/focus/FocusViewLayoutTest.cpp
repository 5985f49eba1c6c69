/*
 * Builds focus views without a window or controller and checks where their parts lie, which of
 * them are visible and what they paint. Setting the frame is enough to lay out a new view, while a
 * later change of click-through reaches the grid frames at the next layout pass. The last two
 * tests render into an image and judge it by its pixels, because the messages they look for are
 * painted and not held in a label. The undecodable picture also goes through the shared decoding
 * queue, so that test has to drain the queue and then process events before it looks again.
 */
#include "FocusFixtures.h"

#include "board/ImageCodec.h"
#include "canvas/HoverButton.h"
#include "focus/DragButton.h"
#include "platform/DecodingQueue.h"
#include "platform/Label.h"
#include "support/DamagedImages.h"

#include <QCoreApplication>
#include <QImage>

using namespace mosaro;

namespace {

// The scene is empty, which suits checks of geometry and visibility; a test that needs a picture
// builds its own scene and view.
std::unique_ptr<FocusView> laidOutView(QSizeF size = {800, 600})
{
    auto view = std::make_unique<FocusView>(std::make_shared<Scene>());
    view->setFrame(QRectF(QPointF(0, 0), size));
    return view;
}

} // namespace

TEST(FocusViewLayout, PlacesBarsButtonsAndLabelsIn800By600)
{
    auto view = laidOutView();
    struct Row
    {
        const char* name;
        QRectF actual;
        QRectF expected;
    };
    // The expected frames follow from centring on x = 400. The bottom buttons are 26 wide at steps
    // of 28, spanning 359 to 441. The top bar spans 340 to 460, and its four buttons sit 5 points
    // inside it, from 345 to 455. The badge lies 2 points in from the top and right edges of the
    // flip button. The grid header and scroll area share the height: 46 + 554 = 600.
    const Row rows[] = {
        {"previous", view->previousButton()->frame(), {359, 539, 26, 26}},
        {"grid", view->gridButton()->frame(), {387, 539, 26, 26}},
        {"next", view->nextButton()->frame(), {415, 539, 26, 26}},
        {"top bar", view->topBarFrameForTesting(), {340, 12, 120, 36}},
        {"zoom", view->zoomButton()->frame(), {345, 17, 26, 26}},
        {"rotate", view->rotateButton()->frame(), {373, 17, 26, 26}},
        {"flip", view->flipButton()->frame(), {401, 17, 26, 26}},
        {"reset", view->resetImageButton()->frame(), {429, 17, 26, 26}},
        {"flip badge", view->flipBadge()->frame(), {421, 19, 4, 4}},
        {"zoom label", view->zoomStatusLabel()->frame(), {14, 578, 100, 16}},
        {"index label", view->indexLabelFrameForTesting(), {680, 576, 108, 18}},
        {"grid header", view->gridHeaderFrameForTesting(), {0, 0, 800, 46}},
        {"grid scroll", view->gridScrollFrameForTesting(), {0, 46, 800, 554}},
        {"separator", view->gridToolbarSeparatorFrameForTesting(), {61, 7, 1, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.expected);
    }
    EXPECT_EQ(view->indexLabel()->alignment(), Qt::AlignRight);
    EXPECT_EQ(view->indexLabelFontSizeForTesting(), 11);
    // The grid toolbar is right-aligned in the header lane, never left of x = 12.
    EXPECT_EQ(view->gridMenuFrameForTesting().width(), 151);
    EXPECT_EQ(view->gridMenuFrameForTesting().y(), 12);
    EXPECT_LE(view->gridMenuFrameForTesting().right(), 800 - 10);
    // A toolbar 151 wide cannot fit into 100 points, so right alignment would push it past the
    // left edge. Its left side stops at 12 and it runs out on the right instead.
    auto narrow = laidOutView({100, 300});
    EXPECT_EQ(narrow->gridMenuFrameForTesting().x(), 12);
}

TEST(FocusViewLayout, GridToolsAreBuiltWithTheirTooltips)
{
    auto view = laidOutView();
    EXPECT_EQ(view->gridToolbarButtonCountForTesting(), 5);
    // The five buttons have empty titles, so the tooltips are what tells them apart in text.
    EXPECT_EQ(view->gridToolbarTitlesForTesting(), QStringList(5, QString()));
    EXPECT_EQ(view->gridToolbarTooltipsForTesting(),
        (QStringList{"Smaller tiles", "Larger tiles", "Select multiple", "Select all", "Delete selected"}));
}

TEST(FocusViewLayout, BarsFollowThePointerClickThroughAndTheFrameStrip)
{
    struct Row
    {
        const char* name;
        bool pointerInside;
        bool clickThrough;
        bool strip;
        bool bars;
        bool labels;
    };
    // The bars need the pointer inside and neither click-through nor an open strip. The labels
    // ignore the pointer and the strip and give way to click-through alone.
    const Row rows[] = {
        {"pointer inside", true, false, false, true, true},
        {"pointer outside", false, false, false, false, true},
        {"click-through", true, true, false, false, false},
        {"frame strip open", true, false, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh view for each row keeps the flags of one case from leaking into the next.
        auto view = laidOutView();
        view->setBottomBarVisible(row.pointerInside);
        view->setClickThrough(row.clickThrough);
        view->setFilmstripShowing(row.strip);
        EXPECT_EQ(view->bottomBarIsVisibleForTesting(), row.bars);
        EXPECT_EQ(view->topBarIsVisibleForTesting(), row.bars);
        EXPECT_EQ(!view->previousButton()->isHidden(), row.bars);
        EXPECT_EQ(!view->zoomButton()->isHidden(), row.bars);
        EXPECT_EQ(view->indexLabelIsVisibleForTesting(), row.labels);
        EXPECT_EQ(view->zoomStatusLabelIsVisibleForTesting(), row.labels);
        EXPECT_FALSE(view->gridHeaderIsVisibleForTesting());
        EXPECT_FALSE(view->gridMenuIsVisibleForTesting());
        EXPECT_FALSE(view->flipBadgeIsVisibleForTesting());
    }

    // Click-through takes the grid header's height away at the next layout pass.
    auto view = laidOutView();
    view->setClickThrough(true);
    // The flag by itself leaves the old frame standing; the 46 points are given up, and the scroll
    // area grows from 554 to 600, when layout() runs.
    EXPECT_EQ(view->gridHeaderFrameForTesting().height(), 46);
    view->layout();
    EXPECT_EQ(view->gridHeaderFrameForTesting().height(), 0);
    EXPECT_EQ(view->gridScrollFrameForTesting(), QRectF(0, 0, 800, 600));
}

TEST(FocusViewLayout, WithoutImagesEverythingReadsEmptyAndIsDimmed)
{
    auto view = laidOutView();
    view->reload(std::nullopt);
    EXPECT_FALSE(view->currentID());
    EXPECT_EQ(view->indexLabelTextForTesting(), "0 / 0");
    EXPECT_EQ(view->zoomStatusLabelTextForTesting(), "0%");
    EXPECT_FALSE(view->flipButton()->state());
    EXPECT_FALSE(view->flipBadgeIsVisibleForTesting());
    // The element type is spelled out as the common base, since a braced list cannot deduce one
    // type from different button pointers.
    for (const View* button :
        std::initializer_list<const View*>{view->previousButton(), view->nextButton(), view->gridButton(),
            view->flipButton(), view->rotateButton(), view->zoomButton(), view->resetImageButton()}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_DOUBLE_EQ(button->alphaValue(), FocusView::dimmedAlpha);
    }

    // "No images" is written in the middle of the dark view.
    QImage shot(view->size(), QImage::Format_ARGB32_Premultiplied);
    // The text is looked for in a 120 by 30 area around the centre. The brightest pixel is taken,
    // since most of that area is background, and the point at (100, 100) shows how dark the view
    // is without text.
    view->render(&shot);
    int bright = 0;
    for (int x = 340; x < 460; ++x)
        for (int y = 285; y < 315; ++y)
            bright = std::max(bright, qGray(shot.pixel(x, y)));
    EXPECT_GT(bright, 50);
    EXPECT_LT(qGray(shot.pixel(100, 100)), 30);
}

TEST(FocusViewLayout, APictureThatCannotBeDecodedShowsTheCardThatSaysSo)
{
    auto scene = std::make_shared<Scene>();
    FocusView view(scene);
    view.setFrame(QRectF(0, 0, 800, 600));
    // The header reads; the data is noise.
    const QByteArray bytes = damaged::pngWithNoiseData({400, 300});
    auto item = BoardItem::make(ItemKind::image);
    item->setImage(ImageCodec::decode(bytes));
    item->setOriginalData(bytes);
    item->setSize({400, 300});
    scene->items.push_back(item);
    view.reload(item->id());
    ASSERT_EQ(view.currentID(), item->id());

    // Counts orange-looking pixels in the central 400 by 300 area, the size of the item. Red must
    // exceed 100 and stand 60 above blue, with green 20 above blue: (200, 120, 40) counts, while a
    // grey with equal channels or a pure red does not.
    auto orangeInTheMiddle = [&] {
        QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&shot);
        int count = 0;
        for (int y = 150; y < 450; ++y)
            for (int x = 200; x < 600; ++x) {
                const QColor c = shot.pixelColor(x, y);
                count += c.red() > 100 && c.red() > c.blue() + 60 && c.green() > c.blue() + 20;
            }
        return count;
    };
    // Waiting for its first decode, nothing says it is broken.
    EXPECT_EQ(orangeInTheMiddle(), 0);
    // Both calls are needed, in this order: the first waits for the work on the queue, the second
    // delivers its results to this thread. Checking sooner would still see the waiting state.
    DecodingQueue::shared().waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_TRUE(item->pictureUndecodable());
    EXPECT_GT(orangeInTheMiddle(), 100);
    // This comes after the second render on purpose: drawing a picture known to be undecodable
    // must not ask for another decode.
    EXPECT_FALSE(item->pendingDecode());
}
