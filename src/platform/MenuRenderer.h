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

// Replaces the contents of the bar with the top-level items of the menu; a top-level item
// without a title (the application menu) shows the application's name.
void fillMenuBar(QMenuBar* bar, const MenuPtr& menu);
// A new Qt menu showing the given menu, owned by the parent.
QMenu* makeMenu(const MenuPtr& menu, QWidget* parent);

QKeySequence keySequence(const KeyEquivalent& equivalent);
// The key equivalent as Linux users read it ("Ctrl+Shift+O", "Alt+Meta+I"), empty when none.
QString keyText(const KeyEquivalent& equivalent);

} // namespace MenuRenderer

} // namespace mosaro
