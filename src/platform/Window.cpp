/*
 * Runs a top-level window with a content view below an optional menu bar, and tells a delegate
 * about size, key status, full screen and closing. Size changes come to layoutWindow, which places
 * bar and content and reports a content size that differs from the last. One window at a time is
 * key, held in the shared s_keyWindow and changed by becomeKey and resignKey. Level, mouse
 * transparency and alpha are stored so that each show can apply them again. Once m_closed is set,
 * the window no longer becomes key.
 */
#include "platform/Window.h"

#include "platform/EventClock.h"
#include "platform/MenuRenderer.h"
#include "platform/ModalLevel.h"
#include "platform/WindowCascade.h"
#include "platform/WindowDelegate.h"
#include "platform/WindowFit.h"
#include "platform/X11InputShape.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <cmath>

namespace mosaro {

Window::Window(QSizeF contentSize)
    : QWidget(nullptr)
{
    m_contentView = new View(this);
    // Closing hides the window without deleting it, so pointers to it stay good until its owner
    // destroys it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setContentSize(contentSize);
}

Window::~Window()
{
    if (s_keyWindow == this)
        s_keyWindow = nullptr;
    m_delegate = nullptr;
}

double Window::menuBarHeight() const
{
    // isHidden() is asked, not isVisible(): the bar of a window not shown yet is invisible but
    // still needs its room.
    if (!m_menuBar || m_menuBar->isHidden() || m_menuBar->isNativeMenuBar())
        return 0;
    return m_menuBar->sizeHint().height();
}

QSizeF Window::contentSize() const
{
    return m_contentView->frame().size();
}

void Window::setContentSize(QSizeF size)
{
    resize(int(std::lround(size.width())), int(std::lround(size.height() + menuBarHeight())));
    // A hidden window gets its resize event only when shown; lay out now so the model is right.
    layoutWindow();
}

void Window::setMinContentSize(QSizeF size)
{
    m_minContentSize = size;
    // Rounded up, so the minimum does not fall below a fractional content size: 200.2 becomes 201.
    setMinimumSize(int(std::ceil(size.width())), int(std::ceil(size.height() + menuBarHeight())));
}

void Window::showMenu(const MenuPtr& menu)
{
    // Both are read before the bar changes: the size to give back to the content, and the height
    // to compare with.
    const QSizeF content = contentSize();
    const double barHeight = menuBarHeight();
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setNativeMenuBar(false);
        // A child added to a window already shown starts hidden, and a hidden bar would count as
        // having no height.
        m_menuBar->show();
    }
    MenuRenderer::updateMenuBar(m_menuBar, menu);
    if (menuBarHeight() == barHeight)
        return;
    // The minimum goes first, because resizing is held to it. With a minimum content height of 100
    // and a bar shrinking from 30 to 20, the old minimum of 130 would keep the window from
    // reaching 120.
    setMinContentSize(m_minContentSize);
    // The content keeps its size; the window grows or shrinks by the bar.
    setContentSize(content);
}

void Window::layoutWindow()
{
    const double bar = menuBarHeight();
    if (m_menuBar)
        m_menuBar->setGeometry(0, 0, width(), int(bar));
    // The window is not a View, so this y counts from the top: with a bar of 24 in a window 600
    // high, the content starts at 24 and is 576 high. A window lower than its bar gives the
    // content no height.
    m_contentView->setFrame(QRectF(0, bar, width(), std::max(0.0, height() - bar)));
    const QSizeF size = contentSize();
    // The same size can arrive twice, from setContentSize and then from the resize event. It is
    // stored before the delegate is told, so a layout the delegate sets off does not report it
    // again.
    if (size != m_lastContentSize) {
        m_lastContentSize = size;
        if (m_delegate)
            m_delegate->windowDidResize();
    }
}

void Window::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutWindow();
}

void Window::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Presses reach the toolkit's window object once before they are spread over the views.
    if (!m_pressFilterInstalled && windowHandle()) {
        windowHandle()->installEventFilter(this);
        m_pressFilterInstalled = true;
    }
    // Flags changed while the window was shown went to the window object and not to the widget, so
    // the stored values are applied at every show.
    applyFlag(Qt::WindowStaysOnTopHint, m_level == Level::floating);
    applyFlag(Qt::WindowTransparentForInput, m_ignoresMouseEvents);
    setWindowOpacity(m_alpha);
    if (m_level == Level::floating)
        ModalLevel::windowsKeptOnTopChanged();
}

