#pragma once

#include <QByteArray>

namespace mosaro {

// Tells whether a JPEG has anything to show. libjpeg decodes damaged data as far as it can and
// only warns: data that stops early shows grey below, a flipped byte or a stray code shows as a
// few wrong blocks, and data that is noise throughout shows as a mosaic. Viewers show all but the
// last, and so do we: a JPEG has a picture when its header reads and a row of blocks of its first
// scan decodes as coded, whatever happens elsewhere. Rows below the first count only after a
// restart marker, where the decoder starts afresh; without one, damage in the first row spoils
// every row under it. Judging costs a row's entropy decoding, not a picture's; when the first row
// fails, a pass over the bytes and a few rows more.
namespace JpegIntegrity {

// True when the bytes begin as a JPEG does.
bool claims(const QByteArray& data);

// Whether the header reads and a row of blocks decodes as libjpeg reads it: no corrupt code, no
// marker and no end of file inside it, and every coefficient in it one that some picture could
// have (noise decodes to coefficients far outside what any picture's samples give). The first row
// is tried, then, when it fails and the scan has restart markers, rows spread over the picture
// that the decoder takes up in step after a marker.
bool aRowDecodes(const QByteArray& data);

} // namespace JpegIntegrity
} // namespace mosaro
