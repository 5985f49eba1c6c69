/*
 * Runs update checks against a small HTTP server in the same process and tests the version, link
 * and address rules beneath them. A check asks for the release manifest, falls back to the
 * download link on the home page when the manifest is missing, compares versions and reports
 * through an alert. Static hooks replace the site, the installed version, the alert's answer and
 * the browser; they are set before the controller is built and cleared after it is destroyed.
 * Client and server share the test's thread, so a check advances while the test processes events.
 */
#include "platform/Alert.h"
#include "platform/SettingsStore.h"
#include "platform/Workspace.h"
#include "shell/AnnouncedRelease.h"
#include "shell/BoardController.h"
#include "stores/BuildSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <map>

using namespace mosaro;

namespace {

// An HTTP server on 127.0.0.1 with canned answers by path; every connection gets one answer.
class TinyServer
{
public:
    struct Route
    {
        // The defaults make Route default-constructible, which operator[] of the routes map needs,
        // and let a table row give just a status and a body.
        Route(int status = 200, QByteArray body = {}, QByteArray headers = {}, bool declareLength = true)
            : status(status)
            , body(std::move(body))
            , headers(std::move(headers))
            , declareLength(declareLength)
        {
        }
        int status;
        QByteArray body;
        QByteArray headers; // extra header lines, each ending in \r\n
        // When false, the reply carries no Content-Length, and the client learns where the body
        // ends from the connection closing.
        bool declareLength;
    };

