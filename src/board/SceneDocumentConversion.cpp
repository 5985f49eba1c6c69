// Scene's conversion to and from scene document records, apart from Scene.cpp because it is the
// one part of the scene that needs the image codec, animations and note metrics.
#include "board/Scene.h"

#include "board/AnimatedImage.h"
#include "board/ImageCodec.h"
#include "board/NoteStyle.h"
#include "board/PlaybackEngine.h"
#include "platform/ConcurrentWork.h"

#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

constexpr double minCropOrigin = 0;
constexpr double maxCropOrigin = 0.99;
constexpr double minCropExtent = 0.01;
constexpr double minContentZoom = 0.1;
constexpr double maxContentZoom = 8;
constexpr double minContentScale = 0.001;
constexpr double minFocusZoom = 0.1;
constexpr double maxFocusZoom = 8;
constexpr double minNoteFontSize = 0.25;
constexpr double maxNoteFontSize = 1600;
constexpr double defaultStrokeWidth = 3;
constexpr double minCardExtent = 1;
// Positions and sizes beyond this many board points are pulled in on load: every edit (a flip
// about the pivot, a zoom, a drag, a scale) then stays finite and the board can be saved again.
constexpr double coordinateLimit = 1e9;
// Rotations are angles: kept as their remainder of a few turns, so turning further stays exact.
constexpr double rotationLimit = 64 * 3.14159265358979323846;
// The content offset and the focus pan are in the item's own points.
constexpr double panLimit = coordinateLimit;

double coordinate(double v, double limit = coordinateLimit)
{
    return std::clamp(v, -limit, limit);
}

double angle(double v)
{
    return std::fmod(v, rotationLimit);
}

QPointF coordinates(QPointF p, double limit = coordinateLimit)
{
    return QPointF(coordinate(p.x(), limit), coordinate(p.y(), limit));
}

std::vector<double> pair(double a, double b)
{
    return {a, b};
}

// The record of one item. A picture that holds only pixels is coded as PNG here, or, when
// `uncoded` is given, left for the caller to code, with the type it keeps should the coding fail.
ItemDTO record(const BoardItem& item, size_t index, std::vector<UncodedPicture>* uncoded)
{
    ItemDTO r;
    if (item.originalData()) {
        r.imageData = item.originalData();
        r.imageUTI = item.originalUTI();
    } else if (item.image() && uncoded) {
        uncoded->push_back({index, item.image()});
        r.imageUTI = item.originalUTI();
    } else if (item.image()) {
        if (auto png = ImageCodec::pngData(item.image())) {
            r.imageData = std::move(png);
            r.imageUTI = QStringLiteral("public.png");
        } else {
            r.imageUTI = item.originalUTI();
        }
    } else {
        r.imageUTI = item.originalUTI();
        r.imageDataText = item.damagedImageString();
    }

    r.kind = rawValue(item.kind());
    r.cx = item.center().x();
    r.cy = item.center().y();
    r.w = item.size().width();
    r.h = item.size().height();
    r.rotation = item.rotation();
    r.cardRotation = item.cardRotation();
    r.opacity = item.opacity();
    r.grayscale = item.grayscale();
    r.bilinear = item.bilinear();
    r.flipX = item.flipX();
    r.name = item.name();
    const QRectF crop = item.crop().normalized();
    r.crop = {crop.x(), crop.y(), crop.width(), crop.height()};
    r.contentZoom = item.contentZoom();
    r.contentScale = pair(item.contentScale().width(), item.contentScale().height());
    r.contentOffset = pair(item.contentOffset().x(), item.contentOffset().y());
    r.focusZoom = item.focusZoom();
    r.focusRotation = item.focusRotation();
    r.focusPan = pair(item.focusPan().x(), item.focusPan().y());
    r.focusFlipX = item.focusFlipX();
    if (item.focusFlipX())
        r.focusFlipAxis = item.focusFlipAxis();
    r.focusInitialized = item.focusInitialized();
    r.sourcePath = item.sourcePath();
    if (!item.text().isEmpty())
        r.text = item.text();
    r.fontSize = item.fontSize();
    if (item.kind() == ItemKind::note)
        r.noteAlignment = item.noteAlignment();
    if (!item.strokes().empty()) {
        ItemDTO::StrokeList strokes;
        strokes.reserve(item.strokes().size());
        for (const auto& stroke : item.strokes()) {
            auto& points = strokes.emplace_back();
            points.reserve(stroke.size());
            for (const QPointF& p : stroke)
                points.push_back(pair(p.x(), p.y()));
        }
        r.strokes = std::move(strokes);
    }
    r.strokeColor = item.strokeColor();
    r.strokeWidth = item.strokeWidth();
    if (item.animation() && item.animation()->frameCount() >= 2) {
        r.playbackFrame = item.frameIndex();
        r.playbackSpeed = item.playbackSpeed();
    }
    r.id = item.id();
    return r;
}