void Window::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_level == Level::floating)
        ModalLevel::windowsKeptOnTopChanged();
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle()
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        // The click that activates a window arrives just after the activation itself. A press this
        // soon is therefore reported as one on a window that was not key yet. A negative
        // m_activatedAt does not count as recent.
        const bool justActivated
            = m_activatedAt >= 0 && EventClock::now() - m_activatedAt < activationPressWindow;
        willDeliverPress(*static_cast<QMouseEvent*>(event), isKeyWindow() && !justActivated);
    }
    return QWidget::eventFilter(watched, event);
}

void Window::willDeliverPress(const QMouseEvent&, bool)
{
}

void Window::applyFlag(Qt::WindowType flag, bool on)
{
    // Changing the widget's flags on a shown window hides it; the window object takes them live.
    if (QWindow* handle = windowHandle(); handle && isVisible())
        handle->setFlag(flag, on);
    else
        setWindowFlag(flag, on);
}

void Window::setLevel(Level level)
{
    if (level == m_level)
        return;
    m_level = level;
    applyFlag(Qt::WindowStaysOnTopHint, level == Level::floating);
    ModalLevel::windowsKeptOnTopChanged();
}

void Window::setAlphaValue(double alpha)
{
    m_alpha = alpha;
    setWindowOpacity(alpha);
}

void Window::setIgnoresMouseEvents(bool ignores)
{
    if (ignores == m_ignoresMouseEvents)
        return;
    m_ignoresMouseEvents = ignores;
    applyFlag(Qt::WindowTransparentForInput, ignores);
    // Clearing the flag leaves the window taking clicks only over its present size.
    if (!ignores)
        X11InputShape::reset(windowHandle());
}

void Window::toggleFullScreen()
{
    if (isFullScreen()) {
        // Noted before the state changes, so that changeEvent knows the delegate has already had
        // the first half.
        m_transition = Transition::exiting;
        if (m_delegate)
            m_delegate->windowWillExitFullScreen();
        // Just the full-screen bit is cleared, so a window that was maximized before goes back to
        // being maximized.
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    } else {
        m_transition = Transition::entering;
        if (m_delegate)
            m_delegate->windowWillEnterFullScreen();
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
}

void Window::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        const bool was = change->oldState() & Qt::WindowFullScreen;
        const bool now = isFullScreen();
        // Maximizing and minimizing arrive here as well, but leave the full-screen state as it
        // was.
        if (now != was) {
            // The window system may switch on its own; the delegate still gets both halves.
            const Transition expected = now ? Transition::entering : Transition::exiting;
            if (m_transition != expected && m_delegate) {
                if (now)
                    m_delegate->windowWillEnterFullScreen();
                else
                    m_delegate->windowWillExitFullScreen();
            }
            // Reset before the delegate is told, so that a toggle it starts from its handler is
            // not wiped out afterwards. The layout comes first too, so the delegate finds the new
            // content size.
            m_transition = Transition::none;
            layoutWindow();
            if (m_delegate) {
                if (now)
                    m_delegate->windowDidEnterFullScreen();
                else
                    m_delegate->windowDidExitFullScreen();
            }
        }
    } else if (event->type() == QEvent::ActivationChange && !m_closed) {
        if (isActiveWindow()) {
            // Recorded even if the window is key already, since makeKeyAndOrderFront makes it key
            // without waiting for the activation.
            m_activatedAt = EventClock::now();
            becomeKey();
        } else if (isKeyWindow()) {
            // When another window here has become key first, becomeKey has already told this one's
            // delegate, and the check above keeps it from hearing twice.
            resignKey();
        }
    }
}

void Window::center()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

void Window::keepInsideAvailableArea()
{
    // Fits at once with the margins known so far; without a frame they are zero, so the fit is
    // repeated when the frame appears.
    fitInsideAvailableArea();
    if (isFramed())
        return;
    // The window system frames a new window after it is shown and tells nothing when it has:
    // the frame is looked for a few times a second until it is there.
    m_fitWhenFramed = true;
    // A child of the window, so the watch ends with it if the window is destroyed first.
    auto* poll = new QTimer(this);
    poll->setInterval(framingPollInterval);
    int polls = framingWait / framingPollInterval;
    connect(poll, &QTimer::timeout, this, [this, poll, polls]() mutable {
        // setFrameOnScreen clears the flag, and the next poll then ends the watch without moving
        // the window.
        if (m_fitWhenFramed && isFramed()) {
            m_fitWhenFramed = false;
            fitInsideAvailableArea();
        }
        // A window system that adds no frame never reports one; the watch ends all the same.
        if (!m_fitWhenFramed || --polls <= 0) {
            m_fitWhenFramed = false;
            poll->deleteLater();
        }
    });
    poll->start();
}

