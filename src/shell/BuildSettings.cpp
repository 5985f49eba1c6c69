/*
 * Each value is a build macro, or the fallback here when the build defines none; QStringLiteral
 * needs the macro to expand to a quoted string.
 */
#include "shell/BuildSettings.h"

#ifndef MOSARO_VERSION
#define MOSARO_VERSION "1.0.0"
#endif
#ifndef MOSARO_WEB_HOST
#define MOSARO_WEB_HOST "mosaro.example"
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

} // namespace mosaro::BuildSettings
