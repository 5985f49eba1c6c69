#pragma once

#include "canvas/BottomControlsState.h"
#include "platform/View.h"

#include <QPointer>

namespace mosaro {

class BoardController;
class HoverButton;

// The bottom board toolbar: a rounded dark panel with four buttons that flip the board, fit it to
// the window, optimize it and lock it. Its look follows the board only through refresh(), which
// the controller calls whenever the board's state changes.
class BottomControls : public View {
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

    explicit BottomControls(BoardController* controller);
    ~BottomControls() override;

    // The owner; every action and refresh is skipped once it is gone.
    QPointer<BoardController> controller;

    HoverButton* flipButton() const { return m_flipButton; }
    HoverButton* fitButton() const { return m_fitButton; }
    HoverButton* optimizeButton() const { return m_optimizeButton; }
    HoverButton* lockButton() const { return m_lockButton; }

    // Brings the toolbar in line with the board the controller shows; nothing without a
    // controller.
    void refresh();
    // Shows a board state: the work of refresh once the board has been read.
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

    HoverButton* m_flipButton;
    HoverButton* m_fitButton;
    HoverButton* m_optimizeButton;
    HoverButton* m_lockButton;
};

} // namespace mosaro