std::optional<QPointF> point(const std::optional<std::vector<double>>& numbers)
{
    if (!numbers || numbers->size() != 2)
        return std::nullopt;
    return QPointF((*numbers)[0], (*numbers)[1]);
}

BoardItemPtr itemFromRecord(const ItemDTO& r)
{
    const ItemKind kind = r.kind == QLatin1String("note") ? ItemKind::note : ItemKind::image;
    const bool note = kind == ItemKind::note;
    auto item = BoardItem::make(kind);

    item->setCenter(coordinates(QPointF(r.cx, r.cy)));
    item->setSize(QSizeF(
        std::clamp(r.w, minCardExtent, coordinateLimit), std::clamp(r.h, minCardExtent, coordinateLimit)));
    item->setRotation(angle(r.rotation));
    // Notes keep their turn too: the rotate gesture turns them and the writer stores it.
    item->setCardRotation(angle(r.cardRotation.value_or(0)));
    item->setOpacity(std::clamp(r.opacity, 0.0, 1.0));
    item->setGrayscale(r.grayscale);
    item->setBilinear(r.bilinear);
    item->setName(r.name);
    item->setFlipX(r.flipX.value_or(false));

    if (r.crop.size() == 4) {
        const double x = std::clamp(r.crop[0], minCropOrigin, maxCropOrigin);
        const double y = std::clamp(r.crop[1], minCropOrigin, maxCropOrigin);
        const double w = std::min(1 - x, std::max(r.crop[2], minCropExtent));
        const double h = std::min(1 - y, std::max(r.crop[3], minCropExtent));
        item->setCrop(QRectF(x, y, w, h));
    }

    item->setContentZoom(std::clamp(r.contentZoom.value_or(1), minContentZoom, maxContentZoom));
    if (const auto scale = point(r.contentScale))
        item->setContentScale(QSizeF(std::clamp(scale->x(), minContentScale, coordinateLimit),
            std::clamp(scale->y(), minContentScale, coordinateLimit)));
    if (const auto offset = point(r.contentOffset))
        item->setContentOffset(coordinates(*offset, panLimit));

    item->setFocusZoom(std::clamp(r.focusZoom.value_or(1), minFocusZoom, maxFocusZoom));
    item->setFocusRotation(angle(r.focusRotation.value_or(0)));
    if (const auto pan = point(r.focusPan))
        item->setFocusPan(coordinates(*pan, panLimit));
    item->setFocusFlipX(r.focusFlipX.value_or(false));
    item->setFocusFlipAxis(std::clamp(r.focusFlipAxis.value_or(0), -1.0, 1.0));
    item->setFocusInitialized(r.focusInitialized.value_or(false));

    item->clampStoredContentOffset();

    item->setSourcePath(r.sourcePath);
    item->setOriginalUTI(r.imageUTI);

    item->setDamagedImageString(r.imageData ? std::nullopt : r.imageDataText);
    if (r.imageData) {
        // Bytes that do not decode here (a format this build cannot read) are kept all the same,
        // so saving the board again writes them back unchanged instead of destroying them.
        item->setOriginalData(r.imageData);
        AnimatedImage::Picture picture = AnimatedImage::read(*r.imageData);
        if (ImageRef image = std::move(picture.image)) {
            item->setImage(std::move(image));
            if (AnimationRef animation = std::move(picture.animation)) {
                // The picture stays the handle on the bytes (no frame is decoded here); drawing
                // takes the animation's frame at frameIndex.
                item->setFrameIndex(animation->wrapped(r.playbackFrame.value_or(0)));
                item->setPlaybackSpeed(std::clamp(r.playbackSpeed.value_or(1),
                    PlaybackEngine::speedRange.lowerBound, PlaybackEngine::speedRange.upperBound));
                item->setAnimation(std::move(animation));
            }
        }
    }

    item->setText(r.text.value_or(QString()));
    if (note)
        item->setFontSize(
            std::clamp(r.fontSize.value_or(NoteStyle::defaultFontSize), minNoteFontSize, maxNoteFontSize));
    else
        item->setFontSize(r.fontSize.value_or(NoteStyle::defaultFontSize));
    item->setNoteAlignment(r.noteAlignment.value_or(0));

    if (note) {
        const double s = NoteStyle::noteScale(item->fontSize());
        item->setSize(QSizeF(std::max(item->size().width(), NoteStyle::minWidth * s),
            std::max(item->size().height(), NoteStyle::minHeight * s)));
    }

    if (r.strokes) {
        std::vector<BoardItem::Stroke> strokes;
        for (const auto& entries : *r.strokes) {
            if (entries.size() < 2)
                continue;
            BoardItem::Stroke stroke;
            for (const auto& entry : entries)
                if (entry.size() >= 2)
                    stroke.emplace_back(coordinates(QPointF(entry[0], entry[1])));
            strokes.push_back(std::move(stroke));
        }
        item->setStrokes(std::move(strokes));
    }
    item->setStrokeColor(r.strokeColor.value_or(BoardItem::defaultStrokeColor));
    item->setStrokeWidth(coordinate(r.strokeWidth.value_or(defaultStrokeWidth)));
    return item;
}

} // namespace

