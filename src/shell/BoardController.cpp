/*
 * Builds and runs one board window: it creates the window, the views and the overlays, places them
 * by hand and keeps them in step with the document. Layout starts at layoutContent and goes on to
 * the overlays, the playback bar, the bottom bar and the header. Changes in the document reach the
 * labels, the title and the bars through updateStatus and updateTitle, while a timer polls the
 * pointer to decide which controls show. The mode and the full-screen, click-through and pointer
 * flags steer all this, so code that changes one must run the matching update. The window must
 * exist before the views, and the views before any layout.
 */
#include "shell/BoardController.h"

#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/BottomControls.h"
#include "focus/FocusView.h"
#include "focus/HeaderBar.h"
#include "focus/PlaybackBar.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/GlobalHotKey.h"
#include "shell/AppDelegate.h"
#include "shell/BoardWindowSize.h"
#include "shell/MosaroWindow.h"
#include "shell/PassthroughLabel.h"
#include "shell/PassthroughView.h"
#include "stores/AppSettings.h"

#include <QCursor>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

QColor whiteAt(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// The window alpha a stored opacity gives. Its writers keep it within 0.2 to 1; a value edited
// into the settings file outside that range would make the window invisible or meaningless.
double usableOpacity(double stored)
{
    // std::clamp passes NaN through unchanged, so a value that is not finite is replaced by full
    // opacity first. After that 0.05 gives 0.2 and 3 gives 1.
    if (!std::isfinite(stored))
        return 1.0;
    return std::clamp(stored, 0.2, 1.0);
}

} // namespace

BoardController::BoardController()
{
    QSizeF contentSize = defaultContentSize;
    // A stored size counts only when both sides reach the restorable minimum; otherwise the
    // default stands. The cap to the screen stops at minimumContentSize, so on a very small screen
    // the content keeps its minimum even if that is more than the screen offers.
    if (const auto stored = BoardWindowSize::stored(); stored
        && stored->width() >= minimumRestorableSize.width()
        && stored->height() >= minimumRestorableSize.height()) {
        contentSize = *stored;
        // A size stored on a larger screen, or a damaged one, would put the window partly off
        // this screen; the fit below then takes the menu bar and the frame into account.
        if (const QSizeF screen = Window::availableScreenSize(); !screen.isEmpty())
            contentSize = contentSize.boundedTo(screen.expandedTo(minimumContentSize));
    }

    m_window = std::make_unique<MosaroWindow>(contentSize);
    m_window->setTitle(QStringLiteral("Mosaro"));
    m_window->setMinContentSize(minimumContentSize);
    m_window->contentView()->setBackgroundColor(Qt::black);
    m_window->setDelegate(this);

    buildViews();

    m_pointerTimer.setInterval(int(pointerTickInterval * 1000));
    m_pointerTimer.setTimerType(Qt::PreciseTimer);
    QPointer<BoardController> self(this);
    connect(&m_pointerTimer, &QTimer::timeout, this, [self] {
        if (self)
            self->pointerTick();
    });
    m_pointerTimer.start();
    connect(&m_importProgressTimer, &QTimer::timeout, this, [self] {
        if (self)
            self->showImportProgress();
    });

    // The header was added before the other views. Raising it puts it above them, which matters in
    // full screen, where it floats over the board instead of having a strip of its own.
    m_header->raise();

    layoutContent();
    m_window->center();
    m_window->makeKeyAndOrderFront();
    m_board->setFocus(Qt::OtherFocusReason);

    buildMenu();
    // With its menu bar (and at any scale) the window may be larger than the screen's free area:
    // it is shrunk and placed so that its frame lies inside, title bar and bottom edge included.
    m_window->center();
    m_window->keepInsideAvailableArea();
    applySettings();
    updateStatus();
}

