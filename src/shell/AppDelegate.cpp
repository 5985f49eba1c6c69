#include "shell/AppDelegate.h"

#include "platform/NestedEventLoop.h"
#include "platform/SettingsStore.h"

#include "canvas/BoardView.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopedValueRollback>
#include <algorithm>

namespace mosaro {

namespace {
QPointer<AppDelegate> sharedDelegate;
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate()
{
    if (sharedDelegate == this) {
        sharedDelegate = nullptr;
        SettingsStore::shared().setNoticeHandler({});
    }
}

AppDelegate* AppDelegate::shared()
{
    return sharedDelegate;
}

void AppDelegate::applicationDidFinishLaunching(const QStringList& arguments)
{
    sharedDelegate = this;
    if (m_controllers.empty())
        newWindow();
    // Settings problems are told in the newest open window (a closed one stays listed until no
    // alert runs).
    SettingsStore::shared().setNoticeHandler([this](const QString& text) {
        for (auto it = m_controllers.rbegin(); it != m_controllers.rend(); ++it)
            if (!(*it)->window()->isClosed()) {
                (*it)->showNotice(text);
                return;
            }
    });

    QList<QUrl> urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty() || argument.startsWith(QLatin1Char('-')))
            continue;
        urls.append(QUrl::fromLocalFile(QFileInfo(QDir::current(), argument).absoluteFilePath()));
    }
    if (!urls.isEmpty())
        openURLs(urls);

    if (!m_controllers.empty() && m_controllers.back()->window())
        m_controllers.back()->window()->activateWindow();
}

BoardController* AppDelegate::newWindow()
{
    return addController(std::make_unique<BoardController>());
}

BoardController* AppDelegate::addController(std::unique_ptr<BoardController> owned)
{
    // Closed windows are released, so the newest controller with a shown window is the newest open one.
    const BoardController* newest = nullptr;
    for (auto it = m_controllers.rbegin(); it != m_controllers.rend() && !newest; ++it)
        if ((*it)->window() && (*it)->window()->isVisible() && !(*it)->window()->isFullScreen())
            newest = it->get();
    m_controllers.push_back(std::move(owned));
    BoardController* controller = m_controllers.back().get();
    if (newest && controller->window() && controller->window() != newest->window())
        controller->window()->cascadeFrom(*newest->window());
    controller->window()->makeKeyAndOrderFront();
    controller->boardView()->setFocus(Qt::OtherFocusReason);
    return controller;
}

void AppDelegate::openURLs(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    // Closed windows are released, so the newest controller is the newest open window.
    if (m_controllers.empty())
        newWindow();
    BoardController* target = m_controllers.back().get();

    QList<QUrl> documents;
    QList<QUrl> others;
    for (const QUrl& url : urls) {
        if (QFileInfo(url.path()).suffix().toLower() != QLatin1String("mosaro"))
            others.append(url);
        else if (!documents.contains(url))
            documents.append(url);
    }

    if (documents.isEmpty()) {
        target->load(urls, true);
        return;
    }
    // One question for the whole list, and only its Cancel stops the rest. A document that cannot
    // be opened has said why in its own alert; the next one is opened in its place, and the
    // pictures go onto whichever board that leaves.
    if (!target->openSceneDocument(documents.first()))
        return;
    for (qsizetype i = 1; i < documents.size(); ++i)
        target->open(documents[i]);
    if (!others.isEmpty())
        target->load(others, true);
}

bool AppDelegate::applicationShouldTerminate()
{
    // A window that asks already is not asked again: its question comes forward, and the quit
    // waits for the answer unless it is this quit's own.
    bool asking = false;
    for (const auto& controller : m_controllers)
        if (controller->isAskingToDiscard()) {
            controller->bringQuestionForward();
            asking = true;
        }
    if (asking) {
        if (!m_quitAsking)
            m_quitWaits = true;
        return false;
    }
    for (const auto& controller : m_controllers)
        controller->saveWindowSize();
    for (const auto& controller : m_controllers)
        controller->boardView()->commitNoteEditing();
    // By index: while a question is up another window can open a new one, which is asked too
    // (none is released meanwhile: that waits until no alert runs). "Don't Save" here does not
    // clear the edited mark yet: a later window may still cancel the quit, and the windows asked
    // before must then keep asking when they close.
    const QScopedValueRollback<bool> quitAsking(m_quitAsking, true);
    for (size_t i = 0; i < m_controllers.size(); ++i) {
        BoardController* controller = m_controllers[i].get();
        if (!controller->hasUnsavedChanges())
            continue;
        controller->window()->makeKeyAndOrderFront();
        if (!controller->confirmClose(/*keepMarkOnDiscard=*/true))
            return false;
    }
    // Imports that were not saved end with the rest, so none comes in behind the answers.
    for (const auto& controller : m_controllers) {
        controller->cancelImports();
        if (controller->document().isDirty())
            controller->document().setDirty(false);
    }
    return true;
}

void AppDelegate::terminate()
{
    if (m_terminating)
        return;
    if (!applicationShouldTerminate())
        return;
    m_terminating = true;
    QCoreApplication::quit();
}

void AppDelegate::questionAnswered(bool goOn)
{
    if (!m_quitWaits)
        return;
    const bool stillAsking = std::any_of(m_controllers.begin(), m_controllers.end(),
        [](const auto& controller) { return controller->isAskingToDiscard(); });
    if (goOn && stillAsking)
        return;
    m_quitWaits = false;
    if (!goOn)
        return;
    // Once the question's caller has done what the answer asked (closed its window, opened a
    // board), so that the quit finds the window's board saved or dropped and does not ask again.
    QPointer<AppDelegate> self(this);
    NestedEventLoop::whenNoneRuns([self] {
        if (self)
            self->terminate();
    });
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (!hasVisibleWindows)
        newWindow();
    return true;
}

void AppDelegate::controllerWindowWillClose(BoardController* controller)
{
    const bool ours = std::any_of(m_controllers.begin(), m_controllers.end(),
        [controller](const auto& owned) { return owned.get() == controller; });
    if (!ours)
        return;
    // The window is still inside its own close handling, and an alert or panel of another window
    // may be running over code of this one (a menu item it chose, say): release it once neither
    // is on the stack.
    QPointer<BoardController> closing(controller);
    QPointer<AppDelegate> self(this);
    NestedEventLoop::whenNoneRuns([self, closing] {
        if (!self)
            return;
        if (closing)
            self->releaseClosed(closing);
        if (self->m_controllers.empty() && !self->m_terminating)
            self->terminate();
    });
}

void AppDelegate::releaseClosed(BoardController* controller)
{
    const auto it = std::find_if(m_controllers.begin(), m_controllers.end(),
        [controller](const auto& owned) { return owned.get() == controller; });
    if (it != m_controllers.end())
        m_controllers.erase(it);
}

} // namespace mosaro
