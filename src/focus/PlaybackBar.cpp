/*
 * Draws and runs a column of playback buttons with an optional strip of frames beside it. Presses
 * and scrubs are passed to the host, while opening and closing the strip is handled here.
 * refresh() pulls the playing state, speed and frame from the engine and the items, so it must be
 * called again when those change. layout() places the views from columnRect() and stripFrame(), in
 * coordinates whose y grows upward, and preferredWidth() gives the width wanted for the strip's
 * current state.
 */
#include "focus/PlaybackBar.h"

#include "board/AnimatedImage.h"
#include "board/PlaybackEngine.h"
#include "canvas/HoverButton.h"
#include "canvas/ToolbarIcons.h"
#include "focus/FrameStripView.h"
#include "focus/PlaybackBarHost.h"
#include "focus/ScrollView.h"
#include "platform/Appearance.h"
#include "platform/ModifierState.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace mosaro {

namespace {

QColor whiteAt(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// The rounded backdrop behind the open strip; the pointer passes through it to the strip.
class BarChrome : public View
{
public:
    BarChrome()
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setBackgroundColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.94f));
        setCornerRadius(7);
        setBorder(1, whiteAt(0.14));
    }
};

} // namespace

PlaybackBar::PlaybackBar(PlaybackBarHost* host, const PlaybackEngine* engine)
    : m_host(host)
    , m_engine(engine)
{
    m_speedButton = new HoverButton();
    m_previousButton = new HoverButton();
    m_playButton = new HoverButton();
    m_nextButton = new HoverButton();
    m_timelineButton = new HoverButton();
    m_scroll = new ScrollView(Qt::Horizontal);
    m_strip = new FrameStripView();
    m_stripBackdrop = new BarChrome();

    for (HoverButton* button :
        {m_speedButton, m_previousButton, m_playButton, m_nextButton, m_timelineButton}) {
        button->setTitle(QString());
        button->setContentTintColor(whiteAt(0.95));
    }
    // The actions hold a guarded pointer and test it, so one that fires after the bar is destroyed
    // does nothing.
    QPointer<PlaybackBar> self(this);
    m_speedButton->setAction([self] {
        if (self)
            self->speedPressed();
    });
    m_previousButton->setImage(ToolbarIcons::image(QStringLiteral("backward.frame.fill")));
    m_previousButton->setToolTip(QStringLiteral("Previous Frame"));
    m_previousButton->setAction([self] {
        if (self && self->m_host)
            self->m_host->stepPlayback(-1);
    });
    m_nextButton->setImage(ToolbarIcons::image(QStringLiteral("forward.frame.fill")));
    m_nextButton->setToolTip(QStringLiteral("Next Frame"));
    m_nextButton->setAction([self] {
        if (self && self->m_host)
            self->m_host->stepPlayback(1);
    });
    m_playButton->setToolTip(QStringLiteral("Toggle Playback"));
    m_playButton->setAction([self] {
        if (self && self->m_host)
            self->m_host->togglePlayback();
    });
    m_timelineButton->setImage(ToolbarIcons::image(QStringLiteral("film")));
    m_timelineButton->setToolTip(QStringLiteral("Playback Frames"));
    m_timelineButton->setButtonType(HoverButton::ButtonType::onOff);
    m_timelineButton->setAction([self] {
        if (self)
            self->toggleStrip();
    });

    m_scroll->setDocumentView(m_strip);
    m_scroll->setHidden(true);
    m_strip->onScrub = [self](qint64 frame) {
        if (self && self->m_host)
            self->m_host->scrubPlayback(frame);
    };
    m_stripBackdrop->setHidden(true);

    // The backdrop is added before the scroll view so that it lies behind the strip.
    for (View* view : std::initializer_list<View*>{m_stripBackdrop, m_scroll, m_speedButton, m_previousButton,
             m_playButton, m_nextButton, m_timelineButton})
        addSubview(view);
    refresh();
}

