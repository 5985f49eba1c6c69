/*
 * Checks how a board turns into a stored document and back. One route builds a live board,
 * converts it to a document, writes it to a temporary file, reads it and compares the loaded items
 * with the ones still in memory. The other skips the file: a small record with one or a few values
 * altered goes straight to Scene::load, and the item that comes out shows what the reader clamps,
 * defaults or drops. The two directions differ on purpose in places: a drawing is written like any
 * kind but skipped on load, and loaded items get fresh ids, so links to stored ids go through the
 * map that load fills.
 */
#include "board/AnimatedImage.h"
#include "board/Renderer.h"
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "platform/GifWriter.h"
#include "platform/Image.h"
#include "support/ImageFixtures.h"

#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// JPEG is lossy, so tests using these bytes compare the encoded data and the 40 x 30 size, not
// pixel colours.
QByteArray jpegBytes()
{
    QImage image = fixtures::solid(QSize(40, 30), QColor(200, 60, 20));
    return fixtures::encode(image, "jpeg", 90);
}

QByteArray gifBytes(int frames)
{
    std::vector<QColor> colors;
    // Hues step by 30 degrees, so up to 12 frames differ in colour; a thirteenth would wrap to hue
    // 0 and repeat the first.
    for (int i = 0; i < frames; ++i)
        colors.push_back(QColor::fromHsv(i * 30 % 360, 200, 200));
    // The result is dereferenced unchecked, so callers must ask for a frame count the writer
    // accepts; the tests here use 12.
    return *GifWriter::solidFrames(QSize(16, 12), colors, 0.05);
}

// Every stored field of two items, ids aside.
void expectSameFields(const BoardItem& a, const BoardItem& b)
{
    // These are EXPECT checks, so one run reports all the fields that differ instead of stopping
    // at the first.
    EXPECT_EQ(a.kind(), b.kind());
    EXPECT_EQ(a.center(), b.center());
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a.rotation(), b.rotation());
    EXPECT_EQ(a.cardRotation(), b.cardRotation());
    EXPECT_EQ(a.opacity(), b.opacity());
    EXPECT_EQ(a.grayscale(), b.grayscale());
    EXPECT_EQ(a.bilinear(), b.bilinear());
    EXPECT_EQ(a.flipX(), b.flipX());
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.crop(), b.crop());
    EXPECT_EQ(a.contentZoom(), b.contentZoom());
    EXPECT_EQ(a.contentScale(), b.contentScale());
    EXPECT_EQ(a.contentOffset(), b.contentOffset());
    EXPECT_EQ(a.focusZoom(), b.focusZoom());
    EXPECT_EQ(a.focusRotation(), b.focusRotation());
    EXPECT_EQ(a.focusPan(), b.focusPan());
    EXPECT_EQ(a.focusFlipX(), b.focusFlipX());
    EXPECT_EQ(a.focusFlipAxis(), b.focusFlipAxis());
    EXPECT_EQ(a.focusInitialized(), b.focusInitialized());
    EXPECT_EQ(a.sourcePath(), b.sourcePath());
    EXPECT_EQ(a.originalUTI(), b.originalUTI());
    // Picture content is compared through its file bytes; the image checks further down look at
    // presence and size alone, which needs no pixel comparison.
    EXPECT_EQ(a.originalData(), b.originalData());
    EXPECT_EQ(a.text(), b.text());
    EXPECT_EQ(a.fontSize(), b.fontSize());
    EXPECT_EQ(a.noteAlignment(), b.noteAlignment());
    EXPECT_EQ(a.strokes(), b.strokes());
    EXPECT_EQ(a.strokeColor(), b.strokeColor());
    EXPECT_EQ(a.strokeWidth(), b.strokeWidth());
    EXPECT_EQ(a.frameIndex(), b.frameIndex());
    EXPECT_EQ(a.playbackSpeed(), b.playbackSpeed());
    // Presence is compared first, so a picture on one side alone fails here, and the guard below
    // then keeps the null side from being dereferenced.
    EXPECT_EQ(bool(a.image()), bool(b.image()));
    if (a.image() && b.image()) {
        EXPECT_EQ(a.image()->size(), b.image()->size());
    }
    EXPECT_EQ(bool(a.animation()), bool(b.animation()));
    if (a.animation() && b.animation()) {
        EXPECT_EQ(a.animation()->frameCount(), b.animation()->frameCount());
    }
}

