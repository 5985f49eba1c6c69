/*
 * Turns build-time macros into QString values, with a fallback for each macro the build leaves
 * undefined.
 */
#include "stores/BuildSettings.h"

#ifndef MOSARO_VERSION
// QStringLiteral needs a string literal, so a value defined by the build must arrive with its
// quotes.
#define MOSARO_VERSION "1.0.0"
#endif
#ifndef MOSARO_WEB_HOST
#define MOSARO_WEB_HOST "mosaro.example"
#endif
#ifndef MOSARO_RELEASE_MANIFEST
#define MOSARO_RELEASE_MANIFEST "/linux-release.json"
#endif
#ifndef MOSARO_RELEASE_ARTEFACT
#define MOSARO_RELEASE_ARTEFACT "Mosaro-{version}-linux-x86_64.tar.gz"
#endif
#ifndef MOSARO_FEEDBACK_ADDRESS
#define MOSARO_FEEDBACK_ADDRESS "feedback@mosaro.example"
#endif

namespace mosaro::BuildSettings {

QString version()
{
    return QStringLiteral(MOSARO_VERSION);
}

QString webHost()
{
    return QStringLiteral(MOSARO_WEB_HOST);
}

QString feedbackAddress()
{
    return QStringLiteral(MOSARO_FEEDBACK_ADDRESS);
}

QString releaseManifestPath()
{
    return QStringLiteral(MOSARO_RELEASE_MANIFEST);
}

QString releaseArtefact()
{
    // The {version} placeholder is returned as it stands, not replaced here.
    return QStringLiteral(MOSARO_RELEASE_ARTEFACT);
}

} // namespace mosaro::BuildSettings
