#pragma once

#include "board/BoardItem.h"
#include "board/Scene.h"
#include "platform/Image.h"

#include <initializer_list>
#include <tuple>

namespace mosaro::fixtures {

// An item of a kind, size and centre put on top of a scene's stacking order.
inline BoardItemPtr addItem(Scene& scene, ItemKind kind, QSizeF size, QPointF center, double cardRotation = 0)
{
    auto item = BoardItem::make(kind);
    item->setSize(size);
    item->setCenter(center);
    item->setCardRotation(cardRotation);
    scene.items.push_back(item);
    return item;
}

// Makes exactly these items the scene's selection.
inline void selectItems(Scene& scene, std::initializer_list<BoardItemPtr> items)
{
    scene.selection.clear();
    for (const auto& item : items)
        scene.selection.insert(item->id());
}

// Every stored field of an item, for comparing two states of it.
inline auto storedFields(const BoardItem& i)
{
    return std::make_tuple(i.id(), i.kind(), i.center(), i.size(), i.rotation(), i.cardRotation(),
        i.opacity(), i.grayscale(), i.bilinear(), i.flipX(), i.name(), i.image(), i.animation(),
        i.frameIndex(), i.playbackSpeed(), i.originalData(), i.originalUTI(), i.damagedImageString(),
        i.sourcePath(), i.crop(), i.contentZoom(), i.contentScale(), i.contentOffset(), i.focusZoom(),
        i.focusRotation(), i.focusPan(), i.focusFlipX(), i.focusFlipAxis(), i.focusInitialized(), i.text(),
        i.fontSize(), i.noteAlignment(), i.strokes(), i.strokeColor().color(), i.strokeWidth());
}

// Writes a different value into every stored field but the id.
inline void writeEveryField(BoardItem& i, int n)
{
    i.setKind(n % 2 ? ItemKind::note : ItemKind::image);
    i.setCenter({1.0 + n, 2.0 + n});
    i.setSize({30.0 + n, 40.0 + n});
    i.setRotation(0.1 * n);
    i.setCardRotation(0.2 * n);
    i.setOpacity(0.5 + 0.01 * n);
    i.setGrayscale(n % 2);
    i.setBilinear(n % 2);
    i.setFlipX(n % 2);
    i.setName(QString("name %1").arg(n));
    i.setImage(Image::fromData(QByteArray("bytes ") + QByteArray::number(n), {10 + n, 10}));
    i.setFrameIndex(n);
    i.setPlaybackSpeed(1.5 + n);
    i.setOriginalData(QByteArray("file ") + QByteArray::number(n));
    i.setOriginalUTI(QString("public.png%1").arg(n));
    i.setDamagedImageString(QByteArray("not base64 ") + QByteArray::number(n));
    i.setSourcePath(QString("/tmp/%1.png").arg(n));
    i.setCrop({0.1, 0.1, 0.5 + 0.01 * n, 0.5});
    i.setContentZoom(1.2 + n);
    i.setContentScale({1.1 + n, 0.9});
    i.setContentOffset({3.0 + n, 4.0});
    i.setFocusZoom(2.0 + n);
    i.setFocusRotation(0.3 + n);
    i.setFocusPan({5.0 + n, 6.0});
    i.setFocusFlipX(n % 2);
    i.setFocusFlipAxis(-0.1 * n);
    i.setFocusInitialized(n % 2);
    i.setText(QString("text %1").arg(n));
    i.setFontSize(12.0 + n);
    i.setNoteAlignment(n % 5);
    i.setStrokes({{{1.0 * n, 1}, {2, 2}}});
    i.setStrokeColor(RGBA(0.1 * n, 0.2, 0.3, 1));
    i.setStrokeWidth(2.0 + n);
}

// A scene of image items named after the strings, in stacking order.
inline Scene sceneWithNamedItems(const std::vector<QString>& names)
{
    Scene scene;
    for (const auto& n : names) {
        auto item = BoardItem::make(ItemKind::image);
        item->setName(n);
        scene.items.push_back(item);
    }
    return scene;
}

// The names of the scene's items in stacking order, run together.
inline QString order(const Scene& scene)
{
    QString out;
    for (const auto& it : scene.items)
        out += it->name();
    return out;
}

// The ids of the items whose one-letter names are among `names`.
inline ItemIDSet idsOf(const Scene& scene, const QString& names)
{
    ItemIDSet ids;
    for (const auto& it : scene.items)
        if (names.contains(it->name()))
            ids.insert(it->id());
    return ids;
}

} // namespace mosaro::fixtures
