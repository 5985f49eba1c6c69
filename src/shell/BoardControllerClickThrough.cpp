/*
 * Lets the mouse fall through the board window and brings it back, keeping a way out open all the
 * while. Entering first makes sure of a global hot key or a tray, then sets m_isClickThrough,
 * hides the hover controls and bars, lays out again and puts up the status item. Its menu and the
 * hot key both lead to exitClickThrough, which takes these steps back. Both directions read
 * topInset before the flag changes, because the layout at the end needs the old inset to hold the
 * board still.
 */
#include "shell/BoardController.h"

#include "canvas/BoardView.h"
#include "canvas/BottomControls.h"
#include "focus/FocusView.h"
#include "focus/PlaybackBar.h"
#include "platform/CheckMode.h"
#include "platform/GlobalHotKey.h"
#include "platform/NestedEventLoop.h"
#include "shell/AppDelegate.h"
#include "shell/MosaroWindow.h"
#include "shell/PassthroughLabel.h"
#include "stores/ShortcutStore.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace mosaro {

namespace {

// The status item's symbol: an arrow pointer, drawn in white for dark panels.
QIcon pointerSymbol()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(9, 4);
    arrow.lineTo(9, 26);
    arrow.lineTo(14.5, 20.5);
    arrow.lineTo(18.5, 29);
    arrow.lineTo(22, 27.5);
    arrow.lineTo(18, 19.5);
    arrow.lineTo(25, 19.5);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    // Painting is finished before the icon takes the pixmap, since a pixmap should not be copied
    // while a painter is active on it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// Asking has an effect: the hot key is registered here, as only the attempt shows whether it can
// be had. When the answer is false m_hotKey is null, so a refused entry has nothing to release.
bool BoardController::clickThroughHasWayOut()
{
    if (CheckMode::isActive())
        return true;
    registerExitHotKey();
    const bool tray = statusTrayAvailableForTesting.value_or(QSystemTrayIcon::isSystemTrayAvailable());
    return m_hotKey != nullptr || tray;
}

void BoardController::enterClickThrough()
{
    if (m_isClickThrough)
        return;
    // A window that ignores the mouse must leave a way back: the tray item or the hot key.
    if (!clickThroughHasWayOut()) {
        toast(QStringLiteral("Click-through unavailable \u2014 no tray icon or hot key to exit"));
        return;
    }
    // The mouse can no longer finish a frame resize once the window ignores it, so one under way
    // is dropped first.
    if (m_board && m_board->frameResizeActive())
        m_board->cancelFrameResize();

    const double previousInset = topInset();
    m_isClickThrough = true;
    if (m_window)
        m_window->setIgnoresMouseEvents(true);
    // Set by hand, because the window stops following the pointer from here on.
    m_pointerInWindow = false;

    if (m_board) {
        m_board->hideHoverControls();
        m_board->setSuppressImageControls(true);
        m_board->setCursor(Qt::ArrowCursor);
    }
    updateHeaderVisibility();
    for (View* view :
        std::initializer_list<View*>{m_bottomBar, m_playbackBar, m_statusLabel, m_itemCountLabel})
        if (view)
            view->setHidden(true);
    if (m_focusView)
        m_focusView->setClickThrough(true);
    layoutKeepingBoardInPlace(previousInset);

    if (!m_statusItem) {
        m_statusItem = std::make_unique<QSystemTrayIcon>(pointerSymbol());
        m_statusItem->setToolTip(
            QStringLiteral("Board is ignoring the mouse \u2014 choose Exit Click-Through to interact"));
        // The menu has no parent and setContextMenu does not take ownership, so the handler on the
        // item's destroyed signal is what frees it.
        auto* menu = new QMenu();
        // Chosen from this menu, Quit may ask about an edited board while the hot key takes the
        // item away: the menu goes only once no alert runs over its choice.
        QObject::connect(m_statusItem.get(), &QObject::destroyed,
            [guarded = QPointer<QMenu>(menu)] { NestedEventLoop::deleteWhenNoneRuns(guarded); });
        menu->addAction(QStringLiteral("Click-Through On"))->setEnabled(false);
        menu->addSeparator();
        QPointer<BoardController> self(this);
        connect(menu->addAction(QStringLiteral("Exit Click-Through")), &QAction::triggered, this, [self] {
            if (self)
                self->exitClickThrough();
        });
        menu->addSeparator();
        connect(menu->addAction(QStringLiteral("Quit Mosaro")), &QAction::triggered, this, [] {
            if (auto* app = AppDelegate::shared())
                app->terminate();
        });
        m_statusItem->setContextMenu(menu);
        // A click on the item opens the same menu; some trays only report the click.
        connect(m_statusItem.get(), &QSystemTrayIcon::activated, menu,
            [menu](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click opens the menu here; a context click already does so through
                // setContextMenu.
                if (reason == QSystemTrayIcon::Trigger)
                    menu->popup(QCursor::pos());
            });
        m_statusItem->show();
    }
    // Does nothing when the way-out check has already registered the key; in check mode that check
    // returns early, so this is the first attempt.
    registerExitHotKey();

    const auto combo = ShortcutStore::effectiveCombo(QStringLiteral("clickThrough"));
    toast(combo ? QStringLiteral("Click-through on \u2014 ") + ShortcutStore::keyText(combo)
                + QStringLiteral(" to exit")
                : QStringLiteral("Click-through on \u2014 use the menu bar to exit"));
}

void BoardController::exitClickThrough()
{
    if (!m_isClickThrough)
        return;
    const double previousInset = topInset();
    m_isClickThrough = false;
    if (m_window)
        m_window->setIgnoresMouseEvents(false);
    removeStatusItem();
    unregisterExitHotKey();

    if (m_board) {
        m_board->hideHoverControls();
        m_board->setSuppressImageControls(false);
    }
    if (m_focusView)
        m_focusView->setClickThrough(false);
    updateHeaderVisibility();
    // Entry forced this to false, so it is worked out afresh from where the cursor is now, ahead
    // of the bar updates below.
    m_pointerInWindow = m_window && m_window->frameOnScreen().contains(QPointF(QCursor::pos()));
    updateBottomBarVisibility();
    updatePlaybackBar();
    layoutKeepingBoardInPlace(previousInset);
    updateStatus();
    toast(QStringLiteral("Click-through off"));
    focusPresentedView();
}

void BoardController::toggleClickThrough()
{
    if (m_isClickThrough)
        exitClickThrough();
    else
        enterClickThrough();
}

// Can be called repeatedly, as a held key is kept. With no combo set, or one that has no X11 form,
// m_hotKey stays null.
void BoardController::registerExitHotKey()
{
    if (m_hotKey)
        return;
    const auto combo = ShortcutStore::effectiveCombo(QStringLiteral("clickThrough"));
    if (!combo)
        return;
    const auto key = ShortcutStore::x11HotKey(*combo);
    if (!key)
        return;
    QPointer<BoardController> self(this);
    // A failed registration is silent: the status item stays the way out.
    m_hotKey = GlobalHotKey::registerKey(*key, [self] {
        if (self)
            self->exitClickThrough();
    });
}

void BoardController::unregisterExitHotKey()
{
    // A null m_hotKey makes the next registration look the combo up again, so a changed shortcut
    // is picked up on the next entry.
    m_hotKey.reset();
}

void BoardController::pressExitHotKeyForTesting()
{
    if (m_hotKey)
        m_hotKey->pressForTesting();
}

void BoardController::removeStatusItem()
{
    if (!m_statusItem)
        return;
    m_statusItem->hide();
    // Destroying the item emits destroyed, which hands its menu on for deletion; the null pointer
    // makes the next entry build both anew.
    m_statusItem.reset();
}

void BoardController::toggleAlwaysOnTopPublic()
{
    // Goes through execute, so the gesture, note and lock steps apply as they do for a key press.
    execute(QStringLiteral("alwaysOnTop"));
}

} // namespace mosaro
