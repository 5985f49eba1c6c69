/*
 * Lays out and paints the header, and passes user actions outward without acting on them itself.
 * State comes in through apply(), which sets the switch, the pin and the title; clicks go out
 * through modeChanged() to the host and pinPressed() to the command sink. Both outward pointers
 * are borrowed and may be cleared by detach(), after which those two methods do nothing. Floating
 * or docked is a separate flag that both layout and drawing branch on.
 */
#include "focus/HeaderBar.h"

#include "canvas/HoverButton.h"
#include "canvas/ToolbarIcons.h"
#include "focus/HeaderBarHost.h"
#include "focus/SegmentedControl.h"
#include "platform/CommandSink.h"
#include "platform/Fonts.h"
#include "platform/Label.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>

namespace mosaro {

HeaderBar::HeaderBar(HeaderBarHost* host, CommandSink* commands)
    : m_host(host)
    , m_commands(commands)
{
    m_modeControl = new SegmentedControl(2);
    m_modeControl->setImage(0, ToolbarIcons::image(QStringLiteral("square.grid.2x2")));
    m_modeControl->setToolTip(0, QStringLiteral("Board"));
    m_modeControl->setImage(1, ToolbarIcons::image(QStringLiteral("photo")));
    m_modeControl->setToolTip(1, QStringLiteral("Focus"));
    // The actions hold a guarded pointer, so one that fires after the header is destroyed does
    // nothing.
    QPointer<HeaderBar> self(this);
    m_modeControl->setAction([self] {
        if (self)
            self->modeChanged();
    });

    m_pinButton = new HoverButton();
    m_pinButton->setTitle(QString());
    m_pinButton->setButtonType(HoverButton::ButtonType::onOff);
    m_pinButton->setToolTip(QStringLiteral("Always on top"));
    m_pinButton->setImage(ToolbarIcons::image(QStringLiteral("pin")));
    m_pinButton->setAction([self] {
        if (self)
            self->pinPressed();
    });

    m_titleLabel = new Label();
    m_titleLabel->setText(QStringLiteral("Untitled"));
    m_titleLabel->setFont(Fonts::system(12, QFont::Medium));
    m_titleLabel->setTextColor(QColor::fromRgbF(1, 1, 1, 0.78f));
    m_titleLabel->setAlignment(Qt::AlignHCenter);
    m_titleLabel->setElideMode(Qt::ElideMiddle);
    // Presses on the title pass through the label to the header beneath it.
    m_titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    addSubview(m_modeControl);
    addSubview(m_pinButton);
    addSubview(m_titleLabel);
}

void HeaderBar::detach()
{
    m_host = nullptr;
    m_commands = nullptr;
}

void HeaderBar::apply(const HeaderBarState& state)
{
    m_modeControl->setSelectedSegment(state.focusMode ? 1 : 0);

    m_pinButton->setState(state.alwaysOnTop);
    m_pinButton->setTitle(QString());
    m_pinButton->setImage(
        ToolbarIcons::image(state.alwaysOnTop ? QStringLiteral("pin.fill") : QStringLiteral("pin")));

    m_titleLabel->setText(state.title());
    setNeedsLayout();
}

void HeaderBar::setFloating(bool floating)
{
    if (floating == m_floating)
        return;
    // The flag is set before layout is requested, because layout() and draw() read it to choose
    // the arrangement.
    m_floating = floating;
    m_pinButton->setHidden(floating);
    m_titleLabel->setHidden(floating);
    setNeedsLayout();
    update();
}

void HeaderBar::layout()
{
    const double W = bounds().width();
    const double H = bounds().height();
    const double y = (H - modeControlSize.height()) / 2;
    if (m_floating) {
        // The hidden pin and title keep their old frames while floating. In the 84 by 34 pill the
        // switch sits at x = 8, y = 6.
        m_modeControl->setFrame(QRectF(QPointF((W - modeControlSize.width()) / 2, y), modeControlSize));
        return;
    }
    m_pinButton->setFrame(QRectF(QPointF(pinX, y), pinSize));
    m_modeControl->setFrame(QRectF(QPointF(W - modeControlSize.width() - 10, y), modeControlSize));
    const double x = m_pinButton->frame().right() + 12;
    // The title takes what lies between the pin and the switch. At a width of 400 the pin ends at
    // 114 and the switch starts at 322, so the title runs from 126 to 310; a narrower header still
    // leaves it 1 point.
    const double width = std::max(1.0, m_modeControl->frame().left() - 12 - x);
    m_titleLabel->setFrame(QRectF(x, (H - 16) / 2, width, 16));
}

void HeaderBar::modeChanged()
{
    // Segments count from 0, while the host's modes are 1 for Board and 2 for Focus.
    if (m_host)
        m_host->setMode(m_modeControl->selectedSegment() == 1 ? 2 : 1);
}

void HeaderBar::pinPressed()
{
    // The icon is not changed here; it follows when apply() brings the new state.
    if (m_commands)
        m_commands->execute(QStringLiteral("alwaysOnTop"));
}

void HeaderBar::draw(QPainter& painter, const QRectF&)
{
    // The constant named height in this class hides the widget's method of that name, so the call
    // has to be qualified.
    const QRectF area(0, 0, QWidget::width(), QWidget::height());
    if (m_floating) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half point inset keeps the 1 point outline within the widget.
        path.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter.fillPath(path, QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.94f));
        painter.strokePath(path, QPen(QColor::fromRgbF(1, 1, 1, 0.14f), 1));
        return;
    }
    painter.fillRect(area, QColor::fromRgbF(0.105f, 0.108f, 0.118f, 0.98f));
    // The bottom edge of a header whose y grows upward; the widget's y grows downward.
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
    painter.drawLine(QPointF(0, area.height() - 0.5), QPointF(area.width(), area.height() - 0.5));
}

QString HeaderBar::titleTextForTesting() const
{
    return m_titleLabel->text();
}

bool HeaderBar::pinIsHiddenForTesting() const
{
    return m_pinButton->isHidden();
}

bool HeaderBar::titleIsHiddenForTesting() const
{
    return m_titleLabel->isHidden();
}

QRectF HeaderBar::modeControlFrameForTesting() const
{
    return m_modeControl->frame();
}

} // namespace mosaro