    TinyServer()
    {
        // No port is given, so the system picks a free one; site() puts it into the address.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // One buffer per connection, shared with the readyRead handler, because a request
                // may arrive in several pieces. The handler waits until the blank line that ends
                // the headers is in the buffer.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    request->append(socket->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    // The second word of the request line is the path: "GET /current.json
                    // HTTP/1.1" gives /current.json.
                    const QString path = QString::fromLatin1(request->split(' ').value(1));
                    requests.append(path);
                    // An unlisted path gets a 404. count() is asked first because routes[path]
                    // alone would add a default route with status 200.
                    answer(socket, routes.count(path) ? routes[path] : Route{404, "not here", {}, true});
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl site() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

    std::map<QString, Route> routes;
    QStringList requests;

private:
    static void answer(QTcpSocket* socket, const Route& route)
    {
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(route.status) + " X\r\nConnection: close\r\n";
        if (route.declareLength)
            reply += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        reply += route.headers + "\r\n" + route.body;
        socket->write(reply);
        // Qt sends the bytes still waiting before it closes the connection, so the reply is not
        // cut short.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

// The file name of this build's release download of a version, and a home-page link to it.
QByteArray downloadName(const char* version)
{
    // Filled in from the build's own pattern, so the tests hold whatever file name the platform
    // uses.
    QString name = BuildSettings::releaseArtefact();
    name.replace(QStringLiteral("{version}"), QLatin1String(version));
    return name.toUtf8();
}

// Gives only the href attribute; the tests put it inside a link of their own.
QByteArray downloadLink(const char* version)
{
    return "href=\"downloads/" + downloadName(version) + "\"";
}

class UpdateCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsStore::shared().usePrivateStore();
        BoardController::updateSiteForTesting = server.site();
        BoardController::installedVersionForTesting = QStringLiteral("1.3.2");
        Alert::setAnswerForTesting([this](const Alert& alert) {
            alerts.push_back(alert);
            return answer;
        });
        // The address is noted before the result is returned, so opened also holds attempts that
        // browserWorks reports as failed.
        Workspace::setOpenerForTesting([this](const QUrl& url) {
            opened.append(url);
            return browserWorks;
        });
        controller = std::make_unique<BoardController>();
    }
    void TearDown() override
    {
        // The controller goes first, while the hooks are still in place. The hooks outlive the
        // fixture and two of them capture it, so if they were not cleared a later alert or link
        // could call into a destroyed object.
        controller.reset();
        BoardController::updateSiteForTesting.reset();
        BoardController::installedVersionForTesting.reset();
        Alert::setAnswerForTesting({});
        Workspace::setOpenerForTesting({});
    }

    void manifest(int status, const QByteArray& body)
    {
        server.routes[BuildSettings::releaseManifestPath()] = {status, body, {}, true};
    }

    // Runs a check to its end; the alerts it showed.
    const std::vector<Alert>& runCheck()
    {
        // The returned reference is to this member, so a later run replaces what an earlier caller
        // is looking at.
        alerts.clear();
        controller->checkForUpdates();
        QElapsedTimer clock;
        clock.start();
        // Processing events here serves both the controller and TinyServer. The limit of 15
        // seconds turns a check that hangs into a failed expectation instead of an endless test.
        while (controller->isCheckingForUpdatesForTesting() && clock.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(controller->isCheckingForUpdatesForTesting());
        return alerts;
    }
    // Runs a check to its end; the one alert it showed, if any.
    std::optional<Alert> check()
    {
        // The alert is handed back as a copy, so it stays valid after the next run clears the
        // list.
        runCheck();
        EXPECT_LE(alerts.size(), size_t(1));
        return alerts.empty() ? std::nullopt : std::optional<Alert>(alerts.front());
    }
    // Different causes share this one text, so the tests cannot tell them apart by the alert.
    // ASSERT_TRUE leaves only this helper, and the caller goes on to its next case.
    void expectFailure(const std::optional<Alert>& alert)
    {
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message, QStringLiteral("Couldn\u2019t check for updates"));
        EXPECT_EQ(
            alert->informativeText, QStringLiteral("Try again later or visit the Mosaro download page."));
        EXPECT_EQ(alert->buttons, (QStringList{"View Download", "Close"}));
        EXPECT_EQ(alert->defaultButton, 1) << "Return closes a failure";
    }

    // Already listening when SetUp runs, which needs its port for the update site.
    TinyServer server;
    std::unique_ptr<BoardController> controller;
    std::vector<Alert> alerts;
    QList<QUrl> opened;
    bool browserWorks = true;
    int answer = Alert::firstButton + 1; // "Close"
};

} // namespace

TEST(AnnouncedReleaseVersions, ComponentsAndComparison)
{
    using Numbers = std::array<qint64, 3>;
    // Missing parts count as zero, so "2" becomes {2, 0, 0} and compares equal to 2.0.0.
    EXPECT_EQ(AnnouncedRelease::components("2"), (Numbers{2, 0, 0}));
    EXPECT_EQ(AnnouncedRelease::components("2.1"), (Numbers{2, 1, 0}));
    EXPECT_EQ(AnnouncedRelease::components("2.1.3"), (Numbers{2, 1, 3}));
    // Bad input gives nullopt instead of a partial result. The twenty-digit number does not fit
    // into qint64, and the last entry is a digit outside ASCII, which must not pass for a 1.
    for (const char* bad :
        {"", "1.2.3.4", "1..2", "1.2a", "v1", " 1", "1.", "-1", "99999999999999999999", "\u0661"})
        EXPECT_EQ(AnnouncedRelease::components(QString::fromUtf8(bad)), std::nullopt) << bad;

    struct Case
    {
        const char* release;
        const char* installed;
        bool newer;
    };
    // Parts are compared as numbers from the left: 1.10 is newer than 1.9 because 10 exceeds 9,
    // although it sorts first as text, and 2 is older than 10.0. Trailing zeros make no
    // difference.
    const Case cases[] = {{"1.10", "1.9", true}, {"1.2", "1.2.0", false}, {"1.4.0", "1.3.2", true},
        {"1.3", "1.3.0", false}, {"2", "10.0", false}};
    for (const Case& c : cases) {
        // Two answers in one: the Result itself says whether both versions could be read, and its
        // value says whether the release is newer. The last check of this test relies on the
        // first, as 1.2.x cannot be read.
        const Result<bool> newer = AnnouncedRelease{c.release, {}}.isNewer(c.installed);
        ASSERT_TRUE(newer) << c.release;
        EXPECT_EQ(*newer, c.newer) << c.release << " vs " << c.installed;
    }
    EXPECT_FALSE((AnnouncedRelease{"1.2.x", {}}.isNewer("1.0")));
}

TEST(AnnouncedReleaseDownloadLink, FollowsTheArtefactPatternLiterally)
{
    struct Case
    {
        const char* html;
        const char* artefact;
        const char* version; // nullptr: no release
    };
    // The pattern is literal text around the version. In the second row, dots read as wildcards
    // would accept linuxXtarXgz; in the fourth, the brackets and the plus sign must match
    // themselves. A version of four numbers, another file type and a pattern without a placeholder
    // find no release.
    const Case cases[] = {
        {R"(<a href="downloads/Mosaro-2.1-linux.tar.gz">)", "Mosaro-{version}-linux.tar.gz", "2.1"},
        {R"(<a href="downloads/Mosaro-2.1-linuxXtarXgz">)", "Mosaro-{version}-linux.tar.gz", nullptr},
        {R"(<a href="downloads/Mosaro-2.1.2.3-linux.tar.gz">)", "Mosaro-{version}-linux.tar.gz", nullptr},
        {R"(<a href="downloads/Mosaro_(x86)+7.AppImage">)", "Mosaro_(x86)+{version}.AppImage", "7"},
        {R"(<a href="downloads/Mosaro-2.1.dmg">)", "Mosaro-{version}-linux.tar.gz", nullptr},
        {R"(<a href="downloads/Mosaro-2.1.tar.gz">)", "Mosaro.tar.gz", nullptr},
    };
    for (const Case& c : cases) {
        const Result<AnnouncedRelease> release
            = AnnouncedRelease::fromDownloadPage(QString::fromUtf8(c.html), c.artefact);
        ASSERT_EQ(release.ok(), c.version != nullptr) << c.html;
        if (c.version) {
            EXPECT_EQ(release->version, QLatin1String(c.version));
            // A link carries no release notes, so a release found this way has none.
            EXPECT_FALSE(release->notes);
        }
    }
    EXPECT_FALSE(BuildSettings::releaseManifestPath().contains(QLatin1String("macos")));
    // Without the placeholder no link could match, as the last case above shows, and the home-page
    // fallback would find nothing.
    EXPECT_TRUE(BuildSettings::releaseArtefact().contains(QLatin1String("{version}")));
}

TEST(AnnouncedReleaseAddresses, OnlyHttpsOrLoopbackHttp)
{
    EXPECT_TRUE(AnnouncedRelease::isAllowedURL(QUrl("https://mosaro.example/linux-release.json")));
    EXPECT_TRUE(AnnouncedRelease::isAllowedURL(QUrl("http://127.0.0.1:8080/")));
    EXPECT_TRUE(AnnouncedRelease::isAllowedURL(QUrl("http://[::1]/")));
    EXPECT_TRUE(AnnouncedRelease::isAllowedURL(QUrl("http://localhost/")));
    EXPECT_FALSE(AnnouncedRelease::isAllowedURL(QUrl("http://mosaro.example/")));
    // This host only begins like the loopback address, so a comparison by prefix would let it
    // through.
    EXPECT_FALSE(AnnouncedRelease::isAllowedURL(QUrl("http://127.0.0.1.evil.example/")));
    EXPECT_FALSE(AnnouncedRelease::isAllowedURL(QUrl("ftp://127.0.0.1/")));
    EXPECT_FALSE(AnnouncedRelease::isAllowedURL(QUrl("file:///etc/passwd")));
    // A bare host name gets the https scheme and a closing slash.
    EXPECT_EQ(
        AnnouncedRelease::siteURL("mosaro.example").toString(), QStringLiteral("https://mosaro.example/"));
    EXPECT_EQ(AnnouncedRelease::downloadPage(QUrl("https://mosaro.example/")).toString(),
        QStringLiteral("https://mosaro.example/#download"));
}

TEST_F(UpdateCheckTest, NewerReleaseOffersTheDownloadWithItsNotes)
{
    manifest(200, R"({"version": "1.4.0", "notes": "Faster export."})");
    // Chooses View Download, which opens the page; the fixture's normal answer is Close.
    answer = Alert::firstButton;
    const auto alert = check();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, QStringLiteral("Mosaro 1.4.0 is available"));
    EXPECT_EQ(alert->informativeText, QStringLiteral("Installed version: 1.3.2\n\nFaster export."));
    EXPECT_EQ(alert->buttons, (QStringList{"View Download", "Close"}));
    EXPECT_EQ(alert->defaultButton, 0);
    EXPECT_EQ(opened, QList<QUrl>{AnnouncedRelease::downloadPage(server.site())});
    // The manifest was enough, so the home page is not requested.
    EXPECT_EQ(server.requests, QStringList{BuildSettings::releaseManifestPath()});
}

