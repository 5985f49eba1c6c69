/*
 * Finds out which release a web site offers and compares it with an installed version. fetch asks
 * for the manifest first and, on a 404 alone, for the home page, whose first matching download
 * link then names the release. Both requests go through get, which checks the address, bounds the
 * body and hands either a status with its body or an error to a callback. The parsers touch no
 * network and report bad input as a value, so their failures and the transport's reach the caller
 * by the same Result.
 */
#include "shell/AnnouncedRelease.h"

#include "stores/BuildSettings.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <memory>

namespace mosaro {

namespace {

Error failure(int code, const QString& detail)
{
    return Error{QStringLiteral("UpdateCheck"), code, QStringLiteral("The update check failed."), detail};
}

bool isLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

struct Answer
{
    int status = 0;
    QByteArray body;
};

// One GET whose answer arrives through `done`; holds itself until the reply finishes.
void get(QNetworkAccessManager* network, const QUrl& url, std::function<void(Result<Answer>)> done)
{
    if (!AnnouncedRelease::isAllowedURL(url)) {
        done(failure(AnnouncedRelease::insecureAddress, url.toString()));
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Under this policy a redirect waits for redirectAllowed, which lets the handler below refuse
    // the target before a request goes to it.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(AnnouncedRelease::timeoutMilliseconds);
    QNetworkReply* reply = network->get(request);

    // Shared pointers, because get returns long before the slots run. Once set, a refusal outranks
    // whatever the reply itself reports.
    auto body = std::make_shared<QByteArray>();
    auto refusal = std::make_shared<std::optional<Error>>();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, refusal, url](const QUrl& target) {
        // Never from HTTPS to anything less, and never away from what may be asked at all.
        const bool downgrade
            = url.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
        if (downgrade || !AnnouncedRelease::isAllowedURL(target)) {
            *refusal = failure(AnnouncedRelease::insecureAddress, target.toString());
            // abort makes the reply emit finished, whose slot delivers the refusal; that is why it
            // is stored before this call.
            reply->abort();
            return;
        }
        emit reply->redirectAllowed();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refusal] {
        // A missing Content-Length converts to 0 and passes here; the byte count in the slots
        // below still holds the limit.
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > AnnouncedRelease::maxBodySize && !*refusal) {
            *refusal = failure(AnnouncedRelease::tooLarge, QString::number(declared));
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, refusal] {
        if (*refusal)
            return;
        // Asks for at most one byte past the limit: with 2097152 allowed and 2097000 held, up to
        // 153 bytes are read, and a total of 2097153 is enough to prove the body too large.
        body->append(reply->read(AnnouncedRelease::maxBodySize + 1 - body->size()));
        if (body->size() > AnnouncedRelease::maxBodySize) {
            *refusal = failure(AnnouncedRelease::tooLarge, QString::number(body->size()));
            body->clear();
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, refusal, done] {
        reply->deleteLater();
        if (*refusal)
            return done(**refusal);
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP error status still comes with its code; anything without one is a transport failure.
        if (!status.isValid())
            return done(failure(AnnouncedRelease::network, reply->errorString()));
        // Takes what is still unread when the reply finishes. The guard keeps the requested length
        // at 1 or more.
        if (body->size() <= AnnouncedRelease::maxBodySize)
            body->append(reply->read(AnnouncedRelease::maxBodySize + 1 - body->size()));
        if (body->size() > AnnouncedRelease::maxBodySize)
            return done(failure(AnnouncedRelease::tooLarge, QString::number(body->size())));
        done(Answer{status.toInt(), *body});
    });
}

} // namespace

QUrl AnnouncedRelease::siteURL(const QString& host)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/"));
    return url;
}

QUrl AnnouncedRelease::downloadPage(const QUrl& site)
{
    // Only the path and the fragment are replaced, so a port in the site's address carries over.
    QUrl page = site;
    page.setPath(QStringLiteral("/"));
    page.setFragment(QStringLiteral("download"));
    return page;
}

bool AnnouncedRelease::isAllowedURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return url.scheme() == QLatin1String("http") && isLoopback(url.host());
}

Result<AnnouncedRelease> AnnouncedRelease::decode(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(cannotParseResponse, error.errorString());
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    if (!version.isString())
        return failure(cannotParseResponse, QStringLiteral("no version"));
    AnnouncedRelease release{version.toString(), std::nullopt};
    const QJsonValue notes = object.value(QStringLiteral("notes"));
    // Absent and null notes both mean none, while a number or an object there fails the whole
    // manifest.
    if (notes.isString())
        release.notes = notes.toString();
    else if (!notes.isUndefined() && !notes.isNull())
        return failure(cannotParseResponse, QStringLiteral("notes are not text"));
    return release;
}