// A board with one item for each storage case: a still picture with file bytes, a picture with
// pixels only, an animation and a note. The named pointers refer to the same items as the scene's
// list, so a test can reach an item by name or by position.
struct FixtureBoard
{
    Scene scene;
    BoardItemPtr jpeg, pasted, gif, note;

    FixtureBoard()
    {
        // Camera and flip values differ from the defaults, so a key lost on the way shows up as a
        // mismatch instead of matching a default by luck.
        scene.camera.center = QPointF(-120.5, 33.25);
        scene.camera.zoom = 0.75;
        scene.background = RGBA(0.2, 0.3, 0.4, 1);
        scene.boardFlipped = true;
        scene.flipCenterX = 17.5;

        const QByteArray jpegData = jpegBytes();
        jpeg = BoardItem::make(ItemKind::image);
        // The size passed here has to agree with the 40 x 30 picture made by jpegBytes, because
        // the reloaded image's size is compared with it.
        jpeg->setImage(Image::fromData(jpegData, QSize(40, 30)));
        jpeg->setOriginalData(jpegData);
        jpeg->setOriginalUTI(QStringLiteral("public.jpeg"));
        jpeg->setSourcePath(QStringLiteral("/home/me/refs/stone wall.jpg"));
        jpeg->setName(QStringLiteral("stone wall.jpg"));
        // The values set on this item must lie within the ranges the reader enforces, or a correct
        // load would change them and the comparison would fail. For example, opacity 0.8 is within
        // 0 to 1, and content zoom 2 is under the ceiling of 8.
        jpeg->setCenter(QPointF(10.125, -20));
        jpeg->setSize(QSizeF(400, 300));
        jpeg->setRotation(0.3);
        jpeg->setCardRotation(-0.25);
        jpeg->setOpacity(0.8);
        jpeg->setGrayscale(true);
        jpeg->setBilinear(true);
        jpeg->setFlipX(true);
        // Stays inside the unit square, 0.1 + 0.5 = 0.6 across and 0.2 + 0.6 = 0.8 down, so the
        // reader has nothing to pull in.
        jpeg->setCrop(QRectF(0.1, 0.2, 0.5, 0.6));
        jpeg->setContentZoom(2);
        jpeg->setContentScale(QSizeF(1.5, 0.75));
        jpeg->setContentOffset(QPointF(12, -8));
        jpeg->setFocusZoom(3);
        jpeg->setFocusRotation(1.5);
        jpeg->setFocusPan(QPointF(5, 6));
        // The flip must be on for the axis set next to be stored: the writer leaves the axis out
        // when this is false.
        jpeg->setFocusFlipX(true);
        jpeg->setFocusFlipAxis(-0.25);
        jpeg->setFocusInitialized(true);
        // Stroke fields are set on a picture, not on a drawing, because drawings are skipped on
        // load and could not show that strokes survive.
        jpeg->setStrokeColor(RGBA(0, 1, 0, 0.5));
        jpeg->setStrokeWidth(7);
        jpeg->setStrokes({{QPointF(0, 0), QPointF(3, 4)}});

        pasted = BoardItem::make(ItemKind::image);
        // Made from pixels with no original data or type, which forces the writer to produce file
        // bytes itself.
        pasted->setImage(Image::fromPixels(fixtures::solid(QSize(8, 6), QColor(10, 20, 30))));
        pasted->setName(QStringLiteral("Pasted image"));
        pasted->setSize(QSizeF(8, 6));

        const QByteArray gifData = gifBytes(12);
        gif = BoardItem::make(ItemKind::image);
        gif->setImage(Image::fromData(gifData, QSize(16, 12)));
        gif->setOriginalData(gifData);
        gif->setOriginalUTI(QStringLiteral("com.compuserve.gif"));
        gif->setAnimation(AnimatedImage::make(gifData));
        // Frame 3 of 12 and speed 2 are within what the reader accepts, so neither is wrapped or
        // clamped on load.
        gif->setFrameIndex(3);
        gif->setPlaybackSpeed(2);
        gif->setName(QStringLiteral("loop.gif"));

        note = BoardItem::make(ItemKind::note);
        note->setText(QStringLiteral("Turned note\nsecond line / slash"));
        note->setFontSize(32);
        note->setNoteAlignment(2);
        note->setCardRotation(0.5);
        note->setRotation(0.1);
        // Must be large enough for font size 32, since the reader grows a note that is below the
        // minimum for its font size.
        note->setSize(QSizeF(300, 90));
        note->setCenter(QPointF(500, 500));

        // The order matters: the writer test picks items out of the document by index, 0 for the
        // JPEG through 3 for the note.
        scene.items = {jpeg, pasted, gif, note};
        // A non-empty selection gives the later check for an empty one its meaning: selection is
        // not carried through a save and load.
        scene.selection = {jpeg->id()};
    }
};

} // namespace

