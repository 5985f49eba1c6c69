/*
 * Records each requested address, then lets the first of three takers answer: the test function,
 * the check mode or the desktop.
 */
#include "platform/Workspace.h"

#include "platform/CheckMode.h"

#include <QDesktopServices>

namespace mosaro::Workspace {

namespace {

QUrl& lastURL()
{
    static QUrl url;
    return url;
}

std::function<bool(const QUrl&)>& testOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

} // namespace

bool openURL(const QUrl& url)
{
    lastURL() = url;
    // Comes before the check mode test, so a set function answers there too; an empty one counts
    // as cleared.
    if (testOpener())
        return testOpener()(url);
    if (CheckMode::isActive())
        return true;
    return QDesktopServices::openUrl(url);
}

QUrl lastOpenedURLForTesting()
{
    return lastURL();
}

void setOpenerForTesting(std::function<bool(const QUrl&)> opener)
{
    testOpener() = std::move(opener);
}

} // namespace mosaro::Workspace
