#pragma once

#include "platform/Menu.h"
#include "platform/View.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class QMenuBar;

namespace mosaro {

class WindowDelegate;

// A top-level window with the state the program reasons about kept as our own: the level, the
// alpha (never read back from the toolkit), input transparency, full screen with a will/did pair,
// which window is key, the minimum content size and the document state shown in the title.
// The content view fills the window below its menu bar, with y growing upward.
class Window : public QWidget
{
    Q_OBJECT
public:
    enum class Level { normal, floating };

    explicit Window(QSizeF contentSize);
    ~Window() override;

    View* contentView() const { return m_contentView; }
    void setDelegate(WindowDelegate* delegate) { m_delegate = delegate; }
    WindowDelegate* delegate() const { return m_delegate; }

    // The size of the content layout rectangle (the window without its menu bar).
    QSizeF contentSize() const;
    void setContentSize(QSizeF size);
    void setMinContentSize(QSizeF size);
    QSizeF minContentSize() const { return m_minContentSize; }
    // Shows the menu in the window's menu bar. The window has one bar, made on first use and kept
    // for its life: its menus are updated in place, never swapped, since Qt may be handling a
    // choice in one of them while a nested event loop runs (MenuRenderer::updateMenuBar).
    void showMenu(const MenuPtr& menu);
    // The bar when it has been made.
    QMenuBar* menuBarWidget() const { return m_menuBar; }

    QString title() const { return windowTitle(); }
    void setTitle(const QString& title) { setWindowTitle(title); }
    bool isDocumentEdited() const { return m_documentEdited; }
    void setDocumentEdited(bool edited) { m_documentEdited = edited; }
    std::optional<QUrl> representedURL() const { return m_representedURL; }
    void setRepresentedURL(std::optional<QUrl> url) { m_representedURL = std::move(url); }

    Level level() const { return m_level; }
    // The windows that board windows open follow (ModalLevel): while any shown window floats
    // above others, they come up above it.
    void setLevel(Level level);
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    bool ignoresMouseEvents() const { return m_ignoresMouseEvents; }
    void setIgnoresMouseEvents(bool ignores);

    // Whether the window's state includes full screen now, and the switch with its will/did pair.
    bool styleIncludesFullScreen() const { return isFullScreen(); }
    void toggleFullScreen();

    // Centres the window on its screen's available area.
    void center();
    // Keeps the whole window, its frame included, inside its screen's available area: shrinks
    // and moves it now, and once more when the window system has framed it (the size of a
    // title bar is only known then). Placing the window with setFrameOnScreen ends the watch.
    void keepInsideAvailableArea();
    // Moves the window a step down and right of another open window, within that screen.
    void cascadeFrom(const Window& newest);
    // The size of the main screen's area that windows may take (no panels or docks); empty when
    // there is no screen.
    static QSizeF availableScreenSize();
    // Places the whole window (menu bar included) at a frame in the toolkit's global coordinates;
    // with display, lays out and repaints at once, for the check modes.
    void setFrameOnScreen(const QRectF& frame, bool display);
    // Lays out what asked for it and repaints every view now; the check modes never wait for the
    // event loop to paint.
    void display();
    // The frame on the screen, in the toolkit's global coordinates.
    QRectF frameOnScreen() const { return QRectF(frameGeometry()); }

    // Key window: the one window that gets keys and whose menu is the main menu; tracked by us,
    // updated at once when a window is brought to the front or closed, and from activation.
    bool isKeyWindow() const { return s_keyWindow == this; }
    static Window* keyWindow() { return s_keyWindow; }
    void makeKeyAndOrderFront();
    void becomeKey();

    // Closes as a click on the close button would: the delegate may refuse.
    void performClose() { close(); }
    bool isClosed() const { return m_closed; }

    // A press arriving within this time of an activation by the window system counts as the
    // press that activated the window (X11 activates before it delivers the press).
    static constexpr double activationPressWindow = 0.25;
    // How long a new window looks for the frame the window system adds, and how often
    // (milliseconds).
    static constexpr int framingWait = 3000;
    static constexpr int framingPollInterval = 50;

    // Whether the last left press arrived while the window was not key, so the views can keep
    // that activating click out of a double click; a view that has noted it clears it.
    bool clickActivatedWindow() const { return m_clickActivatedWindow; }
    void clearActivationClick() { m_clickActivatedWindow = false; }

protected:
    void setClickActivatedWindow(bool activated) { m_clickActivatedWindow = activated; }
    // Called for every mouse press the window system delivers to this window, before any view
    // sees it; wasKey is whether the window was key and not just activated by this press.
    virtual void willDeliverPress(const QMouseEvent& event, bool wasKey);
    // Escape that no view took.
    virtual void cancelOperation() { }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Transition { none, entering, exiting };

    double menuBarHeight() const;
    void fitInsideAvailableArea();
    bool isFramed() const;
    void layoutWindow();
    void resignKey();
    void applyFlag(Qt::WindowType flag, bool on);

    static inline QPointer<Window> s_keyWindow;

    View* m_contentView = nullptr;
    QMenuBar* m_menuBar = nullptr;
    WindowDelegate* m_delegate = nullptr;
    QSizeF m_minContentSize;
    QSizeF m_lastContentSize;
    bool m_documentEdited = false;
    std::optional<QUrl> m_representedURL;
    Level m_level = Level::normal;
    double m_alpha = 1;
    bool m_ignoresMouseEvents = false;
    Transition m_transition = Transition::none;
    bool m_closed = false;
    bool m_pressFilterInstalled = false;
    double m_activatedAt = -1;
    bool m_clickActivatedWindow = false;
    bool m_fitWhenFramed = false;
};

} // namespace mosaro