// A board written to a file and opened again keeps every field of every item, in order, with new
// ids, and the map from stored to new ids resolves each one.
TEST(SceneDocumentConversion, FixtureBoardRoundTripsThroughAFile)
{
    FixtureBoard board;
    QTemporaryDir dir;
    const QString path = dir.filePath("board.mosaro");
    // The returned value is true-like when writing failed, hence the inverted check; there is no
    // point in reading the file after that.
    ASSERT_FALSE(SceneDocumentCoding::writeFile(board.scene.document(), path));
    const auto read = SceneDocumentCoding::readFile(path);
    // Stops the test before the result is dereferenced below, and prints the reader's detail text
    // on failure.
    ASSERT_TRUE(read.ok()) << read.error().detail.toStdString();

    QHash<ItemID, ItemID> newIDs;
    const Scene loaded = Scene::load(*read, &newIDs);
    EXPECT_EQ(loaded.camera, board.scene.camera);
    EXPECT_EQ(loaded.background, board.scene.background);
    EXPECT_TRUE(loaded.boardFlipped);
    EXPECT_EQ(loaded.flipCenterX, 17.5);
    EXPECT_TRUE(loaded.selection.isEmpty());
    // Has to be an ASSERT, as the loop and the checks after it index four items.
    ASSERT_EQ(loaded.items.size(), 4u);

    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const BoardItem& before = *board.scene.items[i];
        const BoardItem& after = *loaded.items[i];
        EXPECT_NE(after.id(), before.id());
        EXPECT_EQ(newIDs.value(before.id()), after.id());
        // This item cannot go through expectSameFields, because its data and type were absent
        // before the save and are present after it.
        if (&before == board.pasted.get()) {
            // A picture without file bytes comes back as a PNG of itself.
            EXPECT_EQ(after.originalUTI(), "public.png");
            ASSERT_TRUE(after.originalData());
            // PNG is lossless, so the colour must match exactly; any pixel would do because the
            // picture is one solid colour.
            EXPECT_EQ(Image::fromData(*after.originalData(), QSize(8, 6))->pixels().pixelColor(2, 2),
                QColor(10, 20, 30));
            EXPECT_EQ(after.image()->size(), QSize(8, 6));
            continue;
        }
        expectSameFields(before, after);
    }
    // One entry per item, so no stored id was left out and no extra one was added.
    EXPECT_EQ(newIDs.size(), 4);

    // Loading decoded no pixels: the pictures are handles on their bytes.
    EXPECT_FALSE(loaded.items[0]->image()->holdsPixels());
    // Checked for the animation too: reading its frame count or setting its frame must not cause
    // the still image to be decoded.
    EXPECT_FALSE(loaded.items[2]->image()->holdsPixels());
    EXPECT_EQ(loaded.items[2]->animation()->frameCount(), 12);
}

