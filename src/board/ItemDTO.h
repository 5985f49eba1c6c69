#pragma once

#include "board/RGBA.h"

#include <QByteArray>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <vector>

namespace mosaro {

// One item record of a scene document or of the item clipboard, as the JSON holds it: the eleven
// required fields always, the others only when they apply. Values are unchecked here; the scene's
// reader clamps them. Arrays keep whatever length they were given, for the reader to judge.
struct ItemDTO
{
    using Numbers = std::vector<double>;
    using StrokeList = std::vector<std::vector<Numbers>>;

    QString kind;
    double cx = 0;
    double cy = 0;
    double w = 0;
    double h = 0;
    double rotation = 0;
    std::optional<double> cardRotation;
    double opacity = 1;
    bool grayscale = false;
    bool bilinear = false;
    std::optional<bool> flipX;
    QString name;
    Numbers crop;
    std::optional<double> contentZoom;
    std::optional<Numbers> contentScale;
    std::optional<Numbers> contentOffset;
    std::optional<double> focusZoom;
    std::optional<double> focusRotation;
    std::optional<Numbers> focusPan;
    std::optional<bool> focusFlipX;
    std::optional<double> focusFlipAxis;
    std::optional<bool> focusInitialized;
    std::optional<QString> sourcePath;
    std::optional<QString> imageUTI;
    std::optional<QByteArray> imageData;
    // An "imageData" string that is not base64, as its value stood (UTF-8). It stands in for
    // `imageData`, which is then absent, and is written back under the same key, so a damaged
    // string costs only its own item's picture and survives a save unchanged.
    std::optional<QByteArray> imageDataText;
    std::optional<QString> text;
    std::optional<double> fontSize;
    std::optional<int64_t> noteAlignment;
    std::optional<StrokeList> strokes;
    std::optional<RGBA> strokeColor;
    std::optional<double> strokeWidth;
    std::optional<int64_t> playbackFrame;
    std::optional<double> playbackSpeed;

    // The item's id, written by scene documents only (never on the clipboard) so that a reopened
    // document can find the item its Focus view showed; readers that do not know it ignore it.
    std::optional<QUuid> id;

    friend bool operator==(const ItemDTO&, const ItemDTO&) = default;
};

} // namespace mosaro