BoardController::~BoardController()
{
    m_playbackEngine.stopAll();
    m_playbackEngine.setController(nullptr);
    m_pointerTimer.stop();
    m_toastTimer.cancel();
    m_noticeTimer.cancel();
    // Cut before the members go, so that no window event raised during the teardown lands in a
    // handler here that uses them.
    if (m_window)
        m_window->setDelegate(nullptr);
    // The views outlive this body (the window goes with the members); they must not call back.
    if (m_board)
        m_board->setHost(nullptr);
    if (m_bottomBar)
        m_bottomBar->setHost(nullptr, nullptr);
    if (m_header)
        m_header->detach();
    if (m_focusView)
        m_focusView->setHost(nullptr, nullptr);
    if (m_playbackBar)
        m_playbackBar->detach();
}

// Makes each view and adds it to the content view in the order they should stack: the labels come
// after the board and the bars, and the toast's plate before the toast's text. Toast and notice
// start at alpha 0 and are only ever faded, not hidden.
void BoardController::buildViews()
{
    View* content = m_window->contentView();

    m_header = new HeaderBar(this, this);
    content->addSubview(m_header);

    m_board = new BoardView(m_document.sharedScene());
    m_board->setHost(this);
    content->addSubview(m_board);

    m_focusView = new FocusView(m_document.sharedScene(), m_document.sharedNavigation());
    m_focusView->setHost(this, this);
    m_focusView->setHidden(true);
    content->addSubview(m_focusView);

    m_bottomBar = new BottomControls();
    m_bottomBar->setHost(this, this);
    content->addSubview(m_bottomBar);

    m_playbackEngine.setController(this);

    m_playbackBar = new PlaybackBar(this, &m_playbackEngine);
    m_playbackBar->setHidden(true);
    content->addSubview(m_playbackBar);

    m_statusLabel = makeOverlayLabel(11, statusLabelAlpha);
    m_itemCountLabel = makeOverlayLabel(11, statusLabelAlpha);
    m_toastLabel = makeOverlayLabel(12, toastLabelAlpha);
    m_toastLabel->setAlphaValue(0);

    m_toastBackground = new PassthroughView();
    m_toastBackground->setBackgroundColor(QColor::fromRgbF(0.08f, 0.08f, 0.08f, 0.95f));
    m_toastBackground->setCornerRadius(6);
    m_toastBackground->setBorder(1, whiteAt(0.12));
    m_toastBackground->setAlphaValue(0);

    // One label that draws its own plate: a warm outline tells it from a toast.
    m_noticeLabel = makeOverlayLabel(12, toastLabelAlpha);
    m_noticeLabel->setBackgroundColor(QColor::fromRgbF(0.08f, 0.08f, 0.08f, 0.95f));
    m_noticeLabel->setCornerRadius(6);
    m_noticeLabel->setBorder(1, QColor::fromRgbF(0.95f, 0.68f, 0.25f, 0.7f));
    m_noticeLabel->setAlignment(Qt::AlignHCenter);
    m_noticeLabel->setWrapsWords(true);
    m_noticeLabel->setHorizontalMargin(noticePadding);
    m_noticeLabel->setAlphaValue(0);

    content->addSubview(m_statusLabel);
    content->addSubview(m_itemCountLabel);
    content->addSubview(m_toastBackground);
    content->addSubview(m_toastLabel);
    content->addSubview(m_noticeLabel);
}

PassthroughLabel* BoardController::makeOverlayLabel(double size, double alpha)
{
    auto* label = new PassthroughLabel();
    label->setFont(Fonts::monospacedDigitSystem(size));
    label->setTextColor(whiteAt(alpha));
    return label;
}

BoardView* BoardController::board() const
{
    return m_board;
}

HeaderBar* BoardController::header() const
{
    return m_header;
}

HeaderBarState BoardController::headerBarState() const
{
    return HeaderBarState{isFocus(m_mode), isAlwaysOnTop(), m_document.fileURL(), m_document.isDirty()};
}

// Reports the click that activated the window once. Reading clears the mark, so a second call for
// the same click returns false.
bool BoardController::takeActivationClick()
{
    if (!m_window || !m_window->clickActivatedWindow())
        return false;
    m_window->clearActivationClick();
    return true;
}

BottomControls* BoardController::bottomBar() const
{
    return m_bottomBar;
}

FocusView* BoardController::focusView() const
{
    return m_focusView;
}

