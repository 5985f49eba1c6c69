/*
 * Tests the rules behind board commands: the wording of messages, the limits and steps of zoom,
 * opacity and playback speed, and the choice of what to arrange. Nearly all of the functions take
 * plain values or a list of items and return a result, so the tests are mostly tables of inputs
 * and expected outputs. The opacity test is the exception, feeding each result into the next step
 * to show that errors do not build up. Only the arrangement test needs a Scene, with items and a
 * selection of their ids.
 */
#include "board/BoardOperations.h"

#include "board/Scene.h"

#include <array>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

BoardItemPtr item(ItemKind kind)
{
    return BoardItem::make(kind);
}

} // namespace

// The word "image" is used only when everything deleted is an image. One note among them turns the
// whole count into "items", and a note on its own is an "item" as well.
TEST(BoardOperations, DeletionMessages)
{
    const auto image = ItemKind::image;
    const auto note = ItemKind::note;
    struct Case
    {
        std::vector<ItemKind> kinds;
        const char* expected;
    };
    const Case cases[] = {
        {{image}, "Deleted 1 image"},
        {{image, image, image}, "Deleted 3 images"},
        {{image, image, note}, "Deleted 3 items"},
        {{note}, "Deleted 1 item"},
    };
    for (const auto& c : cases) {
        std::vector<BoardItemPtr> items;
        for (auto kind : c.kinds)
            items.push_back(item(kind));
        EXPECT_EQ(BoardOperations::deletionMessage(items), QString::fromLatin1(c.expected));
    }
}

// The product is held between 0.1 and 8: 7 × 1.25 = 8.75 stops at 8, and 0.12 × 0.8 = 0.096 stops
// at 0.1. Zooming in at the upper limit leaves the value where it is.
TEST(BoardOperations, ContentZoomStaysWithinLimits)
{
    struct Case
    {
        double zoom;
        double factor;
        double expected;
    };
    const Case cases[] = {
        {1, 1.25, 1.25},
        {7, 1.25, 8},
        {8, 1.25, 8},
        {0.12, 0.8, 0.1},
        {1, 0.8, 0.8},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(BoardOperations::zoomedContent(c.zoom, c.factor), c.expected)
            << c.zoom << " × " << c.factor;
}

TEST(BoardOperations, OpacityStepsLandOnHundredthsAndComeBack)
{
    // Down from 1 in steps of 0.08 to the floor, then back up to exactly 1.
    const std::vector<int> down{92, 84, 76, 68, 60, 52, 44, 36, 28, 20, 20};
    double opacity = 1.0;
    for (int expected : down) {
        opacity = BoardOperations::steppedOpacity(opacity, -BoardOperations::opacityStep);
        // Exact equality works only if each step is rounded to a whole hundredth. Adding or
        // subtracting 0.08 repeatedly without rounding would drift, and the way back might not end
        // on exactly 1.
        EXPECT_EQ(opacity, expected / 100.0);
        EXPECT_EQ(BoardOperations::opacityMessage(opacity), QStringLiteral("Opacity %1%").arg(expected));
    }
    // Starts from the 0.20 reached above. The last value in both lists is repeated to show that a
    // further step at either end changes nothing.
    const std::vector<int> up{28, 36, 44, 52, 60, 68, 76, 84, 92, 100, 100};
    for (int expected : up) {
        opacity = BoardOperations::steppedOpacity(opacity, BoardOperations::opacityStep);
        EXPECT_EQ(opacity, expected / 100.0);
        EXPECT_EQ(BoardOperations::opacityMessage(opacity), QStringLiteral("Opacity %1%").arg(expected));
    }
    EXPECT_EQ(opacity, 1.0);
    // A value that binary arithmetic left just under a whole percent still reads as that percent.
    EXPECT_EQ(BoardOperations::opacityMessage(0.9999999999999998), QStringLiteral("Opacity 100%"));
    // Cutting off the fraction instead of rounding would show 56 here.
    EXPECT_EQ(BoardOperations::opacityMessage(0.5699999999999999), QStringLiteral("Opacity 57%"));
}

// True only when at least two images are selected and at least one image is not. Notes count on
// neither side, so one image plus a note is still a single image.
TEST(BoardOperations, OptimizeArrangesTheSelectionOnlyForSomeOfSeveralImages)
{
    struct Case
    {
        const char* name;
        int images;
        int selectedImages;
        bool selectedNote;
        bool expected;
    };
    const Case cases[] = {
        {"none selected", 4, 0, false, false},
        {"one selected", 4, 1, false, false},
        {"one image and a note", 4, 1, true, false},
        {"two of four", 4, 2, false, true},
        {"all selected", 4, 4, false, false},
        {"three of four and a note", 4, 3, true, true},
    };
    for (const auto& c : cases) {
        Scene scene;
        for (int i = 0; i < c.images; ++i) {
            scene.items.push_back(item(ItemKind::image));
            if (i < c.selectedImages)
                scene.selection.insert(scene.items.back()->id());
        }
        // Every scene holds a note, so in the "all selected" row an unselected item remains. The
        // answer must still be false, because all the images are selected.
        scene.items.push_back(item(ItemKind::note));
        if (c.selectedNote)
            scene.selection.insert(scene.items.back()->id());
        EXPECT_EQ(BoardOperations::optimizesSelection(scene), c.expected) << c.name;
    }
}

TEST(BoardOperations, FitZoom)
{
    struct Case
    {
        const char* name;
        QRectF content;
        // Empty when the content has no width or no height, since no zoom factor can be worked out
        // from a zero extent.
        std::optional<double> expected;
    };
    // The first row expects 2 rather than 816 / 400 = 2.04, so 16 of the canvas width stay free:
    // (816 - 16) / 400. The height would allow about 6, and the smaller factor wins so that both
    // sides fit.
    const QSizeF canvas(816, 616);
    const Case cases[] = {
        {"fills the smaller factor", QRectF(0, 0, 400, 100), 2},
        {"tiny note stops at 8", QRectF(3, 3, 2, 1), 8},
        {"huge board stops at 0.02", QRectF(0, 0, 1e9, 1), 0.02},
        {"no width", QRectF(0, 0, 0, 100), std::nullopt},
        {"no height", QRectF(0, 0, 100, 0), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardOperations::fitZoom(c.content, canvas), c.expected) << c.name;
}

// The speed is first matched to the nearest preset, then moved one place along the list, wrapping
// at both ends. So 0.1 backwards counts as 0.25, the first entry, and wraps round to 4.
TEST(BoardOperations, SpeedPresetsCycle)
{
    constexpr std::array<double, 5> presets{0.25, 0.5, 1, 2, 4};
    struct Case
    {
        double speed;
        bool backwards;
        double expected;
    };
    const Case cases[] = {
        {1, false, 2}, {2, false, 4}, {4, false, 0.25}, {0.25, true, 4}, {0.5, true, 0.25},
        {0.3, false, 0.5}, // not a preset: counts as the nearest, 0.25
        {3, false, 4}, // as far from 2 as from 4: the lower index, 2, wins
        {1.0005, false, 2}, // within 0.001 of a preset
        {0.1, true, 4}, // below every preset: counts as 0.25
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(BoardOperations::cycledSpeed(presets, c.speed, c.backwards), c.expected)
            << c.speed << (c.backwards ? " backwards" : " forwards");
}
