#include "board/BoardItem.h"
#include "board/PicturePlacement.h"
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "canvas/BoardView.h"
#include "canvas/HandleScaling.h"
#include "platform/ClickCounter.h"
#include "platform/Image.h"
#include "platform/ModifierState.h"
#include "platform/Pasteboard.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/ItemClipboard.h"
#include "stores/AppSettings.h"
#include "support/BoardFixtures.h"
#include "support/EventDriver.h"
#include "support/FrameHandleDrag.h"
#include "support/ImageFixtures.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace mosaro;
using mosaro::fixtures::HandleDrag;

namespace {

constexpr double degree = std::numbers::pi / 180;

BoardItemPtr savedAndOpened(const BoardItem& item)
{
    Scene scene;
    scene.items.push_back(item.copy());
    const Result<QByteArray> bytes = SceneDocumentCoding::encode(scene.document());
    EXPECT_TRUE(bytes);
    if (!bytes)
        return nullptr;
    const Result<SceneDocument> document = SceneDocumentCoding::decode(bytes.value());
    EXPECT_TRUE(document);
    if (!document)
        return nullptr;
    const Scene opened = Scene::load(*document);
    return opened.items.empty() ? nullptr : opened.items.front();
}

BoardItemPtr copiedAndPasted(const BoardItem& item)
{
    const auto board = Pasteboard::withContents(ItemClipboard::representations({item.copy()}));
    const auto pasted = ItemClipboard::read(*board, Scene().background);
    EXPECT_TRUE(pasted && pasted->size() == 1);
    return pasted && !pasted->empty() ? pasted->front() : nullptr;
}

// Exactly the same numbers: a board saved and opened again must not move a picture by a hair.
void expectSameOffset(const BoardItemPtr& item, QPointF offset, const char* path)
{
    ASSERT_TRUE(item) << path;
    EXPECT_EQ(item->contentOffset().x(), offset.x()) << path;
    EXPECT_EQ(item->contentOffset().y(), offset.y()) << path;
}

struct Start
{
    const char* name;
    double zoom;
    QPointF pan;
};
// A picture as imported, and one zoomed and panned with the hover bar first.
const Start starts[] = {{"as imported", 1, {0, 0}}, {"zoomed and panned", 1.6, {40, -25}}};

struct Crop
{
    const char* name;
    // Moves in the card's own axes; each is turned with the card before it is dragged.
    std::vector<HandleDrag> drags;
};
const Crop crops[] = {
    {"right edge inwards", {{"right", 3, {-70, 0}}}},
    {"top edge downwards", {{"top", 1, {0, 30}}}},
    {"bottom-left corner inwards", {{"bottom-left", 6, {40, -25}}}},
    {"top-left corner, proportions kept", {{"top-left", 0, {30, 12}, true}}},
    {"two drags in one run", {{"right", 3, {-60, 0}}, {"bottom", 5, {0, -35}}}},
};

// A 200 x 100 card whose picture starts as `start` says, turned and mirrored as given, then
// cropped with Resize Frame; false when a drag gave no change.
bool cropped(
    BoardItem& item, const Start& start, bool flip, double rotation, double cardRotation, const Crop& crop)
{
    item.setImage(Image::fromPixels(fixtures::solid(QSize(8, 4), Qt::red)));
    item.setCenter({30, -10});
    item.setSize({200, 100});
    item.setCardRotation(cardRotation);
    item.setRotation(rotation);
    item.setFlipX(flip);
    item.setContentZoom(start.zoom);
    item.setContentOffset(start.pan);
    item.clampContentOffset();
    for (HandleDrag drag : crop.drags) {
        drag.move = HandleScaling::rotated(drag.move, cardRotation);
        if (!fixtures::dragHandle(item, drag))
            return false;
    }
    return true;
}

} // namespace

// Frames cropped with Resize Frame under every turn and mirror of the picture and the card: the
// offset the drags made is read back unchanged from a saved board and from a copied item.
TEST(FramedPicture, CroppedFramesKeepTheirOffsetThroughSaveOpenCopyAndPaste)
{
    for (const Start& start : starts)
        for (bool flip : {false, true})
            for (double rotation : {0.0, 45 * degree, 90 * degree, -135 * degree, 30 * degree})
                for (double cardRotation : {0.0, 30 * degree, 90 * degree})
                    for (const Crop& crop : crops) {
                        SCOPED_TRACE(testing::Message()
                            << crop.name << ", " << start.name << ", flip " << flip << ", picture turned "
                            << rotation / degree << ", card turned " << cardRotation / degree);
                        BoardItem item(ItemKind::image);
                        ASSERT_TRUE(cropped(item, start, flip, rotation, cardRotation, crop));
                        const QPointF offset = item.contentOffset();
                        expectSameOffset(savedAndOpened(item), offset, "saved and opened");
                        expectSameOffset(copiedAndPasted(item), offset, "copied and pasted");
                    }
}

