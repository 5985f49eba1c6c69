#pragma once

#include <QString>

namespace mosaro {

// What the build decides about this copy of the program: its version and the maker's web site
// and feedback address (cmake -DMOSARO_WEB_HOST=... -DMOSARO_FEEDBACK_ADDRESS=...).
namespace BuildSettings {
QString version();
// The web site's host name; the About link and the update check go there over HTTPS.
QString webHost();
QString feedbackAddress();
} // namespace BuildSettings

} // namespace mosaro
