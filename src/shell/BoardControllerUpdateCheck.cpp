/*
 * Asks the update site for the announced release and tells the user how it compares with the
 * installed version. checkForUpdates raises a busy flag, and one report closure handles each
 * outcome: no usable answer, a newer release, or none newer. The closure lowers the flag, shows
 * the alert and, if the user wants the download, opens its page through openOrShowAddress.
 */
#include "shell/BoardController.h"

#include "platform/Alert.h"
#include "shell/AnnouncedRelease.h"
#include "shell/MosaroWindow.h"
#include "stores/BuildSettings.h"

namespace mosaro {

QUrl BoardController::updateSiteURL()
{
    return updateSiteForTesting.value_or(AnnouncedRelease::siteURL(BuildSettings::webHost()));
}

void BoardController::checkForUpdates()
{
    // A request made while a check is running is dropped, with no second toast or fetch.
    if (m_checkingForUpdates)
        return;
    m_checkingForUpdates = true;
    toast(QStringLiteral("Checking for updates\u2026"));

    const QString installed = installedVersionForTesting.value_or(BuildSettings::version());
    const QUrl site = updateSiteURL();
    QPointer<BoardController> self(this);
    auto report = [self, installed, site](const std::optional<AnnouncedRelease>& release, bool newer) {
        if (!self)
            return;
        Alert alert;
        alert.style = Alert::Style::informational;
        bool offerDownload = true;
        if (!release) {
            alert.style = Alert::Style::warning;
            alert.message = QStringLiteral("Couldn\u2019t check for updates");
            alert.informativeText = QStringLiteral("Try again later or visit the Mosaro download page.");
        } else if (newer) {
            alert.message = QStringLiteral("Mosaro ") + release->version + QStringLiteral(" is available");
            alert.informativeText = QStringLiteral("Installed version: ") + installed;
            if (release->notes)
                alert.informativeText += QStringLiteral("\n\n") + *release->notes;
        } else {
            alert.message = QStringLiteral("Mosaro is up to date");
            alert.informativeText = QStringLiteral("Installed version: ") + installed;
            offerDownload = false;
        }
        // The check is over once its answer is up; the alert itself may stay open.
        self->m_checkingForUpdates = false;
        // With the window gone or hidden the answer is dropped, but the flag is already down, so a
        // later request can run.
        if (!self->m_window || !self->m_window->isVisible())
            return;
        alert.buttons = offerDownload ? QStringList{QStringLiteral("View Download"), QStringLiteral("Close")}
                                      : QStringList{QStringLiteral("OK")};
        // A failure's Return closes it; only news of a release offers the download by default.
        if (!release)
            alert.defaultButton = alert.dismissingButton();
        const int answer = alert.run(self->m_window.get());
        // OK is the first button too when it stands alone, hence the offerDownload test. self is
        // tested again because the controller may go while the alert is open.
        if (offerDownload && answer == Alert::firstButton && self) {
            const QUrl page = AnnouncedRelease::downloadPage(site);
            self->openOrShowAddress(page, QStringLiteral("Download Mosaro from ") + page.toDisplayString(),
                webAddressHint(), self->m_window.get());
        }
    };

    // An installed version without readable components can't be compared, so failure is reported
    // without a fetch.
    if (!AnnouncedRelease::components(installed)) {
        report(std::nullopt, false);
        return;
    }
    AnnouncedRelease::fetch(site, this, [report, installed](Result<AnnouncedRelease> result) {
        if (!result)
            return report(std::nullopt, false);
        // The comparison can fail as well, and then ends like a failed fetch.
        const Result<bool> newer = result->isNewer(installed);
        if (!newer)
            return report(std::nullopt, false);
        report(*result, *newer);
    });
}

} // namespace mosaro
