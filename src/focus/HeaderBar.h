#pragma once

#include "platform/View.h"

#include <QPointer>
#include <QSizeF>

namespace mosaro {

class BoardController;

// The window's header: the Board/Focus switch, the always-on-top pin and the document title,
// docked along the top or floating as a small pill in full screen. The window reads its sizes.
class HeaderBar : public View {
    Q_OBJECT
public:
    explicit HeaderBar(BoardController* controller);

    static constexpr double height = 36;
    static constexpr QSizeF floatingSize{84, 34};
    static constexpr double floatingMargin = 12;
    static constexpr double floatingReservedWidth = 104;
    static constexpr double floatingMinimumContentWidth = 380;

    QPointer<BoardController> controller;

    // Re-reads the controller's mode, level and document name; the controls arrive with the
    // header itself.
    void refresh() {}
    void setFloating(bool floating) { m_floating = floating; }
    bool isFloatingForTesting() const { return m_floating; }

private:
    bool m_floating = false;
};

} // namespace mosaro
