#pragma once

#include <QByteArray>

namespace mosaro {

// Tells whether a JPEG shows anything of the picture it was coded from, judged through the same
// libjpeg reading that draws it (JpegReading, JpegReader). libjpeg decodes damaged data as far as
// it can and mostly only warns: data that stops early shows grey below, a flipped byte shows as a
// few wrong blocks, damage that takes restart markers away shows the rest of the picture moved
// along by whole blocks, and data that is noise throughout shows as a mosaic. Viewers show all
// but the last, and so do we. A JPEG shows something when its header reads and a row's worth of
// its first scan decodes as coded: its first row, or, after damage, a run of restart intervals
// that the decoder picks up at a marker, wherever it places them. It shows nothing either when
// libjpeg would stop with an error before giving a row: in a progressive (multi-scan) file, at a
// marker anywhere before its end.
// Judging a Huffman-coded picture costs a row's entropy decoding, not a picture's; after damage,
// or for an arithmetic-coded picture, a pass over the bytes and the decoding of a few runs,
// bounded by the bytes they hold: a few hundred bytes are judged in moments whatever size they
// declare. A progressive picture costs a pass over its bytes as well.
namespace JpegIntegrity {

// True when the bytes begin as a JPEG does, with a start of image.
bool claims(const QByteArray& data);

// What judging a JPEG found, and what it cost.
struct Judgement
{
    bool showsSomething = false;
    // Blocks decoded to judge runs of restart intervals (all but the quick look at the first row of
    // a Huffman-coded picture): at most 48 a byte of the file.
    quint64 runBlocksDecoded = 0;
    // Restart intervals of the first scan looked at: at most one a marker the file holds.
    quint64 intervalsRead = 0;
};

Judgement judge(const QByteArray& data);

// Whether the JPEG shows something of its picture (judge()).
bool aRowDecodes(const QByteArray& data);

} // namespace JpegIntegrity
} // namespace mosaro