// With the pattern App-{version}.zip, a link to downloads/App-1.4.2.zip yields 1.4.2.
// App-1.4.2b.zip and App-1.2.3.4.zip do not match, because the text after the placeholder must
// follow the third number at once.
Result<AnnouncedRelease> AnnouncedRelease::fromDownloadPage(const QString& html, const QString& artefact)
{
    static const QString placeholder = QStringLiteral("{version}");
    const qsizetype at = artefact.indexOf(placeholder);
    if (at < 0)
        return failure(cannotParseResponse, QStringLiteral("no version in the artefact pattern"));
    // The pattern's own text is matched literally, whatever characters it holds.
    const QRegularExpression link(QStringLiteral("href=\"downloads/")
        + QRegularExpression::escape(artefact.left(at)) + QStringLiteral("([0-9]+(?:\\.[0-9]+){0,2})")
        + QRegularExpression::escape(artefact.mid(at + placeholder.size())) + QStringLiteral("\""));
    const QRegularExpressionMatch match = link.match(html);
    if (!match.hasMatch())
        return failure(cannotParseResponse, QStringLiteral("no download link"));
    return AnnouncedRelease{match.captured(1), std::nullopt};
}

Result<AnnouncedRelease> AnnouncedRelease::fromDownloadPage(const QString& html)
{
    return fromDownloadPage(html, BuildSettings::releaseArtefact());
}

std::optional<std::array<qint64, 3>> AnnouncedRelease::components(const QString& version)
{
    // Keeping empty parts makes 1..2 and a trailing dot fail below instead of passing as shorter
    // versions. An empty text gives one empty piece and fails the same way.
    const QStringList pieces = version.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.isEmpty() || pieces.size() > 3)
        return std::nullopt;
    std::array<qint64, 3> numbers{0, 0, 0};
    for (int i = 0; i < pieces.size(); ++i) {
        const QString& piece = pieces[i];
        if (piece.isEmpty())
            return std::nullopt;
        // toLongLong would also take a sign or leading spaces, so only ASCII digits get that far;
        // what it can still reject is a number too large for 64 bits.
        for (QChar c : piece)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        bool ok = false;
        numbers[size_t(i)] = piece.toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return numbers;
}

Result<bool> AnnouncedRelease::isNewer(const QString& installed) const
{
    const auto mine = components(installed);
    const auto theirs = components(version);
    if (!mine || !theirs)
        return failure(cannotParseResponse, QStringLiteral("unreadable version"));
    // Arrays compare from the first element on: 1.9 is {1,9,0} and older than 1.10, {1,10,0},
    // though a text comparison would say otherwise. 1.2 equals 1.2.0, so neither is newer.
    return *mine < *theirs;
}

void AnnouncedRelease::fetch(
    const QUrl& site, QObject* context, std::function<void(Result<AnnouncedRelease>)> done)
{
    // One manager per check: nothing is cached or kept between checks.
    auto* network = new QNetworkAccessManager();
    QPointer<QObject> weakContext(context);
    auto finish = [network, weakContext, done](Result<AnnouncedRelease> result) {
        // Deferred, because finish can run inside a slot of one of this manager's replies, and
        // deleting the manager there would destroy the sender.
        network->deleteLater();
        if (weakContext)
            done(std::move(result));
    };
    QUrl manifest = site;
    manifest.setPath(BuildSettings::releaseManifestPath());
    get(network, manifest, [network, site, finish](Result<Answer> answer) {
        if (!answer)
            return finish(answer.error());
        if (answer->status == 200)
            return finish(decode(answer->body));
        if (answer->status != 404)
            return finish(failure(badServerResponse, QString::number(answer->status)));
        QUrl home = site;
        home.setPath(QStringLiteral("/"));
        get(network, home, [finish](Result<Answer> page) {
            if (!page)
                return finish(page.error());
            if (page->status != 200)
                return finish(failure(badServerResponse, QString::number(page->status)));
            // Stateless treats the body as complete, so a character cut off at its end counts as
            // an error instead of waiting for more bytes.
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // decode returns a proxy, and the conversion to QString does the work, so hasError has
            // an answer only after this line.
            const QString text = utf8.decode(page->body);
            if (utf8.hasError())
                return finish(failure(badServerResponse, QStringLiteral("not UTF-8")));
            finish(fromDownloadPage(text));
        });
    });
}

} // namespace mosaro
