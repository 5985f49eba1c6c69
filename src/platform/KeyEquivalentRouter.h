#pragma once

#include "platform/KeyEquivalent.h"

#include <QObject>
#include <optional>

class QKeyEvent;

namespace mosaro {

// The application-level key filter: a key press with cmd or ctrl held is offered to the main menu
// first, which validates and runs the bound item and consumes the key; every other key, and one
// whose item is missing or disabled, goes on to the focused view. Dialogs keep their keys, and so
// does a window that sets the dynamic property `ownsKeyEquivalentsProperty` on its top-level
// widget. While a modal window shows, the keys of the windows it blocks run nothing, and those of
// the windows it leaves free act as their menus do.
class KeyEquivalentRouter : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* ownsKeyEquivalentsProperty = "mosaroOwnsKeyEquivalents";

    // Installs the one router on the application; later calls do nothing.
    static void install();

    // The key equivalent a press offers the menu: none without cmd or ctrl, or for a press of a
    // modifier alone.
    static std::optional<KeyEquivalent> keyEquivalentFor(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyEquivalentRouter(QObject* parent)
        : QObject(parent)
    {
    }
};

} // namespace mosaro
