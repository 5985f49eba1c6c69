#pragma once

#include "board/Scene.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace mosaro {

// A scene taken through its scene document the way saving and opening do: the document record
// encoded as JSON, decoded again and rebuilt as a new scene.
struct SceneRoundTrip
{
    // The rebuilt scene; absent when encoding or decoding failed.
    std::optional<Scene> scene;
    // The encoded document, when encoding succeeded.
    QByteArray json;
    // What failed, when the scene is absent.
    QString error;

    static SceneRoundTrip of(const Scene& scene);
};

} // namespace mosaro