QString PlaybackBar::speedText(double speed)
{
    // Rounding to hundredths comes first, so 1.999 becomes 2 and reads "x2", while 0.5 reads
    // "x0.50". The tolerance below absorbs floating-point error in the whole-number test.
    const double rounded = std::round(speed * 100) / 100;
    if (std::abs(rounded - std::round(rounded)) <= 0.001)
        return QLatin1Char('x') + QString::number(std::llround(rounded));
    return QLatin1Char('x') + QString::number(rounded, 'f', 2);
}

bool PlaybackBar::stripOverflows() const
{
    // The room for the strip is what the column and gap leave, at least 1, which matches the width
    // stripFrame() gives.
    return m_strip->preferredWidth() > std::max(1.0, bounds().width() - barWidth - gap);
}

double PlaybackBar::stripHeight() const
{
    // The extra height makes room for the scroller, and is added just when an open strip is wider
    // than its clip.
    return m_stripVisible && stripOverflows() ? stripContentHeight + scrollerAllowance : stripContentHeight;
}

double PlaybackBar::preferredWidth() const
{
    if (!m_stripVisible)
        return barWidth;
    // The window's limit applies when it is the tighter one, with a floor of 1. A strip of 500
    // under a limit of 300 therefore asks for 300 plus the column and gap.
    const double limit
        = maxStripWidthInWindow < maxStripWidth ? std::max(1.0, maxStripWidthInWindow) : maxStripWidth;
    const double content = std::max(1.0, m_strip->preferredWidth());
    return std::min(limit, content) + barWidth + gap;
}

void PlaybackBar::updateItems(const std::vector<BoardItemPtr>& items)
{
    m_items = items;
    // The first item stands for the set in the strip and the speed label, while refresh() checks
    // all items for playback.
    m_primary = items.empty() ? nullptr : items.front();
    if (!m_primary) {
        m_strip->animation = nullptr;
        m_strip->currentFrame = 0;
    } else {
        m_strip->animation = m_primary->animation();
        m_strip->currentFrame = m_primary->frameIndex();
        if (!m_primary->supportsPlayback())
            m_stripVisible = false;
    }
    m_scroll->setHidden(!m_stripVisible);
    update();
    setNeedsLayout();
    refresh();
}

// The callbacks test the host before using it and refresh() stops without an engine, so after this
// the buttons keep their last look and send nothing to the host.
void PlaybackBar::detach()
{
    m_host = nullptr;
    m_engine = nullptr;
}