// With no browser to start, the download page's address is shown instead, as feedback's is.
TEST_F(UpdateCheckTest, ViewDownloadShowsTheAddressWhenNoBrowserOpensIt)
{
    browserWorks = false;
    answer = Alert::firstButton;
    // One body leads to the alert for a new release, the other to the failure alert. Both offer
    // View Download, and both must show the address in a second alert when the opener reports
    // failure.
    for (const char* manifestBody : {R"({"version": "1.4.0"})", "not json"}) {
        manifest(200, manifestBody);
        opened.clear();
        const std::vector<Alert>& shown = runCheck();
        const QUrl page = AnnouncedRelease::downloadPage(server.site());
        EXPECT_EQ(opened, QList<QUrl>{page}) << manifestBody;
        ASSERT_EQ(shown.size(), size_t(2)) << manifestBody;
        EXPECT_EQ(shown[1].message, QStringLiteral("Download Mosaro from ") + page.toDisplayString());
        EXPECT_EQ(shown[1].buttonTitles(), QStringList{"OK"});
    }
}

TEST_F(UpdateCheckTest, SameVersionIsUpToDate)
{
    // Set after the controller was built and still used, so the version is read when a check runs.
    // 1.3 and 1.3.0 count as equal, and null notes are accepted as no notes.
    BoardController::installedVersionForTesting = QStringLiteral("1.3.0");
    manifest(200, R"({"version": "1.3", "notes": null})");
    answer = Alert::firstButton;
    const auto alert = check();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, QStringLiteral("Mosaro is up to date"));
    EXPECT_EQ(alert->informativeText, QStringLiteral("Installed version: 1.3.0"));
    EXPECT_EQ(alert->buttons, QStringList{"OK"});
    // The first button is pressed here too, but it is OK in this alert and opens nothing.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckTest, MissingManifestFallsBackToTheHomePageLink)
{
    // The links are tried in page order: the .dmg does not fit this build's pattern and the 1.9
    // name is followed by .zip, so 2.0.1 is taken. The first match wins, not the highest version,
    // or 3.0 would be announced.
    manifest(404, "gone");
    // Another platform's download and a name that only starts like ours come first.
    server.routes["/"] = {200,
        R"(<a href="downloads/Mosaro-2.5.dmg">mac</a> <a href="downloads/)" + downloadName("1.9")
            + R"(.zip">x</a> <a )" + downloadLink("2.0.1") + R"(>get</a> <a )" + downloadLink("3.0")
            + ">later</a>",
        {}, true};
    const auto alert = check();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, QStringLiteral("Mosaro 2.0.1 is available"));
    EXPECT_EQ(alert->informativeText, QStringLiteral("Installed version: 1.3.2"));
    EXPECT_EQ(server.requests, (QStringList{BuildSettings::releaseManifestPath(), "/"}));
}

