#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <vector>

namespace mosaro {

class BoardController;

// Keeps the board windows of the running application: opens the first one, routes files opened
// from the desktop or the command line, and runs the quit sequence, which asks every edited
// window in turn before anything is dropped. A controller is released once its window closed.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // The running delegate, set when launching has finished.
    static AppDelegate* shared();

    // In creation order; the last is the newest open window.
    const std::vector<std::unique_ptr<BoardController>>& controllers() const { return m_controllers; }

    // Opens the first window and the files named by the arguments (the program path first).
    void applicationDidFinishLaunching(const QStringList& arguments);
    // Files opened from the desktop or given at launch.
    void openURLs(const QList<QUrl>& urls);
    // The quit sequence: true when the application may end now. Every window stores its size and
    // commits its note; every edited window comes to the front and asks; Cancel stops the quit.
    // While a window asks already (before closing, before opening a board, or for this quit),
    // its question comes forward and nothing is asked twice: false, and a quit that came while
    // the window asked for another reason goes on once that answer lets it.
    bool applicationShouldTerminate();
    // Runs the quit sequence and ends the event loop when it allows.
    void terminate();
    // Opens a window when none is visible; always true.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // Creates, registers and shows one board window.
    BoardController* newWindow();
    // Registers a window made elsewhere and brings it to the front.
    BoardController* addController(std::unique_ptr<BoardController> controller);

    // A controller's window is closing; the controller is released once the close is done, and
    // the application ends when no board window is left.
    void controllerWindowWillClose(BoardController* controller);
    // A window's unsaved-changes question has been answered (and a Save done): goOn when its
    // board may be dropped. A quit that waits for it goes on, or ends when it may not.
    void questionAnswered(bool goOn);

    bool isTerminating() const { return m_terminating; }

private:
    void releaseClosed(BoardController* controller);

    std::vector<std::unique_ptr<BoardController>> m_controllers;
    bool m_terminating = false;
    // The quit sequence is asking its windows.
    bool m_quitAsking = false;
    // A quit waits for the answer of a question that was up before it.
    bool m_quitWaits = false;
};

} // namespace mosaro
