#pragma once

#include "platform/Image.h"
#include "platform/Pasteboard.h"

#include <QList>
#include <QUrl>
#include <functional>
#include <vector>

namespace mosaro {

// The order in which a drop and a paste take what a pasteboard offers. The board work is left to
// the caller's actions, so the rules stand apart from any window.
namespace PasteboardReading {

// What a drop or a paste can do to the board.
struct Actions
{
    // Imports files and folders; `notifyFailures` says whether files that give no picture are told,
    // and `otherwise` is added in their place when none of them gives one (the files are read
    // after the call returns). False when the URLs named nothing that could be imported (no
    // image file, no scene).
    std::function<bool(const QList<QUrl>& urls, bool notifyFailures, std::vector<ImageRef> otherwise)> load;
    // Imports pictures that have no file.
    std::function<void(const std::vector<ImageRef>& images)> addImages;
};

// A drop: a web URL together with picture bytes adds that picture, whatever else the drop holds;
// then the existing files among the file URLs are imported (failures unreported when the drop
// carries a picture), with the picture bytes, or else any other picture, to come in their place
// should none of them give one; without such files those pictures are added at once. Plain text
// does nothing. True when the drop brought something, or files that are being read.
bool acceptDrop(const Pasteboard& pasteboard, const Actions& actions);

// A paste after the board's own items were not found: URLs of any kind are imported (failures
// reported), with the pasteboard's picture to come in their place should none of them give one;
// when they name nothing to import, the picture is added at once. False when the pasteboard
// held neither, so the caller can say that there was nothing to paste.
bool pasteForeign(const Pasteboard& pasteboard, const Actions& actions);

// The picture bytes a drop takes: the first encoded picture that decodes, PNG before the other
// compressed formats and TIFF only when nothing else is offered (the toolkit's TIFF is an
// uncompressed conversion); nothing when none decodes.
ImageRef imageBytes(const Pasteboard& pasteboard);

} // namespace PasteboardReading
} // namespace mosaro