TEST_F(UpdateCheckTest, BadAndHostileAnswersEndInTheFailureAlert)
{
    struct Case
    {
        const char* name;
        TinyServer::Route manifest;
        // Without a value, the home page gets the server's usual 404.
        std::optional<TinyServer::Route> home;
    };
    // Ten bytes above the limit. It is sent once with its length declared and once without, so in
    // the second case the excess shows only while the body is being read.
    const QByteArray huge(int(AnnouncedRelease::maxBodySize) + 10, 'x');
    // The brackets balance, so the depth of 100000 levels is what sets this body apart from an
    // ordinary array.
    const QByteArray nested = QByteArray(100000, '[') + QByteArray(100000, ']');
    // A fault anywhere refuses the whole answer: version 9.0 would be newer than 1.3.2, but it is
    // not offered when its notes are an object, nor is release 9 when its valid link is followed
    // by bytes that are not UTF-8.
    const Case cases[] = {
        {"server error", {500, R"({"version": "9.0"})"}, {}},
        {"no version", {200, R"({"notes": "hi"})"}, {}},
        {"version of four numbers", {200, R"({"version": "1.2.3.4"})"}, {}},
        {"version with a letter", {200, R"({"version": "1.5b"})"}, {}},
        {"version not text", {200, R"({"version": 2})"}, {}},
        {"notes not text", {200, R"({"version": "9.0", "notes": {"a": 1}})"}, {}},
        {"not JSON", {200, "<html>hello</html>"}, {}},
        {"JSON array", {200, R"(["9.0"])"}, {}},
        {"deep nesting", {200, nested}, {}},
        {"declared oversized", {200, huge}, {}},
        {"undeclared oversized", {200, huge, {}, false}, {}},
        {"redirect away from this machine",
            {302, "", "Location: http://mosaro.example/linux-release.json\r\n"}, {}},
        {"home page without a link", {404, ""}, TinyServer::Route{200, "<a href=\"Mosaro-9.tar.gz\">"}},
        {"home page with another platform's download only", {404, ""},
            TinyServer::Route{200, "<a href=\"downloads/Mosaro-9.dmg\">"}},
        {"home page not UTF-8", {404, ""}, TinyServer::Route{200, downloadLink("9") + " \xff\xfe"}},
        {"home page missing", {404, ""}, TinyServer::Route{500, "oops"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the home page of one case would still be served in the next.
        server.routes.clear();
        server.routes[BuildSettings::releaseManifestPath()] = c.manifest;
        if (c.home)
            server.routes["/"] = *c.home;
        expectFailure(check());
    }
}

TEST_F(UpdateCheckTest, ServerTextIsShownAsWritten)
{
    // The notes must reach the alert with their markup unchanged, neither stripped nor escaped.
    manifest(200, R"({"version": "2.0", "notes": "<b>bold</b> <a href='file:///x'>link</a>"})");
    const auto alert = check();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->informativeText.endsWith(QStringLiteral("<b>bold</b> <a href='file:///x'>link</a>")));
}

TEST_F(UpdateCheckTest, NoServerAndUnreadableInstalledVersionFail)
{
    // Nothing is expected to listen on this port, so the connection itself fails.
    BoardController::updateSiteForTesting = QUrl(QStringLiteral("http://127.0.0.1:1/"));
    expectFailure(check());

    // Plain http to a host other than this machine, which the address rule refuses.
    BoardController::updateSiteForTesting = QUrl(QStringLiteral("http://mosaro.example/"));
    expectFailure(check());

    BoardController::updateSiteForTesting = server.site();
    // The override still holds a value here, unlike after the reset in TearDown. The manifest is
    // good, so the failure comes from the installed version.
    BoardController::installedVersionForTesting = QString();
    manifest(200, R"({"version": "2.0"})");
    expectFailure(check());
}

TEST_F(UpdateCheckTest, ASecondRequestWhileCheckingIsIgnored)
{
    manifest(200, R"({"version": "1.0"})");
    controller->checkForUpdates();
    EXPECT_EQ(controller->toastMessageForTesting(), QStringLiteral("Checking for updates\u2026"));
    // Replaces the toast of the first request. check() then asks a second time while the first is
    // still running; had that request been taken up, the marker would give way to a new toast and
    // the server would see two requests.
    controller->toast(QStringLiteral("marker"));
    const auto alert = check();
    EXPECT_EQ(controller->toastMessageForTesting(), QStringLiteral("marker"));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, QStringLiteral("Mosaro is up to date"));
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(UpdateCheckTest, RedirectsThatStayAllowedAreFollowed)
{
    // The target is given as a path only and resolves against the test server, so it stays on the
    // loopback address. The redirect to another host over plain http fails in the table above.
    server.routes[BuildSettings::releaseManifestPath()] = {302, "", "Location: /current.json\r\n"};
    server.routes["/current.json"] = {200, R"({"version": "7.0"})"};
    const auto alert = check();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, QStringLiteral("Mosaro 7.0 is available"));
    EXPECT_EQ(server.requests, (QStringList{BuildSettings::releaseManifestPath(), "/current.json"}));
}