void PlaybackBar::refresh()
{
    if (!m_engine)
        return;
    bool playing = false;
    // One playing item is enough for the button to offer a pause.
    for (const BoardItemPtr& item : m_items)
        playing = playing || m_engine->isPlaying(item);
    m_playButton->setImage(
        ToolbarIcons::image(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")));
    m_playButton->setToolTip(playing ? QStringLiteral("Pause Playback") : QStringLiteral("Play Playback"));

    m_speedButton->setTitle(speedText(m_items.empty() ? 1.0 : m_items.front()->playbackSpeed()));
    m_speedButton->setToolTip(QStringLiteral("Playback Speed \u2014 click cycles, Shift-click reverses"));

    m_timelineButton->setState(m_stripVisible);
    m_timelineButton->setContentTintColor(
        m_stripVisible ? Appearance::color(Appearance::NamedColor::controlAccent) : whiteAt(0.9));
    // The frame is set before the strip refreshes, so that it refreshes with the current one.
    m_strip->currentFrame = m_primary ? m_primary->frameIndex() : 0;
    m_strip->refresh();
}

void PlaybackBar::toggleStrip()
{
    m_stripVisible = !m_stripVisible;
    m_scroll->setHidden(!m_stripVisible);
    m_stripBackdrop->setHidden(!m_stripVisible);
    setNeedsLayout();
    m_strip->refresh();
    refresh();
    // The host is told once the new state is set, so it can read the changed preferredWidth(). The
    // layout pass comes last, to take in any size the host sets in reply.
    if (m_host)
        m_host->playbackBarLayoutDidChange();
    layoutIfNeeded();
}

void PlaybackBar::scrollToCurrentFrame()
{
    if (m_stripVisible)
        m_strip->scrollToCurrentFrame();
}

QRectF PlaybackBar::columnRect() const
{
    const double W = bounds().width();
    const double H = bounds().height();
    // The column is pinned to the top edge, which is the high end of y here. In a bar shorter than
    // the column, y stops at 0.
    return QRectF(0, std::max(0.0, H - columnHeight), std::min(W, barWidth), columnHeight);
}

std::optional<QRectF> PlaybackBar::stripFrame() const
{
    if (!m_stripVisible)
        return std::nullopt;
    const double W = bounds().width();
    const double H = bounds().height();
    const double h = std::min(H, stripHeight());
    const double x = barWidth + gap;
    const double width = W - x > 1 ? W - x : 1;
    // Centres the strip 131 below the top, level with the timeline button, whose frame spans 118
    // to 144 below it. With H 200 and h 60 this gives y 39, so the centre is at 69. The bounds
    // keep the strip inside a short bar.
    const double y = std::min(std::max(0.0, H - h), std::max(0.0, H - 131 - h / 2));
    return QRectF(x, y, width, h);
}

void PlaybackBar::layout()
{
    const QRectF column = columnRect();
    const double cx = column.center().x();
    const double top = column.bottom(); // the column's maximum y: the bar's y grows upward
    // The frames step down by 28, a height of 26 plus a space of 2, and subtracting half a
    // button's width from cx centres each one.
    m_speedButton->setFrame(QRectF(cx - 17, top - 32, 34, 26));
    m_previousButton->setFrame(QRectF(cx - 13, top - 60, 26, 26));
    m_playButton->setFrame(QRectF(cx - 13, top - 88, 26, 26));
    m_nextButton->setFrame(QRectF(cx - 13, top - 116, 26, 26));
    m_timelineButton->setFrame(QRectF(cx - 13, top - 144, 26, 26));

    const std::optional<QRectF> strip = stripFrame();
    if (!strip)
        return;
    m_scroll->setHasScroller(stripOverflows());
    m_scroll->setFrame(*strip);
    m_stripBackdrop->setFrame(strip->adjusted(-2, -2, 2, 2));
    // The strip takes its full content width, so the part beyond the clip can be scrolled to, and
    // its height follows the clip. tile() runs after both sizes are set.
    m_strip->setFrameSize(QSizeF(std::max(1.0, m_strip->preferredWidth()), strip->height()));
    m_scroll->tile();
}

void PlaybackBar::speedPressed()
{
    // The action carries no event, so Shift is read at the moment of the press; it asks for the
    // reverse order.
    if (m_host)
        m_host->cyclePlaybackSpeed(ModifierState::current().testFlag(ModifierFlag::shift));
}

void PlaybackBar::draw(QPainter& painter, const QRectF&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The column rectangle in the bar's y-up frame, drawn in the widget's y-down coordinates.
    const QRectF column = columnRect();
    // Flips y: in a bar 200 high, a column spanning 50 to 200 is drawn from 0.
    const QRectF drawn(column.x(), height() - column.bottom(), column.width(), column.height());
    QPainterPath path;
    // The half-unit inset keeps the 1-wide outline wholly within the column.
    path.addRoundedRect(drawn.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.fillPath(path, QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.94f));
    painter.strokePath(path, QPen(whiteAt(0.14), 1));
}

PlaybackBar::LayoutInfo PlaybackBar::layoutForTesting() const
{
    return LayoutInfo{stripFrame(), columnRect(), m_controlsOnTop};
}

QRectF PlaybackBar::timelineFrameForTesting() const
{
    return m_timelineButton->frame();
}

double PlaybackBar::stripContentWidthForTesting() const
{
    return m_strip->preferredWidth();
}

double PlaybackBar::stripClipWidthForTesting() const
{
    // A closed strip has no frame and reports 0.
    const std::optional<QRectF> strip = stripFrame();
    return strip ? strip->width() : 0;
}

} // namespace mosaro