TEST(SceneDocumentConversion, WriterWritesOptionalKeysOnlyWhenTheyApply)
{
    FixtureBoard board;
    const SceneDocument d = board.scene.document();
    EXPECT_EQ(d.format, "mosaro");
    // Optional keys are tested for presence here, so a false result means that the key is absent
    // from the document, not that it holds zero or false.
    EXPECT_FALSE(d.viewMode);
    EXPECT_FALSE(d.focusCurrentID);
    EXPECT_EQ(d.boardFlipped, true);
    EXPECT_EQ(d.camera, (CameraDTO{-120.5, 33.25, 0.75}));

    const ItemDTO& jpeg = d.items[0];
    EXPECT_EQ(jpeg.imageData, board.jpeg->originalData()); // the file's own bytes, never re-encoded
    EXPECT_EQ(jpeg.imageUTI, "public.jpeg");
    // The item itself has an alignment, but the key is written for notes alone; likewise the
    // playback frame below is left out for a still picture.
    EXPECT_FALSE(jpeg.noteAlignment);
    EXPECT_FALSE(jpeg.text);
    EXPECT_FALSE(jpeg.playbackFrame);
    // Present because this item has the Focus flip turned on; the pasted picture below has it off
    // and gets no axis.
    EXPECT_EQ(jpeg.focusFlipAxis, -0.25);
    EXPECT_EQ(jpeg.id, board.jpeg->id());

    const ItemDTO& pasted = d.items[1];
    EXPECT_EQ(pasted.imageUTI, "public.png");
    ASSERT_TRUE(pasted.imageData);
    // The escape ends at P, which is no hex digit, so the literal is the byte 0x89 followed by the
    // three letters PNG.
    EXPECT_TRUE(pasted.imageData->startsWith("\x89PNG"));
    EXPECT_FALSE(pasted.strokes);
    EXPECT_FALSE(pasted.focusFlipAxis);

    const ItemDTO& gif = d.items[2];
    EXPECT_EQ(gif.playbackFrame, 3);
    EXPECT_EQ(gif.playbackSpeed, 2);

    const ItemDTO& note = d.items[3];
    EXPECT_EQ(note.noteAlignment, 2);
    EXPECT_EQ(note.cardRotation, 0.5);
    EXPECT_FALSE(note.imageData);

    // Focus axis without the Focus flip, a note without text, a flipped crop, no picture at all,
    // and a drawing, which is written like any other kind.
    auto item = BoardItem::make(ItemKind::note);
    item->setFocusFlipAxis(0.5);
    // Negative extents describe the same rectangle from its opposite corner. The writer stores it
    // normalized: x = 0.75 - 0.5 = 0.25, y = 0.5 - 0.25 = 0.25, with width 0.5 and height 0.25.
    // These are exact in binary, so plain equality works.
    item->setCrop(QRectF(0.75, 0.5, -0.5, -0.25));
    item->setOriginalUTI(QStringLiteral("public.heic"));
    auto drawing = BoardItem::make(ItemKind::drawing);
    Scene scene;
    scene.items = {item, drawing};
    const SceneDocument d2 = scene.document();
    EXPECT_FALSE(d2.items[0].focusFlipAxis);
    EXPECT_FALSE(d2.items[0].text);
    EXPECT_EQ(d2.items[0].noteAlignment, 0);
    EXPECT_EQ(d2.items[0].crop, (std::vector<double>{0.25, 0.25, 0.5, 0.25}));
    EXPECT_FALSE(d2.items[0].imageData);
    // The type is kept even with no bytes beside it, so the two keys are written independently.
    EXPECT_EQ(d2.items[0].imageUTI, "public.heic");
    // Holds for writing only: loading this document would drop the drawing.
    EXPECT_EQ(d2.items[1].kind, "drawing");
}

namespace {

// Smallest record the reader tests start from: a 100 x 80 card showing its whole picture, with no
// id and no optional keys. Expected offsets in the cases below depend on these dimensions.
ItemDTO baseRecord(const char* kind = "image")
{
    ItemDTO r;
    r.kind = QString::fromLatin1(kind);
    r.w = 100;
    r.h = 80;
    r.crop = {0, 0, 1, 1};
    return r;
}

// Gives null when the reader drops the record, as it does for a drawing, so callers must check the
// result. The returned pointer keeps the item alive after the local scene is gone.
BoardItemPtr loadOne(const ItemDTO& r)
{
    SceneDocument d;
    d.items = {r};
    Scene scene = Scene::load(d);
    return scene.items.empty() ? nullptr : scene.items.front();
}

} // namespace

