#pragma once

#include "canvas/BottomControlsHost.h"
#include "canvas/BottomControlsState.h"
#include "platform/View.h"

namespace mosaro {

class CommandSink;
class HoverButton;

// The bottom board toolbar: a rounded dark panel with four buttons that flip the board, fit it to
// the window, optimize it and lock it. Its look follows the board only through apply(), which
// the controller calls with the board's state whenever that changes.
class BottomControls : public View
{
    Q_OBJECT
public:
    // The toolbar's size, which the window layout reads.
    static constexpr double preferredWidth = 120;
    static constexpr double height = 36;

    static constexpr double buttonSide = 26;
    static constexpr double buttonX[4] = {5, 33, 61, 89};
    static constexpr double cornerRadius = 7;
    static constexpr double offTintAlpha = 0.88;
    static constexpr double creationTintAlpha = 0.95;

    BottomControls();
    ~BottomControls() override;

    // The owner, set right after the toolbar is made and cleared when the owner goes; a press
    // without one changes nothing but the button's own state.
    void setHost(BottomControlsHost* host, CommandSink* commands);

    HoverButton* flipButton() const { return m_flipButton; }
    HoverButton* fitButton() const { return m_fitButton; }
    HoverButton* optimizeButton() const { return m_optimizeButton; }
    HoverButton* lockButton() const { return m_lockButton; }

    // Shows a board state: the buttons' on states, glyphs, tints and enabled flags, and the alpha.
    void apply(const BottomControlsState& state);

    void flipPressed();
    void fitPressed();
    void optimizePressed();
    void lockPressed();

    void layout() override;

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;

private:
    static void style(HoverButton* button);

    BottomControlsHost* m_host = nullptr;
    CommandSink* m_commands = nullptr;

    HoverButton* m_flipButton;
    HoverButton* m_fitButton;
    HoverButton* m_optimizeButton;
    HoverButton* m_lockButton;
};

} // namespace mosaro
