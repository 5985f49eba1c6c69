#pragma once

#include "board/CameraDTO.h"
#include "board/ItemDTO.h"
#include "board/RGBA.h"

#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <vector>

namespace mosaro {

// The root record of a scene document: the format tag, the board colour and camera, the items in
// stacking order (bottom first), and what the window adds when it saves (its mode and the image its
// Focus view showed) and the board flip.
struct SceneDocument
{
    static constexpr const char* formatTag = "mosaro";

    QString format = QString::fromLatin1(formatTag);
    RGBA background;
    CameraDTO camera;
    std::vector<ItemDTO> items;
    std::optional<int64_t> viewMode;
    std::optional<QUuid> focusCurrentID;
    std::optional<bool> boardFlipped;
    std::optional<double> flipCenterX;

    friend bool operator==(const SceneDocument&, const SceneDocument&) = default;
};

} // namespace mosaro