PlaybackBar* BoardController::playbackBar() const
{
    return m_playbackBar;
}

PlaybackBar* BoardController::playbackBarForTesting() const
{
    return m_playbackBar;
}

PassthroughLabel* BoardController::toastLabelForTesting() const
{
    return m_toastLabel;
}

PassthroughView* BoardController::toastBackgroundForTesting() const
{
    return m_toastBackground;
}

PassthroughLabel* BoardController::noticeLabelForTesting() const
{
    return m_noticeLabel;
}

// For callers that use the result without a check, unlike board(). The assertion is active only in
// builds that keep Q_ASSERT.
BoardView* BoardController::boardView() const
{
    Q_ASSERT(m_board);
    return m_board;
}

QString BoardController::zoomDisplay() const
{
    // Rounded to the nearest whole percent: a zoom of 0.667 shows as 67%, where a plain cast to
    // int would give 66%.
    return QString::number(std::lround(m_document.scene().camera.zoom * 100)) + QLatin1Char('%');
}

// Uses the window, the board and the focus view unchecked, so it must come after buildViews. Each
// run also puts the scene's background back to the default, whatever it was before.
void BoardController::applySettings()
{
    m_document.scene().background = Scene::defaultBackground;
    Appearance::applyDark();
    m_window->contentView()->setBackgroundColor(Qt::black);
    if (m_statusLabel)
        m_statusLabel->setTextColor(whiteAt(statusLabelAlpha));
    if (m_itemCountLabel)
        m_itemCountLabel->setTextColor(whiteAt(statusLabelAlpha));
    const AppSettings& settings = AppSettings::shared();
    m_window->setAlphaValue(usableOpacity(settings.windowOpacity()));
    m_window->setLevel(settings.alwaysOnTop() ? Window::Level::floating : Window::Level::normal);
    m_board->setNeedsDisplay();
    updateBottomBarVisibility();
    updateStatus();
    m_focusView->setNeedsDisplay();
    m_board->setNeedsDisplay();
}

// MARK: layout

double BoardController::topInset() const
{
    // Without its header the window shows the board up to its top edge.
    return m_isFullScreenPresentation || m_isClickThrough ? 0 : HeaderBar::height;
}

// previousInset is what topInset() gave before the caller changed a flag. The difference is in
// window units, and dividing by the zoom turns it into board units: an inset going from 40 to 0 at
// zoom 2 moves the camera's centre by -20. A zoom of 0 skips the shift, which would divide by it.
void BoardController::layoutKeepingBoardInPlace(double previousInset)
{
    const double inset = topInset();
    if (inset != previousInset && m_document.scene().camera.zoom > 0) {
        // A resized canvas keeps the board point at its top-left corner; this one grows or
        // shrinks at its top, so the board moves by the whole change to stay put on screen.
        m_document.scene().camera.center.ry() += (inset - previousInset) / m_document.scene().camera.zoom;
        m_board->setNeedsDisplay();
    }
    layoutContent();
}

void BoardController::layoutContent()
{
    if (!m_window || !m_window->contentView())
        return;
    const QRectF content = m_window->contentView()->bounds();
    const double W = content.width();
    const double H = content.height();

    if (m_isFullScreenPresentation) {
        const QSizeF size = HeaderBar::floatingSize;
        // Placed from the top right corner. If the content is narrower than the header, its left
        // edge stays at 0 and the right side is cut instead.
        m_header->setFrame(QRectF(std::max(0.0, W - size.width() - HeaderBar::floatingMargin),
            H - size.height() - HeaderBar::floatingMargin, size.width(), size.height()));
    } else {
        // y grows upwards in these coordinates, so H minus the height is the strip along the top
        // edge, and small y values lie at the bottom.
        m_header->setFrame(QRectF(0, H - HeaderBar::height, W, HeaderBar::height));
    }

    // A window shorter than its header would give a negative height here; the views get at least
    // 1.
    const QRectF presented(0, 0, W, std::max(1.0, H - topInset()));
    m_board->setFrame(presented);
    m_focusView->setFrame(presented);

    const double pw = BottomControls::preferredWidth;
    // A first place only: layoutBottomBar below moves the bar when the playback bar is in its way.
    m_bottomBar->setFrame(QRectF((W - pw) * 0.5, 30, pw, BottomControls::height));

    // The playback bar must be placed before the bottom bar, which reads its frame to keep clear
    // of it.
    layoutOverlays();
    layoutPlaybackBar();
    layoutBottomBar();
    updateHeaderVisibility();
}

