/*
 * Opens the Settings, shortcut editor and About windows, and the web and mail addresses that go
 * with them. Each window is built on first use, kept in a member and shown again on later calls,
 * so those members are null until then. The addresses come from BuildSettings and go out through
 * openOrShowAddress, which falls back to an alert with the address in its text. Settings changes
 * come back through applySettingsFromUI, which brings the board, tooltips, status and header up to
 * date.
 */
#include "shell/BoardController.h"

#include "canvas/BoardView.h"
#include "canvas/HoverButton.h"
#include "focus/HeaderBar.h"
#include "platform/Alert.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/ModalLevel.h"
#include "platform/Workspace.h"
#include "shell/AboutTitleField.h"
#include "shell/MosaroWindow.h"
#include "shell/SettingsWindowController.h"
#include "shell/ShortcutEditorController.h"
#include "stores/BuildSettings.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace mosaro {

namespace {

// show() alone would leave a window that is already visible behind the others, so it is also
// raised and given the focus.
void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Uses the screen that `over` is on, or the primary one, and its area free of taskbars and docks.
// The window's size must be final before the call: 400 by 300 on a free area of 1920 by 1040 at
// the origin has its centre at (959, 519) and moves to (759, 369). Without a screen the window
// stays where it is.
void centerOnScreen(QWidget* window, QWidget* over)
{
    QScreen* screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

// White text at the given opacity. The label has no parent yet; the layout it is added to hands it
// to the window. Plain text format keeps any markup in the text from being interpreted.
QLabel* aboutLabel(const QString& text, double size, double alpha)
{
    auto* label = new QLabel(text);
    label->setFont(Fonts::system(size));
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, float(alpha)));
    label->setPalette(palette);
    return label;
}

} // namespace

QUrl BoardController::aboutURL()
{
    return QUrl(QStringLiteral("https://") + BuildSettings::webHost() + QLatin1Char('/'));
}

QString BoardController::aboutHost()
{
    return BuildSettings::webHost();
}

QString BoardController::feedbackAddress()
{
    return BuildSettings::feedbackAddress();
}

QUrl BoardController::feedbackURL()
{
    // The subject is already percent-encoded, since a space can't stand in a mailto address.
    return QUrl(QStringLiteral("mailto:") + feedbackAddress() + QStringLiteral("?subject=Mosaro%20feedback"));
}

QString BoardController::copyrightLine()
{
    return QStringLiteral("© 2026 The Mosaro developers");
}

// An empty build version shows as 1.0.0, so the About window never has a bare "v". The update
// check reads the build's version directly, without this fallback.
QString BoardController::marketingVersion()
{
    const QString version = BuildSettings::version();
    return version.isEmpty() ? QStringLiteral("1.0.0") : version;
}

SettingsWindowController* BoardController::settingsWindowForTesting() const
{
    return m_settingsWindow;
}

ShortcutEditorController* BoardController::shortcutEditorForTesting() const
{
    return m_shortcutsWindow;
}

QWidget* BoardController::aboutWindowForTesting() const
{
    return m_aboutWindow;
}

void BoardController::showSettings()
{
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindowController(this, m_window.get());
        ModalLevel::keepAboveWindowsOnTop(m_settingsWindow);
    }
    // Loaded at every opening, not just the first, because the window is reused.
    m_settingsWindow->load();
    centerOnScreen(m_settingsWindow, m_window.get());
    bringToFront(m_settingsWindow);
}

// The new settings are applied first; the steps after it refresh what is already on screen. The
// board, window and header are each tested, so this can run while one of them is absent.
void BoardController::applySettingsFromUI()
{
    applySettings();
    if (m_board)
        m_board->tooltipsSettingChanged();
    if (m_window)
        refreshTooltips(m_window->contentView());
    updateStatus();
    if (m_header)
        m_header->apply(headerBarState());
    if (m_board)
        m_board->setNeedsDisplay();
}

// Walks the widget tree depth first. Children that are windows of their own, such as dialogs
// parented to this view, are left out along with everything below them, and so are children that
// aren't widgets, such as layouts.
void BoardController::refreshTooltips(QWidget* view)
{
    if (!view)
        return;
    if (auto* button = qobject_cast<HoverButton*>(view))
        button->refreshTooltipSetting();
    for (QObject* child : view->children())
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow())
            refreshTooltips(widget);
}

