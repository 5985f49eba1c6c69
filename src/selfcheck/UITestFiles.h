#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace mosaro {

class BoardController;
class SelfTestLog;

// Where the interface check keeps its files. Pictures for a person go to fixed names under /tmp
// through the safe replace, so a link planted at such a name is replaced, never written through;
// sample images and saved documents go to a private folder of this process (mode 0700), never a
// shared one that another user may own.
namespace UITestFiles {

// The "board-uitest" folder inside this run's private temporary folder, made on first use and
// removed when the process ends; empty when it cannot be made.
QString sampleFolder();
// A file in that folder.
QString samplePath(const QString& name);

// Draws the board window's content until the pictures it shows have come from the decoding
// queue (see RunLoop::settleDecodes).
void settleDecodes(BoardController& controller);
// The content of the board window drawn now, at the screen's pixel density, once its pictures
// have arrived; null when there is no content view.
QImage grabContent(BoardController& controller);
// Writes the image as PNG to the path by safe replace and prints "CAPTURED " and the path. A
// failed capture only skips the picture: nothing is printed and false comes back.
bool capture(const QImage& image, const QString& path, SelfTestLog& log);
// Grabs the window and captures it.
bool capture(BoardController& controller, const QString& path, SelfTestLog& log);

} // namespace UITestFiles
} // namespace mosaro