void BoardController::layoutOverlays()
{
    if (!m_window || !m_statusLabel || !m_itemCountLabel || !m_toastLabel || !m_toastBackground
        || !m_noticeLabel)
        return;
    const QRectF content = m_window->contentView()->bounds();
    const double W = content.width();
    const double H = content.height();

    m_statusLabel->sizeToFit();
    m_statusLabel->setFrameOrigin(QPointF(14, 8));
    m_itemCountLabel->sizeToFit();
    // In a narrow window the count stops at the left margin instead of sliding out past the left
    // edge.
    m_itemCountLabel->setFrameOrigin(QPointF(std::max(14.0, W - m_itemCountLabel->frame().width() - 14), 8));

    m_toastLabel->sizeToFit();
    const double tw = m_toastLabel->frame().width();
    const double th = m_toastLabel->frame().height();
    // In full screen the toast has to clear the floating header with its margin. In a window the
    // header's height is used even while click-through hides it, so the toast's place does not
    // depend on that mode.
    const double inset = m_isFullScreenPresentation
        ? HeaderBar::floatingSize.height() + HeaderBar::floatingMargin + 8
        : HeaderBar::height;
    // The text with 12 on either side and 6 above and below: a text of 100 by 16 in a window 600
    // wide gives a plate of 124 by 28 at x 238.
    const QRectF plate((W - (tw + 24)) * 0.5, H - inset - (th + 12) - 24, tw + 24, th + 12);
    m_toastBackground->setFrame(plate);
    m_toastLabel->setFrameOrigin(QPointF(plate.x() + (plate.width() - tw) * 0.5, plate.y() + 6));

    // Below the toast's place, so the toast of the action that caused a notice never covers it.
    // Its sentences wrap to the window's width rather than lose their middle.
    const double noticeWidth = std::max(0.0, W - 32);
    const QSizeF notice = m_noticeLabel->fittingSize(noticeWidth);
    const double nw = std::min(notice.width(), noticeWidth);
    const double nh = notice.height() + 12;
    m_noticeLabel->setFrame(QRectF((W - nw) * 0.5, plate.y() - 8 - nh, nw, nh));

    // The labels are placed even when they are about to be hidden, so they stand right when they
    // show again.
    const bool hideLabels = isFocus(m_mode) || m_isClickThrough;
    m_statusLabel->setHidden(hideLabels);
    m_itemCountLabel->setHidden(hideLabels);
}

void BoardController::layoutPlaybackBar()
{
    // With the bar hidden, nothing below is updated: neither the strip's limit nor the rect the
    // board was told.
    if (!m_playbackBar || m_playbackBar->isHidden())
        return;
    const View* host = isFocus(m_mode) ? static_cast<View*>(m_focusView) : static_cast<View*>(m_board);
    const QRectF F = host->frame();
    const double minY = F.y();
    const double maxY = F.y() + F.height();
    // Set before preferredWidth is asked, so that the answer can respect it. The 16 is a margin of
    // 8 on both sides.
    m_playbackBar->maxStripWidthInWindow
        = std::max(1.0, F.width() - 16 - PlaybackBar::barWidth - PlaybackBar::gap);
    const double width = m_playbackBar->preferredWidth();
    const double height = PlaybackBar::expandedHeight;
    // Centred on the presented view but kept 8 from its edges. When the view is too short for
    // both, the bottom margin wins: from 0 to 100 with a bar of 200, the centre gives -50, the
    // upper limit -108, and both are raised to 8.
    const double y
        = std::min(std::max(F.center().y() - height / 2, minY + 8), std::max(maxY - height - 8, minY + 8));
    m_playbackBar->setFrame(QRectF(F.x() + 8, y, width, height));

    if (isFocus(m_mode)) {
        m_board->setHoverOverlayRect(std::nullopt);
    } else {
        // Tells the board, in its own coordinates, which part the bar covers. In focus mode the
        // bar lies over the focus view, so the board is given no rect.
        m_board->setHoverOverlayRect(m_board->convertRect(m_playbackBar->bounds(), m_playbackBar));
        layoutBottomBar();
    }
}

