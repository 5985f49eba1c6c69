/*
 * Builds the image viewer's controls and the grid's chrome, places them, and decides which of them
 * show. The constructor runs build(), which creates the subviews once, wires their callbacks to
 * methods of the view and stacks them; layout() then derives their frames from the current bounds.
 * Visibility goes through applyBarVisibility(), which combines the display mode with three flags
 * (pointer bar, click-through, filmstrip) that small setters change. The grid toolbar and the
 * status labels are positioned by helpers of their own, because their place depends on measured
 * text, tile width and the host's presentation. The read-only accessors at the end report the
 * resulting state.
 */
#include "focus/FocusView.h"

#include "board/Scene.h"
#include "canvas/HoverButton.h"
#include "canvas/RoundedToolbarIcon.h"
#include "canvas/ToolbarIcons.h"
#include "focus/BadgeDot.h"
#include "focus/BottomBarView.h"
#include "focus/DragButton.h"
#include "focus/FocusViewHost.h"
#include "focus/HeaderBar.h"
#include "focus/ImageGridView.h"
#include "focus/ScrollView.h"
#include "platform/Appearance.h"
#include "platform/Fonts.h"
#include "platform/Label.h"

#include <algorithm>

namespace mosaro {

namespace {

// White at the given opacity. Alpha must lie in 0 to 1; Qt yields an invalid colour outside that
// range.
QColor whiteAt(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

void styleBarButton(HoverButton* button, double tintAlpha)
{
    button->setTitle(QString());
    button->setContentTintColor(whiteAt(tintAlpha));
}

Label* makeLabel(double size, const QColor& color)
{
    auto* label = new Label();
    label->setFont(Fonts::monospacedDigitSystem(size));
    label->setTextColor(color);
    // The labels only show; a click on one is a click on the image beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Touches the view only when its state really differs, so layout() and the visibility passes can
// call this repeatedly without setting the same state again. A null view is ignored.
void setHiddenIfChanged(View* view, bool hidden)
{
    if (view && view->isHidden() != hidden)
        view->setHidden(hidden);
}

} // namespace

FocusView::FocusView(std::shared_ptr<Scene> scene, std::shared_ptr<FocusNavigation> navigation)
    : scene(std::move(scene))
    , navigation(std::move(navigation))
{
    // Inside this body the names scene and navigation mean the moved-from parameters, not the
    // members. Setup that needs either belongs in build(), where the same names reach the members.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setBackgroundColor(Qt::black);
    build();
}

FocusView::~FocusView() = default;

// Keeps plain pointers and owns neither object. Nothing is laid out or refreshed here, and code
// that uses the host has to test it for null first, as positionGridToolbar() does.
void FocusView::setHost(FocusViewHost* host, CommandSink* commands)
{
    m_host = host;
    m_commands = commands;
}

// Runs once, from the constructor. Creation comes first, then the callbacks, then stacking, and
// last the refreshes that read the finished subviews.
void FocusView::build()
{
    m_previousButton = new HoverButton();
    m_nextButton = new HoverButton();
    m_gridButton = new HoverButton();
    m_flipButton = new HoverButton();
    m_rotateButton = new DragButton();
    m_resetImageButton = new HoverButton();
    m_zoomButton = new DragButton();
    for (HoverButton* button : {m_previousButton, m_nextButton, m_gridButton, m_flipButton,
             static_cast<HoverButton*>(m_rotateButton), m_resetImageButton,
             static_cast<HoverButton*>(m_zoomButton)})
        styleBarButton(button, 0.95);

    // The callbacks capture a guarded pointer instead of this: it turns null when the view is
    // destroyed, so a callback that fires afterwards does nothing.
    QPointer<FocusView> self(this);
    m_previousButton->setImage(ToolbarIcons::image(QStringLiteral("chevron.left")));
    m_previousButton->setToolTip(QStringLiteral("Previous image"));
    m_previousButton->setAction([self] {
        if (self)
            self->previousPressed();
    });
    m_gridButton->setImage(ToolbarIcons::image(QStringLiteral("square.grid.3x3")));
    m_gridButton->setToolTip(QStringLiteral("Grid"));
    m_gridButton->setButtonType(HoverButton::ButtonType::onOff);
    m_gridButton->setAction([self] {
        if (self)
            self->toggleGrid();
    });
    m_nextButton->setImage(ToolbarIcons::image(QStringLiteral("chevron.right")));
    m_nextButton->setToolTip(QStringLiteral("Next image"));
    m_nextButton->setAction([self] {
        if (self)
            self->nextPressed();
    });
    m_zoomButton->setImage(RoundedToolbarIcon(RoundedToolbarIcon::zoom).image());
    m_zoomButton->setToolTip(QStringLiteral("Drag/click to zoom image"));
    m_rotateButton->setImage(RoundedToolbarIcon(RoundedToolbarIcon::rotate).image());
    m_rotateButton->setToolTip(QStringLiteral("Drag/click to rotate image"));
    m_flipButton->setImage(RoundedToolbarIcon(RoundedToolbarIcon::flipImage).image());
    m_flipButton->setToolTip(QStringLiteral("Flip image horizontally"));
    m_flipButton->setButtonType(HoverButton::ButtonType::onOff);
    m_flipButton->setAction([self] {
        if (self)
            self->toggleCurrentImageFlip();
    });
    m_resetImageButton->setImage(RoundedToolbarIcon(RoundedToolbarIcon::reset).image());
    m_resetImageButton->setToolTip(QStringLiteral("Reset image"));
    m_resetImageButton->setAction([self] {
        if (self)
            self->resetCurrentImage();
    });

    // The third argument, the Shift state, is ignored for zoom; only the rotate drag passes it on.
    m_zoomButton->onDrag = [self](QPointF start, QPointF current, bool) {
        if (self)
            self->zoomButtonDragged(start, current);
    };
    m_zoomButton->onClick = [self](bool shift) {
        if (self)
            self->zoomButtonClicked(shift);
    };
    // Forgets the zoom remembered for this drag, so the next drag cannot continue from an old
    // starting value. The rotate button clears its two starting values in the same way.
    m_zoomButton->onEnd = [self] {
        if (self)
            self->m_zoomButtonStartZoom.reset();
    };
    m_rotateButton->onDrag = [self](QPointF start, QPointF current, bool shift) {
        if (self)
            self->rotateButtonDragged(start, current, shift);
    };
    m_rotateButton->onClick = [self](bool shift) {
        if (self)
            self->rotateButtonClicked(shift);
    };
    m_rotateButton->onEnd = [self] {
        if (!self)
            return;
        self->m_rotateButtonStartRotation.reset();
        self->m_rotateButtonStartAngle.reset();
    };

    m_indexLabel = makeLabel(11, Appearance::color(Appearance::NamedColor::secondaryLabel));
    m_indexLabel->setAlignment(Qt::AlignRight);
    m_zoomStatusLabel = makeLabel(11, whiteAt(0.65));
    m_gridSelectionLabel = makeLabel(gridSelectionLabelFontSize, whiteAt(0.65));
    m_gridSelectionLabel->setHidden(true);

    m_gridScroll = new ScrollView(Qt::Vertical);
    m_gridScroll->setHasScroller(true);
    m_gridScroll->setHidden(true);
    m_gridView = new ImageGridView();
    m_gridScroll->setDocumentView(m_gridView);
    m_gridView->onSelect = [self](const ItemID& id, ModifierFlags modifiers) {
        if (self)
            self->gridTileClicked(id, modifiers);
    };
    m_gridView->onReorder = [self](const ItemID& id, int index) {
        if (self)
            self->reorderGridItem(id, index);
    };
    // A tile drag first makes its tile the focused one; the reorder arrives separately through
    // onReorder with the target index.
    m_gridView->onDragBegin = [self](const ItemID& id) {
        if (self)
            self->focusGridTileForDrag(id);
    };
    // Activation takes the same path as a click without modifiers, so both have the same effect on
    // a tile.
    m_gridView->onActivate = [self](const ItemID& id) {
        if (self)
            self->gridTileClicked(id, ModifierFlags());
    };

    m_gridToolbar = new BottomBarView();
    m_gridSizeDownButton = new HoverButton();
    m_gridSizeUpButton = new HoverButton();
    m_gridMultiButton = new HoverButton();
    m_gridAllButton = new HoverButton();
    m_gridDeleteButton = new HoverButton();
    // One row per toolbar button, holding a pointer to the member function it runs, so that the
    // loop below can style and wire all five alike.
    struct Tool
    {
        HoverButton* button;
        const char* symbol;
        const char* tip;
        void (FocusView::*action)();
    };
    const Tool tools[] = {
        {m_gridSizeDownButton, "minus", "Smaller tiles", &FocusView::gridDecreaseSize},
        {m_gridSizeUpButton, "plus", "Larger tiles", &FocusView::gridIncreaseSize},
        {m_gridMultiButton, "checkmark.circle", "Select multiple", &FocusView::toggleGridMultiSelect},
        {m_gridAllButton, "checkmark.square", "Select all", &FocusView::gridSelectAll},
        {m_gridDeleteButton, "trash", "Delete selected", &FocusView::gridDelete},
    };
    for (const Tool& tool : tools) {
        styleBarButton(tool.button, 0.92);
        tool.button->setImage(ToolbarIcons::image(QString::fromLatin1(tool.symbol)));
        tool.button->setToolTip(QString::fromUtf8(tool.tip));
        // The action is copied into the closure because the table is a local of build() and is
        // gone by the time a button is pressed.
        tool.button->setAction([self, action = tool.action] {
            if (self)
                (self.data()->*action)();
        });
        // These buttons are children of the toolbar: they hide and move with it, and their frames
        // are relative to its corner. The buttons of the top and bottom bars are not children of
        // their bars.
        m_gridToolbar->addSubview(tool.button);
    }
    m_gridToolbarSeparator = new View();
    m_gridToolbarSeparator->setBackgroundColor(whiteAt(0.16));
    m_gridToolbar->addSubview(m_gridToolbarSeparator);
    // Needs both size buttons to exist, so it cannot move above their creation.
    refreshGridSizeButtons();

    m_bottomBar = new BottomBarView();
    m_topBar = new BottomBarView();
    m_flipBadge = new BadgeDot();
    m_flipBadge->setBackgroundColor(Appearance::color(Appearance::NamedColor::controlAccent));
    m_flipBadge->setCornerRadius(2);
    m_gridHeader = new View();
    m_gridHeader->setBackgroundColor(QColor::fromRgbF(0.07f, 0.07f, 0.07f, 1));

    // Back to front: the bar buttons are siblings drawn above their bars.
    for (View* view :
        std::initializer_list<View*>{m_gridScroll, m_gridHeader, m_gridToolbar, m_bottomBar, m_topBar,
            m_previousButton, m_nextButton, m_gridButton, m_flipButton, m_rotateButton, m_resetImageButton,
            m_zoomButton, m_indexLabel, m_zoomStatusLabel, m_gridSelectionLabel, m_flipBadge})
        addSubview(view);
    m_flipBadge->setHidden(true);
    // Both refreshes work on the subviews created above, so they stay at the end of build().
    applyBarVisibility();
    refreshLabels();
}

View* FocusView::flipBadge() const
{
    return m_flipBadge;
}

// Left to right, in the order of the x positions in layout(). A button added here needs an entry
// in that array too, which is indexed by this list, and positionGridToolbar() widens the toolbar
// by the list's size.
std::vector<HoverButton*> FocusView::gridToolbarButtons() const
{
    return {m_gridSizeDownButton, m_gridSizeUpButton, m_gridMultiButton, m_gridAllButton, m_gridDeleteButton};
}

// MARK: layout

void FocusView::layout()
{
    const double W = bounds().width();
    const double H = bounds().height();
    // The bar is 36 high and ends 30 above the bottom edge: with H = 600 it spans 534 to 570.
    const double barY = H - 36 - 30;

    m_bottomBar->setFrame(
        QRectF((W - bottomBarSize.width()) / 2, barY, bottomBarSize.width(), bottomBarSize.height()));
    m_topBar->setFrame(QRectF((W - topBarSize.width()) / 2, 12, topBarSize.width(), topBarSize.height()));

    // Margins of 5 and a pitch of 28 fill the bars exactly: 5 + 2 * 28 + 26 + 5 = 92 for three
    // buttons below, 5 + 3 * 28 + 26 + 5 = 120 for four above. Changing a button count means
    // changing the bar size too.
    const QSizeF side(barButtonSide, barButtonSide);
    const double bottomX = m_bottomBar->frame().x() + 5;
    m_previousButton->setFrame(QRectF(QPointF(bottomX, barY + 5), side));
    m_gridButton->setFrame(QRectF(QPointF(bottomX + barButtonPitch, barY + 5), side));
    m_nextButton->setFrame(QRectF(QPointF(bottomX + 2 * barButtonPitch, barY + 5), side));

    const double topX = m_topBar->frame().x() + 5;
    const double topY = m_topBar->frame().y() + 5;
    m_zoomButton->setFrame(QRectF(QPointF(topX, topY), side));
    m_rotateButton->setFrame(QRectF(QPointF(topX + barButtonPitch, topY), side));
    m_flipButton->setFrame(QRectF(QPointF(topX + 2 * barButtonPitch, topY), side));
    m_resetImageButton->setFrame(QRectF(QPointF(topX + 3 * barButtonPitch, topY), side));

    const QRectF flip = m_flipButton->frame();
    // A 4 by 4 dot in the flip button's upper right corner, 2 in from both edges. It is a sibling
    // of the button, so its place is computed from the button's frame.
    m_flipBadge->setFrame(QRectF(flip.right() - 6, flip.top() + 2, 4, 4));
    m_zoomStatusLabel->setFrame(QRectF(14, H - 22, 100, 16));

    m_gridSelectionLabel->sizeToFit();
    positionIndexLabel();
    // In the grid, positionIndexLabel() has already placed this label in the header, and this
    // frame at the bottom left would undo that.
    if (!isGridVisible())
        m_gridSelectionLabel->setFrame(
            QRectF(14, H - 22, std::max(60.0, m_gridSelectionLabel->fittingSize().width()), 16));

    // Click-through hides the header, so the grid takes its height as well. The scroll area's
    // height stops at 0 when the view is shorter than the header.
    const double headerHeight = m_clickThrough ? 0 : gridHeaderHeight;
    m_gridHeader->setFrame(QRectF(0, 0, W, headerHeight));
    m_gridScroll->setFrame(QRectF(0, headerHeight, W, std::max(0.0, H - headerHeight)));

    // The gap between the second button, ending at 56, and the third, at 67, holds the separator
    // at 61 with 5 free on either side.
    const double toolX[] = {2, 30, 67, 95, 123};
    const auto tools = gridToolbarButtons();
    for (size_t i = 0; i < tools.size(); ++i)
        tools[i]->setFrame(QRectF(QPointF(toolX[i], 2), side));
    m_gridToolbarSeparator->setFrame(QRectF(61, 7, 1, 16));

    applyBarVisibility();
    // Follows the scroll area's new frame, and precedes the toolbar, whose right edge is taken
    // from the grid view's width.
    if (isGridVisible())
        reloadGrid(false, false, false, false);
    positionGridToolbar();
    setHiddenIfChanged(m_indexLabel, m_clickThrough);
    setHiddenIfChanged(m_zoomStatusLabel, m_clickThrough || isGridVisible());

    // The pan limits depend on the view's size, so a hidden or practically empty view must not
    // clamp: its tiny size would overwrite a pan that is valid at the real size.
    if (!isGridVisible() && !isHidden() && W > 1 && H > 1)
        clampPan();
}

// In the grid the font is set before the label is handed on, since positionGridStatusLabels()
// measures the text for its width. In image mode the label is right-aligned and ends 12 before the
// right edge.
void FocusView::positionIndexLabel()
{
    const double W = bounds().width();
    const double H = bounds().height();
    if (isGridVisible()) {
        m_indexLabelFontSize = 10.5;
        m_indexLabel->setFont(Fonts::monospacedDigitSystem(m_indexLabelFontSize));
        positionGridStatusLabels();
        return;
    }
    m_indexLabelFontSize = 11;
    m_indexLabel->setFont(Fonts::monospacedDigitSystem(m_indexLabelFontSize));
    m_indexLabel->setAlignment(Qt::AlignRight);
    m_indexLabel->setFrame(QRectF(W - 120, H - 24, 108, 18));
}

// The index line stays at y 26. A visible selection count sits above it at y 8; a hidden one is
// parked on the index line. Does nothing outside the grid.
void FocusView::positionGridStatusLabels()
{
    if (!isGridVisible())
        return;
    const bool selectionHidden = m_gridSelectionLabel->isHidden();
    const double w = std::max(20.0, m_gridSelectionLabel->fittingSize().width());
    m_gridSelectionLabel->setFrame(QRectF(14, selectionHidden ? 26 : 8, w, 16));
    m_indexLabel->setAlignment(Qt::AlignLeft);
    m_indexLabel->setFrame(QRectF(14, 26, m_indexLabel->fittingSize().width(), 16));
}

// Right-aligns the toolbar to the tightest of up to three limits: the scroller's clearance, the
// end of the tiles, and in a wide enough full-screen window the space reserved for the floating
// header.
void FocusView::positionGridToolbar()
{
    const double W = bounds().width();
    const double n = double(gridToolbarButtons().size());
    double right = W - gridScrollbarClearance();
    if (gridTileGridRightEdge() > 0)
        right = std::min(right, gridTileGridRightEdge());
    if (m_host && m_host->isFullScreenPresentation() && W >= HeaderBar::floatingMinimumContentWidth)
        right = std::min(right, W - HeaderBar::floatingReservedWidth);
    // Five buttons give 5 * 28 + 11 = 151, the 11 covering the margins and the separator's gap.
    // With right at 700 the toolbar starts at 549; with right at 150 it would start at -1 and is
    // held at 12, overlapping the limit instead of leaving the view.
    const double width = barButtonPitch * n + 11;
    m_gridToolbar->setFrame(QRectF(std::max(right - width, 12.0), 12, width, 30));
}

double FocusView::gridScrollbarClearance() const
{
    return m_gridScroll->scrollerWidth() + 10;
}

// Gives 0 while the grid view is no wider than its padding, which positionGridToolbar() treats as
// having no tile edge to follow.
double FocusView::gridTileGridRightEdge() const
{
    return std::max(0.0, m_gridView->bounds().width() - ImageGridView::padding);
}

// The one place that turns mode and flags into visibility; call it after changing any of them. In
// the grid the bottom bar can show while the top bar is hidden. The filmstrip hides both bars and
// the grid's chrome but leaves the index label, which only click-through hides.
void FocusView::applyBarVisibility()
{
    const bool bottom = !m_clickThrough && m_pointerBarVisible && !m_filmstripShowing;
    // The buttons are siblings of the bar, so hiding the bar alone would leave them floating over
    // the image.
    for (View* view : std::initializer_list<View*>{m_bottomBar, m_previousButton, m_nextButton, m_gridButton})
        setHiddenIfChanged(view, !bottom);

    const bool gridChrome = !m_clickThrough && isGridVisible() && !m_filmstripShowing;
    setHiddenIfChanged(m_gridToolbar, !gridChrome);
    setHiddenIfChanged(m_gridHeader, !gridChrome);
    refreshGridSelectionButtons();
    updateGridSelectionLabel();

    setHiddenIfChanged(m_indexLabel, m_clickThrough);
    setHiddenIfChanged(m_zoomStatusLabel, m_clickThrough || isGridVisible());

    const bool top = !m_clickThrough && m_pointerBarVisible && !isGridVisible() && !m_filmstripShowing;
    for (View* view : std::initializer_list<View*>{
             m_topBar, m_flipButton, m_rotateButton, m_resetImageButton, m_zoomButton})
        setHiddenIfChanged(view, !top);

    // The badge needs the top bar showing and a current item that is flipped; with no current item
    // it is hidden.
    const BoardItemPtr current = currentItem();
    setHiddenIfChanged(m_flipBadge, !(top && current && current->focusFlipX()));
}

// Despite the name, this flag also governs the top bar with its buttons and flip badge. The grid's
// header and toolbar do not depend on it.
void FocusView::setBottomBarVisible(bool visible)
{
    if (visible == m_pointerBarVisible)
        return;
    m_pointerBarVisible = visible;
    applyBarVisibility();
}

void FocusView::setClickThrough(bool on)
{
    if (on == m_clickThrough)
        return;
    m_clickThrough = on;
    applyBarVisibility();
}

void FocusView::setFilmstripShowing(bool showing)
{
    if (showing == m_filmstripShowing)
        return;
    m_filmstripShowing = showing;
    applyBarVisibility();
}

// MARK: inspection

bool FocusView::topBarIsVisibleForTesting() const
{
    return !m_topBar->isHidden();
}

QRectF FocusView::topBarFrameForTesting() const
{
    return m_topBar->frame();
}

bool FocusView::bottomBarIsVisibleForTesting() const
{
    return !m_bottomBar->isHidden();
}

QRectF FocusView::gridMenuFrameForTesting() const
{
    return m_gridToolbar->frame();
}

QRectF FocusView::gridHeaderFrameForTesting() const
{
    return m_gridHeader->frame();
}

QRectF FocusView::gridScrollFrameForTesting() const
{
    return m_gridScroll->frame();
}

bool FocusView::gridHeaderIsVisibleForTesting() const
{
    return !m_gridHeader->isHidden();
}

bool FocusView::gridMenuIsVisibleForTesting() const
{
    return !m_gridToolbar->isHidden();
}

QStringList FocusView::gridToolbarTitlesForTesting() const
{
    QStringList titles;
    for (const HoverButton* button : gridToolbarButtons())
        titles << button->title();
    return titles;
}

// A button without a tooltip contributes an empty entry, so positions in the list still match
// gridToolbarButtons().
QStringList FocusView::gridToolbarTooltipsForTesting() const
{
    QStringList tips;
    for (const HoverButton* button : gridToolbarButtons())
        tips << button->toolTip().value_or(QString());
    return tips;
}

QRectF FocusView::gridToolbarSeparatorFrameForTesting() const
{
    return m_gridToolbarSeparator->frame();
}

// Measured inside the toolbar, as are the separator and the multi-select button: after layout
// their x values are 30, 61 and 67.
QRectF FocusView::gridSizeUpButtonFrameForTesting() const
{
    return m_gridSizeUpButton->frame();
}

QRectF FocusView::gridMultiButtonFrameForTesting() const
{
    return m_gridMultiButton->frame();
}

bool FocusView::gridSelectionLabelIsVisibleForTesting() const
{
    return !m_gridSelectionLabel->isHidden();
}

QString FocusView::gridSelectionLabelTextForTesting() const
{
    return m_gridSelectionLabel->text();
}

QRectF FocusView::gridSelectionLabelFrameForTesting() const
{
    return m_gridSelectionLabel->frame();
}

QRectF FocusView::indexLabelFrameForTesting() const
{
    return m_indexLabel->frame();
}

bool FocusView::indexLabelIsVisibleForTesting() const
{
    return !m_indexLabel->isHidden();
}

bool FocusView::zoomStatusLabelIsVisibleForTesting() const
{
    return !m_zoomStatusLabel->isHidden();
}

QString FocusView::indexLabelTextForTesting() const
{
    return m_indexLabel->text();
}

QString FocusView::zoomStatusLabelTextForTesting() const
{
    return m_zoomStatusLabel->text();
}

// Returns the size recorded by positionIndexLabel(), 10.5 in the grid and 11 otherwise, without
// asking the label's font.
double FocusView::indexLabelFontSizeForTesting() const
{
    return m_indexLabelFontSize;
}

bool FocusView::flipBadgeIsVisibleForTesting() const
{
    return !m_flipBadge->isHidden();
}

bool FocusView::resetImageEnabledForTesting() const
{
    return m_resetImageButton->isEnabled();
}

double FocusView::resetImageAlphaForTesting() const
{
    return m_resetImageButton->alphaValue();
}

} // namespace mosaro
