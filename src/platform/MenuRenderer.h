#pragma once

#include "platform/Menu.h"

#include <QKeySequence>

class QMenu;
class QMenuBar;
class QWidget;

namespace mosaro {

// Shows menus of our own with Qt widgets. Key equivalents appear with Linux key names as display
// text only; the keys themselves are routed by KeyEquivalentRouter, never by Qt's shortcut map.
// Each command action carries its command id in QAction::data(), and a menu validates its items
// just before it shows.
namespace MenuRenderer {

// Shows the top-level items of the menu in the bar; a top-level item without a title (the
// application menu) shows the application's name. What the bar already shows is updated in
// place: the Qt menus and actions stay and show the new items, so a menu rebuilt while Qt is
// handling a choice in it (an item that opened an alert, say) never frees what Qt still uses.
// Entries the new menu no longer has are deleted once no nested event loop runs.
void updateMenuBar(QMenuBar* bar, const MenuPtr& menu);
// A new Qt menu showing the given menu, owned by the parent.
QMenu* makeMenu(const MenuPtr& menu, QWidget* parent);
// Pops the menu up as the menu of a right click at a point of the widget (in its top-left pixel
// coordinates). In the check modes nothing is shown, as no one is there to choose.
void popUpContextMenu(const MenuPtr& menu, QWidget* over, QPointF at);
// The menu last popped up, shown or not, for the checks.
MenuPtr lastContextMenuForTesting();

QKeySequence keySequence(const KeyEquivalent& equivalent);
// The key equivalent as Linux users read it ("Ctrl+Shift+O", "Alt+Meta+I"), empty when none.
QString keyText(const KeyEquivalent& equivalent);

} // namespace MenuRenderer

} // namespace mosaro