bool Window::isFramed() const
{
    return windowHandle() && !windowHandle()->frameMargins().isNull();
}

void Window::fitInsideAvailableArea()
{
    // In these states the window system decides the size, and fitting would work against it.
    if (isFullScreen() || isMaximized())
        return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The rectangle without the frame: geometry() leaves the decorations out, while pos() and
    // move() count them in.
    const QRect client(geometry().topLeft(), size());
    const QRect fitted = WindowFit::inside(client, frame, minimumSize(), screen->availableGeometry());
    if (fitted.size() != size())
        resize(fitted.size());
    // A window's position is that of its frame.
    const QPoint origin = fitted.topLeft() - QPoint(frame.left(), frame.top());
    if (origin != pos())
        move(origin);
}

void Window::cascadeFrom(const Window& newest)
{
    const QScreen* screen = newest.screen() ? newest.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPointF origin = WindowCascade::origin(
        newest.frameOnScreen(), frameOnScreen().size(), QRectF(screen->availableGeometry()));
    move(int(std::lround(origin.x())), int(std::lround(origin.y())));
}

QSizeF Window::availableScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the result is an invalid size, negative both ways, not a zero one.
    return screen ? QSizeF(screen->availableGeometry().size()) : QSizeF();
}

void Window::setFrameOnScreen(const QRectF& frame, bool display)
{
    // A frame set explicitly wins over a fit still waiting for the decorations.
    m_fitWhenFramed = false;
    // The decorations the window system adds count as part of the frame, as a title bar does.
    const QSize decorations = frameGeometry().size() - size();
    move(int(std::lround(frame.x())), int(std::lround(frame.y())));
    // With a title bar of 28, a frame 400 high leaves 372 for the window itself. Before the window
    // is framed, nothing is taken off.
    resize(int(std::lround(frame.width())) - decorations.width(),
        int(std::lround(frame.height())) - decorations.height());
    layoutWindow();
    if (display)
        this->display();
}

void Window::display()
{
    // Requested layouts otherwise wait for the event loop; running them first lets the repaint
    // show their result.
    m_contentView->layoutIfNeeded();
    repaint();
}

void Window::makeKeyAndOrderFront()
{
    if (m_closed)
        return;
    if (!isVisible())
        show();
    raise();
    activateWindow();
    // Key status is taken at once. The activation that follows finds the window key already and
    // tells the delegate nothing more.
    becomeKey();
}

void Window::becomeKey()
{
    if (s_keyWindow == this || m_closed)
        return;
    // s_keyWindow changes before either delegate is told, so both see the new state, and the old
    // window resigns before the new one learns that it is key. QPointer turns null if the old
    // window is gone.
    QPointer<Window> previous = s_keyWindow;
    s_keyWindow = this;
    if (previous && previous->m_delegate)
        previous->m_delegate->windowDidResignKey();
    if (m_delegate)
        m_delegate->windowDidBecomeKey();
}

void Window::resignKey()
{
    if (s_keyWindow != this)
        return;
    s_keyWindow = nullptr;
    if (m_delegate)
        m_delegate->windowDidResignKey();
}

void Window::closeEvent(QCloseEvent* event)
{
    // A window already closed accepts another close without asking or telling the delegate again.
    if (m_closed) {
        event->accept();
        return;
    }
    if (m_delegate && !m_delegate->windowShouldClose()) {
        event->ignore();
        return;
    }
    // Set once the delegate has agreed and before the key status is given up, so activation
    // changes that closing brings about are ignored. The delegate hears of the lost key status
    // first, then of the closing.
    m_closed = true;
    resignKey();
    if (m_delegate)
        m_delegate->windowWillClose();
    event->accept();
}

void Window::keyPressEvent(QKeyEvent* event)
{
    // Escape with a modifier held is left to the toolkit like other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelOperation();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace mosaro
