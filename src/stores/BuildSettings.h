#pragma once

#include <QString>

namespace mosaro {

// What the build decides about this copy of the program: its version, the maker's web site and
// feedback address, and where the site announces releases of this build (cmake
// -DMOSARO_WEB_HOST=... -DMOSARO_FEEDBACK_ADDRESS=... -DMOSARO_RELEASE_MANIFEST=...
// -DMOSARO_RELEASE_ARTEFACT=...).
namespace BuildSettings {
QString version();
// The web site's host name; the About link and the update check go there over HTTPS.
QString webHost();
QString feedbackAddress();
// The path of the release manifest on the web site, "/linux-release.json" by default.
QString releaseManifestPath();
// The file name of a release download, with "{version}" where the version stands.
QString releaseArtefact();
} // namespace BuildSettings

} // namespace mosaro
