#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

namespace mosaro {

class BoardController;
class View;

// Synthetic input of the interface check. Every call makes one real toolkit event and sends it
// to the real widget at once, so the views' own translation, click counting and key routing run
// exactly as for a person's input. Nothing is queued and no time passes inside a call.
class UITestInput
{
public:
    // The left-button and plain pointer events the sequence sends to one view.
    enum class Mouse { leftDown, leftUp, moved, leftDragged };

    explicit UITestInput(BoardController& controller);

    // A pointer event on the board canvas at a point in the canvas's own coordinates. A press
    // counts as the given click (clicks 2 goes out as the toolkit's double-click press) whatever
    // press came before: the click counter is primed for it and still counts it, as for real input.
    void mouse(Mouse type, QPointF at, int clicks = 1, Qt::KeyboardModifiers modifiers = {});
    // The same on the Focus view, at a point in its own coordinates.
    void focusMouse(Mouse type, QPointF at, int clicks = 1, Qt::KeyboardModifiers modifiers = {});
    // A pointer move over the Focus view at a point in its own coordinates.
    void focusMouseMoved(QPointF at);
    // A right-button press and its release at a point of the view, in its own coordinates, given to
    // the view's window: the toolkit picks the widget under the point, as for a person's click.
    void rightClick(View& view, QPointF at);
    // A key press to the board canvas or the Focus view; any other target (or none) means the
    // board canvas. No release follows: keyUp sends it where the release matters.
    void key(Qt::Key key, const QString& text, View* target = nullptr, Qt::KeyboardModifiers modifiers = {},
        bool isRepeat = false);
    void keyUp(Qt::Key key, const QString& text, View* target = nullptr);

private:
    QWidget* keyTarget(View* target) const;

    BoardController& m_controller;
};

} // namespace mosaro
