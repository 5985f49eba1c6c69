#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace mosaro {

// What the window's header shows for a board window: which side of the Board/Focus switch is on,
// the pin's state, and the document whose name makes the title with its edited mark.
struct HeaderBarState
{
    bool focusMode = false;
    bool alwaysOnTop = false;
    std::optional<QUrl> fileURL;
    bool edited = false;

    // The file's name without its extension, on one line; "Untitled" without a file; a "*"
    // after it while the board has unsaved edits.
    QString title() const;

    friend bool operator==(const HeaderBarState&, const HeaderBarState&) = default;
};

} // namespace mosaro