// Turning or flipping a cropped picture moves it about the card's centre and limits nothing: a
// picture cropped upright and turned afterwards has its offset along its own axes (as every picture
// had before turned ones were limited by their turn), a flipped one where the flip put it. Both are
// read back unchanged.
TEST(FramedPicture, ACroppedPictureTurnedOrFlippedAfterwardsKeepsItsOffset)
{
    struct Edit
    {
        const char* name;
        double croppedAt;
        std::function<void(BoardItem&)> after;
    };
    const auto turnTo = [](double turn) { return [turn](BoardItem& item) { item.setRotation(turn); }; };
    const auto flip = [](BoardItem& item) {
        item.setFlipX(!item.flipX());
        item.syncFocusFromBoard();
    };
    const Edit edits[] = {
        {"cropped upright, then turned by 45 degrees", 0, turnTo(45 * degree)},
        {"cropped upright, then turned by 90 degrees", 0, turnTo(90 * degree)},
        {"cropped upright, then turned back by 30 degrees", 0, turnTo(-30 * degree)},
        {"cropped turned by 45 degrees, then flipped", 45 * degree, flip},
        {"cropped turned by 90 degrees, then flipped", 90 * degree, flip},
        {"cropped turned by -135 degrees, then flipped", -135 * degree, flip},
    };
    for (const Edit& edit : edits)
        for (const Start& start : starts)
            for (bool flipped : {false, true})
                for (double cardRotation : {0.0, 30 * degree})
                    for (const Crop& crop : crops) {
                        SCOPED_TRACE(testing::Message()
                            << edit.name << ", " << crop.name << ", " << start.name << ", flip " << flipped
                            << ", card turned " << cardRotation / degree);
                        BoardItem item(ItemKind::image);
                        ASSERT_TRUE(cropped(item, start, flipped, edit.croppedAt, cardRotation, crop));
                        edit.after(item);
                        const QPointF offset = item.contentOffset();
                        expectSameOffset(savedAndOpened(item), offset, "saved and opened");
                        expectSameOffset(copiedAndPasted(item), offset, "copied and pasted");
                    }
}

// What no edit of the program makes, a picture pushed past its card, is still brought back.
TEST(FramedPicture, OffsetsPastThePictureAreStillLimitedWhenOpenedOrPasted)
{
    struct Case
    {
        const char* name;
        double rotation;
        bool flip;
        QPointF offset;
        QPointF limited;
    } cases[] = {
        {"unturned", 0, false, {500, -500}, {50, -25}},
        {"turned by 45 degrees", 45 * degree, false, {1000, -1000}, {50, -25}},
        // The picture's width runs down the card, 150 points across a card 100 high.
        {"quarter turned, along its width", 90 * degree, false, {500, 0}, {100, 0}},
        {"quarter turned and mirrored", 90 * degree, true, {-500, 0}, {-100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardItem item(ItemKind::image);
        item.setSize({200, 100});
        item.setContentZoom(1.5);
        item.setRotation(c.rotation);
        item.setFlipX(c.flip);
        item.setContentOffset(c.offset);
        for (const BoardItemPtr& read : {savedAndOpened(item), copiedAndPasted(item)}) {
            ASSERT_TRUE(read);
            EXPECT_NEAR(read->contentOffset().x(), c.limited.x(), 1e-9);
            EXPECT_NEAR(read->contentOffset().y(), c.limited.y(), 1e-9);
        }
    }
}

// As a person does it: Images > Rotate, Resize Frame with the right handle dragged in, Return;
// then the board is saved and opened in another window, and the picture copied and pasted there.
TEST(FramedPicture, ATurnedPictureCroppedByHandKeepsItsPlaceInAnotherWindow)
{
    SettingsStore::shared().usePrivateStore();
    AppSettings::shared().setKeepAspectRatio(false);
    ModifierState::setForTesting(ModifierFlags{});
    ClickCounter::shared().reset();
    BoardController controller;
    controller.setPasteboardForTesting(Pasteboard::withContents({}));
    BoardView* view = controller.boardView();
    Scene& scene = *controller.scene();
    scene.camera = Camera{{0, 0}, 1};
    const BoardItemPtr image = fixtures::addItem(scene, ItemKind::image, {200, 100}, {0, 0});
    image->setImage(Image::fromPixels(fixtures::solid(QSize(8, 4), Qt::red)));
    fixtures::selectItems(scene, {image});
    controller.selectionDidChange();
    fixtures::EventDriver events(view);

    controller.execute(QStringLiteral("imageRotateRight45"));
    controller.execute(QStringLiteral("resizeFrame"));
    ASSERT_TRUE(view->frameResizeActive());
    events.dragFromTo(view->viewPoint({100, 0}), view->viewPoint({0, 0}));
    events.keyPress(Qt::Key_Return, QStringLiteral("\r"));
    events.keyRelease(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_FALSE(view->frameResizeActive());
    const BoardItemPtr framed = scene.item(image->id());
    ASSERT_TRUE(framed);
    const double r = 50 / std::sqrt(2.0);
    ASSERT_NEAR(framed->contentOffset().x(), r, 1e-9);
    ASSERT_NEAR(framed->contentOffset().y(), -r, 1e-9);
    const auto corners = PicturePlacement::boardCorners(*framed);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("framed.mosaro"));
    ASSERT_FALSE(SceneDocumentCoding::writeFile(scene.document(), path));
    BoardController opened;
    ASSERT_TRUE(opened.openSceneDocument(QUrl::fromLocalFile(path)));
    ASSERT_EQ(opened.scene()->items.size(), 1u);
    const auto openedCorners = PicturePlacement::boardCorners(*opened.scene()->items.front());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(openedCorners[i].x(), corners[i].x(), 1e-9) << "corner " << i;
        EXPECT_NEAR(openedCorners[i].y(), corners[i].y(), 1e-9) << "corner " << i;
    }

    const auto board = Pasteboard::withContents({});
    controller.setPasteboardForTesting(board);
    opened.setPasteboardForTesting(board);
    controller.copySelection();
    opened.paste();
    ASSERT_EQ(opened.scene()->items.size(), 2u);
    expectSameOffset(opened.scene()->items.back(), framed->contentOffset(), "pasted");
    ModifierState::setForTesting(std::nullopt);
}
