/*
 * Puts a scene through encoding, decoding and loading, and stops at the first step that fails.
 * Failures come back as text in the result, so a caller tests the scene before using it.
 */
#include "selfcheck/SceneRoundTrip.h"

#include "board/SceneDocumentCoding.h"

namespace mosaro {

namespace {

// An empty message falls back to domain and code, so domain "d" with code 3 reads "d error 3"; a
// detail follows in parentheses.
QString describe(const Error& error)
{
    QString text = error.message.isEmpty()
        ? error.domain + QStringLiteral(" error ") + QString::number(error.code)
        : error.message;
    if (!error.detail.isEmpty())
        text += QStringLiteral(" (") + error.detail + u')';
    return text;
}

} // namespace

SceneRoundTrip SceneRoundTrip::of(const Scene& scene)
{
    SceneRoundTrip result;
    const auto encoded = SceneDocumentCoding::encode(scene.document());
    if (!encoded) {
        result.error = describe(encoded.error());
        return result;
    }
    result.json = encoded.value();
    const auto decoded = SceneDocumentCoding::decode(result.json);
    if (!decoded) {
        result.error = describe(decoded.error());
        return result;
    }
    result.scene = Scene::load(decoded.value());
    return result;
}

} // namespace mosaro
