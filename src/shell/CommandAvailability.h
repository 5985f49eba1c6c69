#pragma once

#include "shell/CommandContext.h"

#include <QSet>
#include <QString>

namespace mosaro {

// The rules that say which commands a window offers right now and which menu items show a check
// mark. Pure functions of the window's situation, so menus, keys and tests share one answer.
namespace CommandAvailability {

bool isEnabled(const QString& id, const CommandContext& context);
bool isChecked(const QString& id, const CommandContext& context);

// The commands a locked board does not offer.
const QSet<QString>& lockedBoardUnavailable();
// The commands that running refuses on a locked board (with the toast "Board is locked").
const QSet<QString>& lockedBoardRefused();

// The whole-menu flags of the main menu: the Board menu, its Grid submenu, and the Images and
// Playback menus.
bool boardMenuEnabled(const CommandContext& context);
bool boardGridMenuEnabled(const CommandContext& context);
bool imagesAndPlaybackMenusEnabled(const CommandContext& context);

} // namespace CommandAvailability

} // namespace mosaro