void BoardController::showShortcutsEditor()
{
    if (!m_shortcutsWindow) {
        m_shortcutsWindow = new ShortcutEditorController(this, m_window.get());
        ModalLevel::keepAboveWindowsOnTop(m_shortcutsWindow);
    }
    centerOnScreen(m_shortcutsWindow, m_window.get());
    m_shortcutsWindow->show();
}

void BoardController::showAbout()
{
    // Later calls bring back the same window where it was left; only the first one centres it.
    if (m_aboutWindow) {
        bringToFront(m_aboutWindow);
        return;
    }
    // A dialog for its Escape, which closes it; a window by type, so it is stacked as Settings is.
    auto* window = new QDialog(m_window.get(),
        Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    window->setWindowTitle(QStringLiteral("About Mosaro"));
    // Closing only hides the dialog, so m_aboutWindow stays valid for the next call.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setFixedWidth(aboutContentWidth);

    auto* title = new AboutTitleField(QStringLiteral("Mosaro"));
    title->setFont(Fonts::system(18, QFont::DemiBold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    title->setAlignment(Qt::AlignHCenter);
    title->setToolTip(aboutHost());
    // The click handler holds a guarded pointer, so a click after the controller is gone does
    // nothing.
    QPointer<BoardController> self(this);
    title->onClick = [self] {
        if (self)
            self->openAboutLink();
    };

    auto* description = aboutLabel(
        QStringLiteral(
            "Mosaro is a reference board for artists. It collects images and notes, arranges "
            "them and transforms them on an unbounded canvas. Flip, rotate or zoom the view to see "
            "your collection in a new way."),
        12, 0.55);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    // The 24 matches the left and right margins of the layout below. The wrapped description needs
    // a fixed width for its height to be worked out.
    const int textWidth = aboutContentWidth - 2 * 24;
    title->setFixedWidth(textWidth);
    description->setFixedWidth(textWidth);

    auto* notice = aboutLabel(copyrightLine(), 11, 0.3);
    auto* version = aboutLabel(QStringLiteral("v") + marketingVersion(), 11, 0.3);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(24, 20, 24, 12);
    layout->setSpacing(8);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(description, 0, Qt::AlignHCenter);
    // Adds to the layout's own spacing of 8, which makes the gap above the bottom row 12.
    layout->addSpacing(12 - 8);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(notice, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    bottom->addWidget(version, 0, Qt::AlignVCenter);
    layout->addLayout(bottom);

    // The size is settled before centring, which reads the window's width and height.
    window->adjustSize();
    window->setFixedSize(window->sizeHint());
    centerOnScreen(window, m_window.get());
    m_aboutWindow = window;
    ModalLevel::keepAboveWindowsOnTop(window);
    bringToFront(window);
}

void BoardController::openAboutLink()
{
    const QUrl url = aboutURL();
    // If the address can't be opened, the alert goes over the About window when there is one,
    // otherwise over the main window.
    openOrShowAddress(url, QStringLiteral("Visit ") + url.toDisplayString(), webAddressHint(),
        m_aboutWindow ? m_aboutWindow.get() : m_window.get());
}

void BoardController::sendFeedback()
{
    openOrShowAddress(feedbackURL(), QStringLiteral("Send feedback to ") + feedbackAddress(),
        QStringLiteral("You can send a message from your preferred email service."), m_window.get());
}

QString BoardController::webAddressHint()
{
    return QStringLiteral("You can open the address in your preferred web browser.");
}

// The alert appears only when the system can't open the URL. The message should therefore contain
// the address itself, so the user can still read it and use it elsewhere.
void BoardController::openOrShowAddress(
    const QUrl& url, const QString& message, const QString& informativeText, QWidget* over)
{
    if (Workspace::openURL(url))
        return;
    Alert alert;
    alert.style = Alert::Style::informational;
    alert.message = message;
    alert.informativeText = informativeText;
    alert.run(over);
}

} // namespace mosaro