SceneDocument Scene::document() const
{
    return documentRecords(nullptr);
}

SceneDocument Scene::document(std::vector<UncodedPicture>& uncoded) const
{
    return documentRecords(&uncoded);
}

SceneDocument Scene::documentRecords(std::vector<UncodedPicture>* uncoded) const
{
    SceneDocument d;
    d.background = background;
    d.camera = CameraDTO{camera.center.x(), camera.center.y(), camera.zoom};
    d.boardFlipped = boardFlipped;
    d.flipCenterX = flipCenterX;
    d.items.reserve(items.size());
    for (const auto& it : items)
        d.items.push_back(record(*it, d.items.size(), uncoded));
    return d;
}

Scene Scene::load(const SceneDocument& document, QHash<ItemID, ItemID>* newIDs)
{
    Scene scene;
    scene.background = document.background;
    scene.camera.center = coordinates(QPointF(document.camera.cx, document.camera.cy));
    scene.camera.zoom = std::clamp(document.camera.zoom, Camera::minZoom, Camera::maxZoom);
    scene.boardFlipped = document.boardFlipped.value_or(false);
    scene.flipCenterX = coordinate(document.flipCenterX.value_or(0));
    // Each picture's header is read and its bytes are tried as an animation; on a board of
    // hundreds of photos that adds up, so the items are made on every core.
    std::vector<BoardItemPtr> made(document.items.size());
    forEachConcurrently(made.size(), [&](size_t i) {
        if (document.items[i].kind != QLatin1String("drawing"))
            made[i] = itemFromRecord(document.items[i]);
    });
    std::vector<BoardItemPtr> items;
    items.reserve(made.size());
    for (size_t i = 0; i < made.size(); ++i) {
        if (!made[i])
            continue;
        const ItemDTO& r = document.items[i];
        if (newIDs && r.id && !newIDs->contains(*r.id))
            newIDs->insert(*r.id, made[i]->id());
        items.push_back(std::move(made[i]));
    }
    scene.items = std::move(items);
    // On the thread that builds the board, which is not the main one for a large board.
    scene.items.prepareIndex();
    return scene;
}

} // namespace mosaro
