#pragma once

#include "focus/HeaderBarState.h"
#include "platform/View.h"

#include <QSizeF>

namespace mosaro {

class CommandSink;
class HeaderBarHost;
class HoverButton;
class Label;
class SegmentedControl;

// The window's header: the always-on-top pin, the document title and the Board/Focus switch,
// docked along the top of the content or, in full screen, floating as a small pill that holds only
// the switch. It shows the state its host pushes in and sends back a mode change and the pin toggle.
class HeaderBar : public View
{
    Q_OBJECT
public:
    HeaderBar(HeaderBarHost* host, CommandSink* commands);

    static constexpr double height = 36;
    static constexpr QSizeF floatingSize{84, 34};
    static constexpr double floatingMargin = 12;
    static constexpr double floatingReservedWidth = 104;
    static constexpr double floatingMinimumContentWidth = 380;
    static constexpr QSizeF modeControlSize{68, 22};
    static constexpr QSizeF pinSize{26, 22};
    static constexpr double pinX = 88;

    // Forgets the host and the commands (their owner is going); the header then keeps what it
    // shows and sends nothing.
    void detach();

    // Shows a window's mode, window level and document name.
    void apply(const HeaderBarState& state);
    void setFloating(bool floating);
    void layout() override;

    // The switch's and the pin's actions.
    void modeChanged();
    void pinPressed();

    SegmentedControl* modeControl() const { return m_modeControl; }
    HoverButton* pinButton() const { return m_pinButton; }

    QString titleTextForTesting() const;
    bool pinIsHiddenForTesting() const;
    bool titleIsHiddenForTesting() const;
    QRectF modeControlFrameForTesting() const;
    bool isFloatingForTesting() const { return m_floating; }

protected:
    void draw(QPainter& painter, const QRectF& dirtyRect) override;

private:
    HeaderBarHost* m_host = nullptr;
    CommandSink* m_commands = nullptr;
    SegmentedControl* m_modeControl = nullptr;
    HoverButton* m_pinButton = nullptr;
    Label* m_titleLabel = nullptr;
    bool m_floating = false;
};

} // namespace mosaro