// What the reader does with every value it clamps, defaults or drops.
TEST(SceneDocumentConversion, ReaderClampsAndDefaults)
{
    // One row of the table: edit changes a fresh base record before loading, and check inspects
    // the loaded item.
    struct Case
    {
        const char* name;
        std::function<void(ItemDTO&)> edit;
        std::function<void(const BoardItem&)> check;
    };
    // Encoded once and captured by reference in two rows, so it must be declared before the table
    // and outlive the loop that runs it.
    const QByteArray gif12 = gifBytes(12);
    const Case cases[] = {
        {"card at least 1 x 1",
            [](ItemDTO& r) {
                r.w = -10;
                r.h = 0.5;
            },
            [](const BoardItem& i) { EXPECT_EQ(i.size(), QSizeF(1, 1)); }},
        {"opacity above 1", [](ItemDTO& r) { r.opacity = 3; },
            [](const BoardItem& i) { EXPECT_EQ(i.opacity(), 1); }},
        {"opacity below 0", [](ItemDTO& r) { r.opacity = -2; },
            [](const BoardItem& i) { EXPECT_EQ(i.opacity(), 0); }},
        {"crop pulled inside",
            [](ItemDTO& r) {
                // Position is clamped first, then extent: x -0.5 becomes 0, width 2 is cut to the
                // 1 that remains, and height 0.001 is raised to the 0.01 minimum.
                r.crop = {-0.5, 0.5, 2, 0.001};
            },
            [](const BoardItem& i) { EXPECT_EQ(i.crop(), QRectF(0, 0.5, 1, 0.01)); }},
        {"crop at the far edge",
            [](ItemDTO& r) {
                // x is held at 0.99 to leave room for the minimum width, and the width becomes 1 -
                // 0.99. That subtraction is not exact in floating point, hence the tolerance in
                // the check.
                r.crop = {0.995, 0, 0.5, 1};
            },
            [](const BoardItem& i) {
                EXPECT_DOUBLE_EQ(i.crop().x(), 0.99);
                EXPECT_NEAR(i.crop().width(), 0.01, 1e-12);
                EXPECT_EQ(i.crop().height(), 1);
            }},
        {"crop of three numbers",
            [](ItemDTO& r) {
                // A list of the wrong length is ignored as a whole, giving the full picture
                // instead of a partly filled rectangle.
                r.crop = {0.5, 0.5, 0.5};
            },
            [](const BoardItem& i) { EXPECT_EQ(i.crop(), QRectF(0, 0, 1, 1)); }},
        {"content zoom", [](ItemDTO& r) { r.contentZoom = 20; },
            [](const BoardItem& i) { EXPECT_EQ(i.contentZoom(), 8); }},
        {"content scale floor",
            [](ItemDTO& r) {
                // The two numbers are treated separately: 0 is raised to 0.001 while 3 passes
                // unchanged.
                r.contentScale = std::vector<double>{0, 3};
            },
            [](const BoardItem& i) { EXPECT_EQ(i.contentScale(), QSizeF(0.001, 3)); }},
        {"content scale of one number", [](ItemDTO& r) { r.contentScale = std::vector<double>{2}; },
            [](const BoardItem& i) { EXPECT_EQ(i.contentScale(), QSizeF(1, 1)); }},
        {"content offset clamped to the picture",
            [](ItemDTO& r) {
                // At zoom 1 the picture just fills the card, leaving no slack to shift it, so both
                // offsets become 0.
                r.contentOffset = std::vector<double>{100, -5};
            },
            [](const BoardItem& i) { EXPECT_EQ(i.contentOffset(), QPointF(0, 0)); }},
        {"content offset kept inside a zoomed picture",
            [](ItemDTO& r) {
                // Zoom 2 on a 100 x 80 card leaves half the excess on each side: 50 across and 40
                // down. So 30 is kept and -500 stops at -40. The limit depends on the zoom, so the
                // zoom has to be known before the offset is clamped.
                r.contentZoom = 2;
                r.contentOffset = std::vector<double>{30, -500};
            },
            [](const BoardItem& i) { EXPECT_EQ(i.contentOffset(), QPointF(30, -40)); }},
        {"focus values",
            [](ItemDTO& r) {
                r.focusZoom = 0;
                r.focusFlipAxis = 5;
                // A pan needs exactly two numbers; three are rejected and the default (0, 0)
                // stays. Stroke points are more lenient and ignore a third number.
                r.focusPan = std::vector<double>{1, 2, 3};
            },
            [](const BoardItem& i) {
                EXPECT_EQ(i.focusZoom(), 0.1);
                EXPECT_EQ(i.focusFlipAxis(), 1);
                EXPECT_EQ(i.focusPan(), QPointF(0, 0));
            }},
        {"defaults of absent keys", [](ItemDTO&) {},
            [](const BoardItem& i) {
                EXPECT_EQ(i.cardRotation(), 0);
                EXPECT_FALSE(i.flipX());
                EXPECT_EQ(i.contentZoom(), 1);
                EXPECT_EQ(i.focusZoom(), 1);
                EXPECT_FALSE(i.focusInitialized());
                EXPECT_EQ(i.fontSize(), 16);
                EXPECT_EQ(i.noteAlignment(), 0);
                EXPECT_TRUE(i.strokes().empty());
                // Colour and width have defaults even on an item with no strokes, so absent keys
                // never leave them undefined.
                EXPECT_EQ(i.strokeColor(), BoardItem::defaultStrokeColor);
                EXPECT_EQ(i.strokeWidth(), 3);
                EXPECT_FALSE(i.image());
                EXPECT_FALSE(i.originalData());
            }},
        {"frame past the end wraps",
            [&](ItemDTO& r) {
                r.imageData = gif12;
                // Wraps instead of clamping: 15 mod 12 = 3, where a clamp would give 11. The speed
                // of 10 is clamped to its ceiling of 4.
                r.playbackFrame = 15;
                r.playbackSpeed = 10;
            },
            [](const BoardItem& i) {
                EXPECT_EQ(i.frameIndex(), 3);
                EXPECT_EQ(i.playbackSpeed(), 4);
            }},
        {"frame -1 is the last",
            [&](ItemDTO& r) {
                r.imageData = gif12;
                // In C++ -1 % 12 is -1, so a plain remainder is not enough; the expected index is
                // 11. Speed 0 is raised to 0.1, which keeps playback from standing still.
                r.playbackFrame = -1;
                r.playbackSpeed = 0;
            },
            [](const BoardItem& i) {
                EXPECT_EQ(i.frameIndex(), 11);
                EXPECT_EQ(i.playbackSpeed(), 0.1);
            }},
        {"still image ignores playback keys",
            [](ItemDTO& r) {
                r.imageData = jpegBytes();
                // With no animation to apply them to, both keys are dropped and the item stays at
                // frame 0 and speed 1.
                r.playbackFrame = 4;
                r.playbackSpeed = 3;
            },
            [](const BoardItem& i) {
                EXPECT_FALSE(i.animation());
                EXPECT_EQ(i.frameIndex(), 0);
                EXPECT_EQ(i.playbackSpeed(), 1);
                EXPECT_EQ(i.image()->size(), QSize(40, 30));
            }},
        {"note font size ceiling",
            [](ItemDTO& r) {
                r.kind = "note";
                // The ceiling applies to notes; the image row further down keeps the same 5000.
                r.fontSize = 5000;
            },
            [](const BoardItem& i) { EXPECT_EQ(i.fontSize(), 1600); }},
        {"note grows to its minimum at its scale",
            [](ItemDTO& r) {
                r.kind = "note";
                // The minimum grows with the font: at size 64 the expected 160 x 128 is 2.5 times
                // the font size across and 2 times down, so the 10 x 10 card is enlarged in both
                // directions.
                r.fontSize = 64;
                r.w = 10;
                r.h = 10;
            },
            [](const BoardItem& i) { EXPECT_EQ(i.size(), QSizeF(160, 128)); }},
        {"image font size unclamped", [](ItemDTO& r) { r.fontSize = 5000; },
            [](const BoardItem& i) { EXPECT_EQ(i.fontSize(), 5000); }},
        {"turned note keeps its turn",
            [](ItemDTO& r) {
                r.kind = "note";
                r.cardRotation = 1;
                r.rotation = 0.5;
            },
            [](const BoardItem& i) {
                EXPECT_EQ(i.kind(), ItemKind::note);
                EXPECT_EQ(i.cardRotation(), 1);
                EXPECT_EQ(i.rotation(), 0.5);
            }},
        {"unknown kind is an image", [](ItemDTO& r) { r.kind = "sticker"; },
            [](const BoardItem& i) { EXPECT_EQ(i.kind(), ItemKind::image); }},
        {"any alignment on any kind", [](ItemDTO& r) { r.noteAlignment = -7; },
            [](const BoardItem& i) { EXPECT_EQ(i.noteAlignment(), -7); }},
        {"short strokes and points dropped",
            [](ItemDTO& r) {
                // The first stroke is kept. The second has one point and is dropped. In the third,
                // {1, 2, 3} gives (1, 2), {4} is dropped for lacking a y, and {6, 7} stays, which
                // leaves two points and so a valid stroke.
                r.strokes = ItemDTO::StrokeList{{{0, 0}, {10, 10}}, {{5, 5}}, {{1, 2, 3}, {4}, {6, 7}}};
            },
            [](const BoardItem& i) {
                EXPECT_EQ(i.strokes(),
                    (std::vector<BoardItem::Stroke>{
                        {QPointF(0, 0), QPointF(10, 10)}, {QPointF(1, 2), QPointF(6, 7)}}));
            }},
        {"ordinary values pass, absurd positions and turns are pulled in",
            [](ItemDTO& r) {
                // Limits apply per value: x is pulled to -1e9 while y, an ordinary number, is kept
                // to the fraction.
                r.cx = -1e300;
                r.cy = 12345.5;
                r.rotation = 100;
                r.cardRotation = 1e300;
                r.strokeWidth = -4;
                r.strokeColor = RGBA(2, -1, 0, 5);
            },
            [](const BoardItem& i) {
                EXPECT_EQ(i.center().x(), -1e9);
                EXPECT_EQ(i.center().y(), 12345.5);
                EXPECT_EQ(i.rotation(), 100);
                // Checks a bound and not an exact angle, since a turn of 1e300 has no meaningful
                // value to preserve; the ordinary rotation of 100 must come through untouched.
                EXPECT_LT(std::abs(i.cardRotation()), 1e3);
                EXPECT_EQ(i.strokeWidth(), -4);
                EXPECT_EQ(i.strokeColor(), RGBA(2, -1, 0, 5));
            }},
        {"bytes that are no image are kept",
            [](ItemDTO& r) {
                // Failing to decode must not lose data: the item has no image, yet its bytes, type
                // and path remain available for the next save.
                r.imageData = QByteArray("not an image, maybe HEIC");
                r.imageUTI = "public.heic";
                r.sourcePath = "/p/x.heic";
            },
            [](const BoardItem& i) {
                EXPECT_FALSE(i.image());
                EXPECT_EQ(i.originalData(), QByteArray("not an image, maybe HEIC"));
                EXPECT_EQ(i.originalUTI(), "public.heic");
                EXPECT_EQ(i.sourcePath(), "/p/x.heic");
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row so that one edit cannot leak into the next.
        ItemDTO r = baseRecord();
        c.edit(r);
        const BoardItemPtr item = loadOne(r);
        // A null item ends the whole test, not just this row; the trace above tells which row it
        // was.
        ASSERT_TRUE(item);
        c.check(*item);
    }
}

TEST(SceneDocumentConversion, ReaderClampsTheCameraAndSkipsDrawings)
{
    // The first pair is spelled out so the list's element type can be deduced; the bare braces
    // after it convert to that type. Zoom is held between 0.01 and 64, and 2.5 shows that a value
    // inside passes through.
    for (auto [zoom, expected] : {std::pair{500.0, 64.0}, {0.0, 0.01}, {-3.0, 0.01}, {2.5, 2.5}}) {
        SceneDocument d;
        d.camera = CameraDTO{5, -6, zoom};
        const Scene scene = Scene::load(d);
        EXPECT_EQ(scene.camera.zoom, expected);
        EXPECT_EQ(scene.camera.center, QPointF(5, -6));
        EXPECT_FALSE(scene.boardFlipped);
        EXPECT_EQ(scene.flipCenterX, 0);
    }
    SceneDocument d;
    // Drawings sit before and between the kept records, so the checks also show that skipping one
    // does not disturb the order of the rest.
    d.items = {baseRecord("drawing"), baseRecord("note"), baseRecord("drawing"), baseRecord()};
    const Scene scene = Scene::load(d);
    ASSERT_EQ(scene.items.size(), 2u);
    EXPECT_EQ(scene.items[0]->kind(), ItemKind::note);
    EXPECT_EQ(scene.items[1]->kind(), ItemKind::image);
}

// Bytes this build cannot decode survive a load and a save unchanged, with their type and path.
TEST(SceneDocumentConversion, UndecodableBytesAreWrittenBackUnchanged)
{
    ItemDTO r = baseRecord();
    // The explicit length is needed because the data starts with zero bytes, which would end a C
    // string at once. The literal is split after \x18 because the f of the next word is a hex
    // digit and would be taken into the escape. The parts add up to 4 + 8 + 4 = 16 bytes.
    r.imageData = QByteArray("\x00\x00\x00\x18"
                             "ftypheic"
                             "....",
        16);
    r.imageUTI = "public.heic";
    r.sourcePath = "/photos/IMG_0001.HEIC";
    SceneDocument d;
    d.items = {r};
    const SceneDocument again = Scene::load(d).document();
    ASSERT_EQ(again.items.size(), 1u);
    EXPECT_EQ(again.items[0].imageData, r.imageData);
    EXPECT_EQ(again.items[0].imageUTI, r.imageUTI);
    EXPECT_EQ(again.items[0].sourcePath, r.sourcePath);

    // It draws as the card of a picture that cannot be decoded rather than not at all; a card with
    // no bytes draws nothing.
    ItemDTO empty = baseRecord();
    d.items = {r, empty};
    const Scene scene = Scene::load(d);
    for (size_t i = 0; i < 2; ++i) {
        QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, so it must be cleared for the alpha checks to mean
        // anything.
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // Moves the origin to the middle of the canvas, where the pixel is sampled afterwards.
        painter.translate(100, 100);
        Renderer::drawItem(*scene.items[i], painter);
        // Finishes drawing before the canvas is read.
        painter.end();
        if (i == 0)
            EXPECT_GT(canvas.pixelColor(100, 100).alpha(), 0);
        else
            EXPECT_EQ(canvas.pixelColor(100, 100).alpha(), 0);
    }
}

TEST(SceneDocumentConversion, StoredIDsMapToNewIDsFirstDuplicateWinning)
{
    // Used by two records, so the map has to choose between them; the other id is unique and
    // serves as the plain case.
    const QUuid shared = QUuid::createUuid();
    const QUuid single = QUuid::createUuid();
    SceneDocument d;
    ItemDTO a = baseRecord(), b = baseRecord(), c = baseRecord(), none = baseRecord(),
            drawing = baseRecord("drawing");
    a.id = shared;
    b.id = shared;
    c.id = single;
    drawing.id = QUuid::createUuid();
    // Loads as four items: both duplicates, the record without an id, then c at index 3. The
    // drawing is skipped.
    d.items = {a, b, none, c, drawing};
    QHash<ItemID, ItemID> newIDs;
    const Scene scene = Scene::load(d, &newIDs);
    ASSERT_EQ(scene.items.size(), 4u);
    // Five records give two entries: the duplicates share one, and neither the record without an
    // id nor the skipped drawing adds any.
    EXPECT_EQ(newIDs.size(), 2);
    EXPECT_EQ(newIDs.value(shared), scene.items[0]->id());
    EXPECT_EQ(newIDs.value(single), scene.items[3]->id());
    // Even the winner of a duplicate gets a fresh id, so stored ids must be looked up in the map,
    // not in the scene.
    EXPECT_NE(scene.items[0]->id(), shared);
    EXPECT_FALSE(newIDs.contains(*drawing.id));
}