void BoardController::layoutBottomBar()
{
    if (!m_bottomBar || !m_window)
        return;
    const QRectF content = m_window->contentView()->bounds();
    const double W = content.width();
    const double H = content.height();
    const double pw = BottomControls::preferredWidth;
    QRectF rect((W - pw) * 0.5, 30, pw, BottomControls::height);
    if (isBoard(m_mode) && m_playbackBar && !m_playbackBar->isHidden()) {
        const QRectF bar = m_playbackBar->frame();
        if (rect.intersects(bar)) {
            const double barTop = bar.y() + bar.height();
            // moveTop sets y, which is the lower edge here. The bar goes 8 above the playback bar
            // unless that would carry it into the header: with H 700, an inset of 40 and a height
            // of 50 the limit is 602, so a playback bar ending at 560 gives 568 and one ending at
            // 620 gives 602.
            rect.moveTop(std::min(barTop + 8, std::max(30.0, H - topInset() - BottomControls::height - 8)));
        }
    }
    m_bottomBar->setFrame(rect);
}

void BoardController::updateHeaderVisibility()
{
    if (!m_header)
        return;
    const double width = m_window && m_window->contentView() ? m_window->contentView()->bounds().width() : 0;
    // In full screen the header floats over the focus view, so below this width it gives way to
    // the grid. The width decides, which is why each layout ends with this check.
    const bool narrowFullScreenGrid = m_isFullScreenPresentation && isFocus(m_mode) && m_focusView
        && m_focusView->isGridVisible() && width < HeaderBar::floatingMinimumContentWidth;
    m_header->setHidden(m_isClickThrough || narrowFullScreenGrid);
}

// The bottom bar shows only in board mode, with the pointer inside and no strip open;
// click-through counts as the pointer being away. Nothing here watches those conditions, so
// whoever changes the mode, a flag or the playback bar has to call this again.
void BoardController::updateBottomBarVisibility()
{
    const bool pointerAway = m_isClickThrough || !m_pointerInWindow;
    const bool stripShows = m_playbackBar && !m_playbackBar->isHidden() && m_playbackBar->isShowingStrip();
    if (m_bottomBar)
        m_bottomBar->setHidden(pointerAway || stripShows || isFocus(m_mode));
    if (m_board)
        m_board->setSuppressImageControls(stripShows || m_isClickThrough);
    if (m_focusView) {
        m_focusView->setFilmstripShowing(stripShows);
        m_focusView->setBottomBarVisible(m_pointerInWindow && !m_isClickThrough);
    }
}

void BoardController::pointerTick()
{
    if (m_isClickThrough || !m_window)
        return;
    // Compares the global cursor position with the window's frame on screen, so the answer is the
    // same whichever child view lies under the pointer. During click-through the last answer
    // stands.
    applyPointerInside(m_window->frameOnScreen().contains(QPointF(QCursor::pos())));
}

void BoardController::applyPointerInside(bool inside)
{
    // The timer brings the same answer tick after tick; only a change may go on, or the controls
    // would be updated on every one.
    if (inside == m_pointerInWindow)
        return;
    m_pointerInWindow = inside;
    updateBottomBarVisibility();
    if (isFocus(m_mode))
        updatePlaybackBar();
    if (!inside && m_board)
        m_board->hideHoverControls();
}

void BoardController::setPointerInWindowForTesting(bool inside)
{
    applyPointerInside(inside);
}

// MARK: labels, title, toast

