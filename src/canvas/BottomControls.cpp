/*
 * Shows a rounded bar with four buttons and passes their presses on to a host or a command sink.
 * The constructor wires the buttons once, setHost supplies the two receivers, and apply copies a
 * state onto the buttons. A press changes no state in this class: the flip and lock tints follow
 * the next call to apply. Positions are set separately in layout, from the bar's current height.
 */
#include "canvas/BottomControls.h"

#include "canvas/HoverButton.h"
#include "platform/Appearance.h"
#include "platform/CommandSink.h"

#include <QPainter>

namespace mosaro {

namespace {
const QString optimizeBoardTip = QStringLiteral("Optimize board — repack and fill the window");
const QString optimizeBoardOrSelectionTip = QStringLiteral("Optimize board / selected images");
} // namespace

BottomControls::BottomControls()
    : m_flipButton(new HoverButton(this))
    , m_fitButton(new HoverButton(this))
    , m_optimizeButton(new HoverButton(this))
    , m_lockButton(new HoverButton(this))
{
    struct Setup
    {
        HoverButton* button;
        void (BottomControls::*action)();
        HoverButton::ButtonType type;
        const char* tip;
        RoundedToolbarIcon glyph;
    };
    // One row per button keeps its action, type, tip and first glyph together; the loop below
    // applies the same steps to each.
    const Setup setups[] = {
        {m_flipButton, &BottomControls::flipPressed, HoverButton::ButtonType::onOff, "Flip board",
            RoundedToolbarIcon::flipCanvas},
        {m_fitButton, &BottomControls::fitPressed, HoverButton::ButtonType::momentary, "Fit board to window",
            RoundedToolbarIcon::fitToWindow},
        {m_optimizeButton, &BottomControls::optimizePressed, HoverButton::ButtonType::momentary, nullptr,
            RoundedToolbarIcon::optimize},
        {m_lockButton, &BottomControls::lockPressed, HoverButton::ButtonType::onOff,
            "Lock board — prevents image editing", RoundedToolbarIcon::unlock},
    };
    for (const Setup& s : setups) {
        style(s.button);
        // The action is copied into the lambda because s refers to a local table that is gone once
        // the constructor returns.
        s.button->setAction([this, action = s.action] { (this->*action)(); });
        s.button->setButtonType(s.type);
        // A null tip selects optimizeBoardTip, which lasts until the first apply replaces it.
        // fromUtf8 is needed for the dash in the lock tip.
        s.button->setToolTip(s.tip ? QString::fromUtf8(s.tip) : optimizeBoardTip);
        s.button->setImage(s.glyph.image());
        addSubview(s.button);
    }
}

BottomControls::~BottomControls() = default;

void BottomControls::style(HoverButton* button)
{
    button->setTitle(QString());
    // A starting tint: apply later replaces it for flip and lock, but sets none for fit and
    // optimize.
    button->setContentTintColor(QColor::fromRgbF(1, 1, 1, creationTintAlpha));
}

void BottomControls::setHost(BottomControlsHost* host, CommandSink* commands)
{
    // Either pointer may be null, and the buttons that depend on it then do nothing. The
    // destructor deletes neither.
    m_host = host;
    m_commands = commands;
}

void BottomControls::apply(const BottomControlsState& state)
{
    const QColor accent = Appearance::color(Appearance::NamedColor::controlAccent);
    const QColor off = QColor::fromRgbF(1, 1, 1, offTintAlpha);

    m_flipButton->setState(state.flipOn);
    // Flip keeps one glyph and shows its state by tint, whereas the lock's glyph comes from the
    // state as well.
    m_flipButton->setImage(RoundedToolbarIcon(RoundedToolbarIcon::flipCanvas).image());
    m_flipButton->setContentTintColor(state.flipOn ? accent : off);

    m_lockButton->setState(state.lockOn);
    m_lockButton->setImage(state.lockGlyph.image());
    m_lockButton->setContentTintColor(state.lockOn ? accent : off);

    m_flipButton->setEnabled(state.flipEnabled);
    m_fitButton->setEnabled(state.fitEnabled);
    m_optimizeButton->setEnabled(state.optimizeEnabled);
    m_lockButton->setEnabled(state.lockEnabled);

    setAlphaValue(state.alpha);
    m_optimizeButton->setToolTip(optimizeBoardOrSelectionTip);
    setNeedsLayout();
}

// Flip and Lock run the board operations directly; Fit and Optimize run commands, so they take
// the command's own steps (ending a gesture or a note edit, the locked-board refusal).
void BottomControls::flipPressed()
{
    if (m_host)
        m_host->toggleBoardFlip();
}

void BottomControls::fitPressed()
{
    if (m_commands)
        m_commands->execute(QStringLiteral("fitBoard"));
}

void BottomControls::optimizePressed()
{
    if (m_commands)
        m_commands->execute(QStringLiteral("optimize"));
}

void BottomControls::lockPressed()
{
    if (m_host)
        m_host->toggleBoardLock();
}

void BottomControls::layout()
{
    // Centers the buttons vertically: a bar 40 high with buttons of 28 gives y = 6. A bar lower
    // than the buttons gives a negative y, so they overhang equally above and below.
    const double y = (bounds().height() - buttonSide) * 0.5;
    // The order must match buttonX, since the same index picks the button and its left edge.
    HoverButton* buttons[4] = {m_flipButton, m_fitButton, m_optimizeButton, m_lockButton};
    for (int i = 0; i < 4; ++i)
        buttons[i]->setFrame(QRectF(buttonX[i], y, buttonSide, buttonSide));
}

void BottomControls::draw(QPainter& painter, const QRectF&)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide straddles its path, so the half-unit inset keeps the whole stroke inside the
    // bounds; without it the outer half would fall outside.
    const QRectF r = bounds().adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14), 1));
    painter.setBrush(QColor::fromRgbF(0.1, 0.1, 0.1, 0.94));
    painter.drawRoundedRect(r, cornerRadius, cornerRadius);
}

} // namespace mosaro
