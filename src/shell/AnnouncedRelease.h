#pragma once

#include "board/Error.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <array>
#include <functional>
#include <optional>

namespace mosaro {

// The newest release the web site announces for this build, and the network work of asking for it:
// the release manifest, or the download link on the home page when the site has no manifest. The
// manifest's path and the download's file name are settings of the build (BuildSettings). Requests go over
// HTTPS only (plain HTTP only to this machine, for tests), never follow a redirect to a less safe
// address, and stop reading a body past a fixed size before anything parses it.
struct AnnouncedRelease
{
    QString version;
    std::optional<QString> notes;

    static constexpr int timeoutMilliseconds = 12000;
    // No manifest or home page of ours comes near this; a larger answer is not ours.
    static constexpr qint64 maxBodySize = 2 * 1024 * 1024;

    // Error codes of the update check's own failures.
    enum ErrorCode {
        badServerResponse = 1,
        cannotParseResponse = 2,
        insecureAddress = 3,
        tooLarge = 4,
        network = 5
    };

    // The site's home page for a host, and its download page.
    static QUrl siteURL(const QString& host);
    static QUrl downloadPage(const QUrl& site);

    // Whether a request may go to an address: HTTPS anywhere, HTTP only to a loopback host.
    static bool isAllowedURL(const QUrl& url);

    // A manifest body: a JSON object with the text "version" and optionally the text "notes".
    static Result<AnnouncedRelease> decode(const QByteArray& json);
    // The release of the first link on the home page to a download in the site's "downloads"
    // folder whose file name is the artefact pattern with a version of one to three numbers in
    // place of "{version}"; without notes.
    static Result<AnnouncedRelease> fromDownloadPage(const QString& html, const QString& artefact);
    static Result<AnnouncedRelease> fromDownloadPage(const QString& html);
    // A version text of one to three dot-separated decimal numbers, padded with zeros.
    static std::optional<std::array<qint64, 3>> components(const QString& version);
    // Whether this release is newer than the installed version.
    Result<bool> isNewer(const QString& installed) const;

    // Asks the site; `done` runs once on the main thread with the release or the failure, unless
    // `context` is gone by then.
    static void fetch(const QUrl& site, QObject* context, std::function<void(Result<AnnouncedRelease>)> done);
};

} // namespace mosaro