void BoardController::updateStatus()
{
    // Both labels are created together in buildViews, so this check stands for the item count as
    // well.
    if (!m_statusLabel)
        return;
    QString status = zoomDisplay();
    if (const auto selected = m_document.scene().selection.size(); selected > 0)
        status += QStringLiteral(" \u00B7 ") + QString::number(selected) + QStringLiteral(" selected");
    m_statusLabel->setText(status);
    m_statusLabel->sizeToFit();

    const auto count = m_document.scene().items.size();
    m_itemCountLabel->setText(
        QString::number(count) + QStringLiteral(" item") + (count == 1 ? QString() : QStringLiteral("s")));
    m_itemCountLabel->sizeToFit();

    // The count is placed from its own width at the right edge, so new text needs a new layout.
    layoutOverlays();
    if (m_header)
        m_header->apply(headerBarState());
    refreshBottomBar();
}

void BoardController::refreshBottomBar()
{
    if (m_bottomBar)
        m_bottomBar->apply(BottomControlsState::of(
            m_document.scene().boardFlipped, m_boardLocked, !m_document.scene().items.empty()));
}

void BoardController::updateTitle()
{
    QString name = QStringLiteral("Untitled");
    const std::optional<QUrl>& fileURL = m_document.fileURL();
    if (fileURL) {
        const QString fileName = fileURL->fileName();
        // For trip.v2.mosaro the last dot is at 7 and the title is trip.v2. The dot of .mosaro is
        // at 0, and a name without one gives -1, so both are kept whole.
        const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
        // Only the last extension goes, and a name that is all extension stays whole.
        name = dot > 0 ? fileName.left(dot) : fileName;
    }
    if (m_window) {
        const bool edited = m_document.isDirty();
        m_window->setTitle(edited ? name + QStringLiteral(" \u2014 Edited") : name);
        m_window->setDocumentEdited(edited);
        m_window->setRepresentedURL(fileURL);
    }
    if (m_header)
        m_header->apply(headerBarState());
}

void BoardController::toast(const QString& message)
{
    if (!m_toastLabel || !m_toastBackground)
        return;
    m_toastLabel->setText(message);
    m_toastLabel->sizeToFit();
    layoutOverlays();
    // Drops the fade-out still pending from an earlier toast, which could otherwise take this one
    // away too soon.
    m_toastTimer.cancel();
    m_toastLabel->animateAlphaValue(1, toastFadeIn);
    m_toastBackground->animateAlphaValue(1, toastFadeIn);
    QPointer<BoardController> self(this);
    m_toastTimer.schedule(toastDuration, [self] {
        if (!self || !self->m_toastLabel || !self->m_toastBackground)
            return;
        self->m_toastLabel->animateAlphaValue(0, toastFadeOut);
        self->m_toastBackground->animateAlphaValue(0, toastFadeOut);
    });
}

void BoardController::showNotice(const QString& message)
{
    if (!m_noticeLabel)
        return;
    // A pending timer means the earlier notice is still up, and the new one joins it. The text
    // alone cannot tell, because a faded notice leaves its words in the label.
    const bool shown = m_noticeTimer.isPending() && !m_noticeLabel->text().isEmpty();
    // Each notice on a line of its own.
    m_noticeLabel->setText(shown ? m_noticeLabel->text() + QLatin1Char('\n') + message : message);
    // The notice's frame follows its wrapped text, so it has to grow before the added line can be
    // seen.
    layoutOverlays();
    m_noticeLabel->animateAlphaValue(1, toastFadeIn);
    QPointer<BoardController> self(this);
    m_noticeTimer.schedule(noticeDuration, [self] {
        if (self && self->m_noticeLabel)
            self->m_noticeLabel->animateAlphaValue(0, toastFadeOut);
    });
}

// MARK: inspection

QRectF BoardController::statusLabelFrameForTesting() const
{
    return m_statusLabel ? m_statusLabel->frame() : QRectF();
}

QRectF BoardController::itemCountLabelFrameForTesting() const
{
    return m_itemCountLabel ? m_itemCountLabel->frame() : QRectF();
}

bool BoardController::statusLabelIsHiddenForTesting() const
{
    // A label that does not exist counts as not hidden, so true means there is one and it is out
    // of sight.
    return m_statusLabel && m_statusLabel->isHidden();
}

