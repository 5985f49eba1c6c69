#pragma once

#include <QByteArray>

namespace mosaro {

// Tells whether a JPEG shows anything, judged through the same libjpeg reading that draws it
// (JpegReading, JpegReader). libjpeg decodes damaged data as far as it can and mostly only warns:
// data that stops early shows grey below, a flipped byte shows as a few wrong blocks, damage that
// takes restart markers away shows the rest of the picture moved along by whole blocks. Where
// libjpeg has nothing to say, it is trusted: a JPEG whose first row it reads without a warning and
// without an error shows something, however it is coded (noise it reads without a word shows as
// the mosaic it makes of it, as in other viewers). One whose first row it reports damaged shows
// something when, further down, a row's worth of restart intervals decodes as coded, in place or
// moved along by the damage. One shows nothing when libjpeg gives no row of it: its header or its
// colours cannot be read as drawn, it would cost more memory or work than its bytes pay for
// (JpegReading), or, in a progressive (multi-scan) file, libjpeg would stop with an error at a
// marker anywhere before its end.
// Judging costs about a first row's decoding; a damaged picture a pass over its bytes and the
// decoding of a few rows more; a progressive one a pass over its bytes as well. A few hundred bytes
// are judged in moments whatever size they declare.
namespace JpegIntegrity {

// True when the bytes begin as a JPEG does, with a start of image.
bool claims(const QByteArray& data);

// What judging a JPEG found, and what it cost.
struct Judgement
{
    bool showsSomething = false;
    // Blocks decoded to judge runs of restart intervals below a damaged first row: six rows' worth
    // at the most, and for a Huffman-coded picture at most 48 a byte of the file.
    quint64 runBlocksDecoded = 0;
    // Restart intervals of the first scan looked at: at most one a marker the file holds.
    quint64 intervalsRead = 0;
};

Judgement judge(const QByteArray& data);

// Whether the JPEG shows something of its picture (judge()).
bool aRowDecodes(const QByteArray& data);

} // namespace JpegIntegrity
} // namespace mosaro
