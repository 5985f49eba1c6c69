#pragma once

#include <QByteArray>

namespace mosaro {

// Tells whether a JPEG has anything to show. libjpeg decodes damaged data as far as it can and
// only warns: data that stops early shows grey below, a flipped byte or a stray code shows as a
// few wrong blocks, and data that is noise throughout shows as a mosaic. Viewers show all but the
// last, and so do we: a JPEG has a picture when its header reads and the first row of blocks of
// its first scan decodes as coded, whatever happens further down. Reading that row costs a row's
// entropy decoding, not a picture's.
namespace JpegIntegrity {

// True when the bytes begin as a JPEG does.
bool claims(const QByteArray& data);

// Whether the header reads and the first row of blocks decodes: no corrupt code, no marker and
// no end of file inside it, and every coefficient in it one that some picture could have
// (noise decodes to coefficients far outside what any picture's samples give).
bool firstRowDecodes(const QByteArray& data);

} // namespace JpegIntegrity
} // namespace mosaro
