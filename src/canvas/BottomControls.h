#pragma once

#include "platform/View.h"

#include <QPointer>

namespace mosaro {

class BoardController;

// The bottom board toolbar (Fit, Optimize, Flip, Lock). The window reads its size to place it.
class BottomControls : public View {
    Q_OBJECT
public:
    explicit BottomControls(BoardController* controller);

    static constexpr double preferredWidth = 120;
    static constexpr double height = 36;

    QPointer<BoardController> controller;

    // Brings the buttons in line with the board; the buttons arrive with the toolbar itself.
    void refresh() {}
};

} // namespace mosaro
