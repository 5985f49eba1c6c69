#pragma once

#include <QUrl>
#include <functional>

namespace mosaro {

// Hands addresses to the desktop: web pages to the browser, mail links to the mail program.
// In the check modes nothing is opened; the address is only recorded.
namespace Workspace {
// True when the desktop took the address.
bool openURL(const QUrl& url);
// The last address asked for, for tests and the check modes.
QUrl lastOpenedURLForTesting();
// Answers every request with this function until it is cleared.
void setOpenerForTesting(std::function<bool(const QUrl&)> opener);
} // namespace Workspace

} // namespace mosaro