bool BoardController::itemCountLabelIsHiddenForTesting() const
{
    return m_itemCountLabel && m_itemCountLabel->isHidden();
}

QString BoardController::toastMessageForTesting() const
{
    return m_toastLabel ? m_toastLabel->text() : QString();
}

QString BoardController::statusTextForTesting() const
{
    return m_statusLabel ? m_statusLabel->text() : QString();
}

QString BoardController::itemCountTextForTesting() const
{
    return m_itemCountLabel ? m_itemCountLabel->text() : QString();
}

bool BoardController::playbackBarIsVisible() const
{
    return m_playbackBar && !m_playbackBar->isHidden();
}

bool BoardController::bottomBarIsVisible() const
{
    return m_bottomBar && !m_bottomBar->isHidden();
}

void BoardController::setFullScreenPresentationForTesting(bool on)
{
    setPresentation(on);
}

// MARK: window events

void BoardController::setPresentation(bool fullScreen)
{
    // Set first, because topInset, the header's frame and the toast's place all read it during the
    // layout below.
    m_isFullScreenPresentation = fullScreen;
    if (m_header) {
        m_header->setFloating(fullScreen);
        m_header->apply(headerBarState());
    }
    layoutContent();
}

void BoardController::focusPresentedView()
{
    if (isFocus(m_mode) && m_focusView)
        m_focusView->setFocus(Qt::OtherFocusReason);
    else if (m_board)
        m_board->setFocus(Qt::OtherFocusReason);
}

void BoardController::windowDidResize()
{
    layoutContent();
    if (m_header)
        m_header->apply(headerBarState());
}

void BoardController::windowWillEnterFullScreen()
{
    setPresentation(true);
}

void BoardController::windowWillExitFullScreen()
{
    setPresentation(false);
}

void BoardController::windowDidEnterFullScreen()
{
    // Asks the window for its state instead of assuming it. This corrects what the will-handlers
    // set in advance if the change did not go through, and lets the exit handler share this body.
    setPresentation(m_window && m_window->styleIncludesFullScreen());
    // An open note editor keeps the keyboard; moving the focus to the board would take it away in
    // the middle of typing.
    if (!m_board->noteEditingActive())
        focusPresentedView();
}

void BoardController::windowDidExitFullScreen()
{
    windowDidEnterFullScreen();
}

void BoardController::windowDidBecomeKey()
{
    if (m_board && m_board->noteEditingActive())
        m_board->focusNoteEditor();
    else
        focusPresentedView();
    buildMenu();
}

// Key and button releases may go to another window from now on, so everything held is dropped
// here. Otherwise a nudge or a drag would still count as running when this window becomes key
// again.
void BoardController::windowDidResignKey()
{
    m_nudgeActive = false;
    if (m_board)
        m_board->clearHeldGestures();
    if (m_focusView)
        m_focusView->clearHeldGestures();
    if (m_board && m_board->frameResizeActive())
        m_board->cancelFrameResize();
}

bool BoardController::windowShouldClose()
{
    // The window stays while its document is read or written.
    if (busyWithDocument())
        return false;
    // A board without changes closes without a question; for an edited one the answer to
    // confirmClose decides.
    return !hasUnsavedChanges() || confirmClose();
}

// The delegate is told last, because it arranges the release of this controller; the size is
// stored and the hot key given back while the window is still there. shared() is null until
// launching has finished and again once the delegate is gone, and then nobody is told.
void BoardController::windowWillClose()
{
    cancelImports();
    m_pointerTimer.stop();
    removeStatusItem();
    unregisterExitHotKey();
    saveWindowSize();
    if (AppDelegate* delegate = AppDelegate::shared())
        delegate->controllerWindowWillClose(this);
}

void BoardController::saveWindowSize()
{
    // Both the flag and the window are asked, since the flag already changes when a transition
    // begins. The size of a full screen must not be stored, or the next window would open with it.
    if (!m_window || m_isFullScreenPresentation || m_window->styleIncludesFullScreen())
        return;
    const QSizeF size = m_window->contentSize();
    if (size.width() > 0 && size.height() > 0)
        BoardWindowSize::store(size);
}

} // namespace mosaro
