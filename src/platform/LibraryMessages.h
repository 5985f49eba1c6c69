#pragma once

namespace mosaro {

// Keeps the image libraries' own diagnostics off the terminal: libtiff's "Not a TIFF or MDI
// file" for every file probed for its format, and what Qt's image readers pass on from their
// libraries. A picture that does not decode is reported by the program's own messages.
namespace LibraryMessages {

// Installs the quiet handlers for the rest of the process; later calls do nothing.
void silence();

} // namespace LibraryMessages
} // namespace mosaro
