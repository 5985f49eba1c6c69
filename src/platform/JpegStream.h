#pragma once

#include <QByteArray>
#include <optional>

namespace mosaro {

// Walks the bytes of a JPEG the way libjpeg reads them, without decoding anything: a header
// marker is passed over by the length it gives (a restart or TEM marker has none), and in coded
// data the decoder stops at the first marker and, at each restart, takes, skips or leaves the
// markers it meets as libjpeg's resynchronisation does. What libjpeg makes of a marker it reads
// (a table, a second frame, an unknown code) is left to libjpeg; this only says where it reads.
// Every index stays within the bytes, whatever they hold. The bytes must outlive the walk.
class JpegStream
{
public:
    // A marker: where it begins (at its first byte 0xFF, fill included), the byte after its
    // code, and the code. Where the bytes end, libjpeg reads an end of image that the file does
    // not hold; that one begins and ends at the end of the bytes.
    struct Marker
    {
        qsizetype start = 0;
        qsizetype after = 0;
        int code = 0;
    };

    // A restart interval of a scan as the decoder reads it: the marker it starts after (none for
    // the scan's first interval, or for one the decoder leaves empty), its data, up to the next
    // marker, and that marker's code.
    struct Interval
    {
        qsizetype marker = -1;
        qsizetype from = 0;
        qsizetype to = 0;
        int nextCode = 0;
        bool empty() const { return to <= from; }
    };

    // What reading a header up to its first scan found.
    struct Header
    {
        qsizetype frame = 0; // the frame marker's length field: precision, height and width follow
        qsizetype dataStart = 0; // the first scan's coded data, after its header
    };

    static constexpr int soi = 0xD8;
    static constexpr int eoi = 0xD9;
    static constexpr int sos = 0xDA;
    static constexpr int tem = 0x01;
    static constexpr int firstRestart = 0xD0;

    explicit JpegStream(const QByteArray& data);

    qsizetype size() const { return m_size; }

    static bool isRestart(int code);
    // Whether libjpeg ends a scan at the code: any marker from the first frame code on but a
    // restart one. Codes below (TEM and codes that name no marker) are passed over at a restart.
    static bool endsAScan(int code);
    // Whether libjpeg reads a length after the code (frames it reads, scans, tables, restart
    // interval, application data, comments, line count).
    static bool hasLength(int code);
    // Whether libjpeg stops with an error at the code wherever it meets it outside coded data: a
    // kind of frame it does not decode, or a code that names nothing it knows.
    static bool isUnknown(int code);

    // The first marker at or after `from`, as both libjpeg's search for a marker and its entropy
    // decoder meet it: a byte 0xFF followed by 0x00 is data, further 0xFF bytes are fill.
    Marker nextMarker(qsizetype from) const;
    // Where libjpeg reads on after a marker: past the segment its length gives, at least past the
    // length itself, never past the end of the bytes.
    qsizetype afterSegment(const Marker& marker) const;
    // The big-endian 16-bit value at `at`, or nothing past the end.
    std::optional<int> word(qsizetype at) const;

    // The header up to the first scan's data, read as libjpeg reads it from the start of image;
    // nothing where libjpeg could not read it (no start of image, a second one, an unknown code,
    // an end before a scan).
    std::optional<Header> readHeader() const;

    // Reads a scan's coded data from `from` as the decoder does over `count` restart intervals,
    // each `visit`ed as it is read until visit returns false; intervals after a marker that ends
    // the scan are empty and not visited. Gives the marker libjpeg reads next outside the scan.
    template <class Visit> Marker readScan(qsizetype from, quint64 count, Visit&& visit) const;

private:
    const unsigned char* m_bytes;
    qsizetype m_size;
};

template <class Visit>
JpegStream::Marker JpegStream::readScan(qsizetype from, quint64 count, Visit&& visit) const
{
    Marker met = nextMarker(from);
    if (count == 0)
        return met;
    if (!visit(Interval{-1, from, met.start, met.code}))
        return met;
    // At restart k the decoder expects restart number (k - 1) mod 8. A code that names no
    // marker, or a restart one or two behind, is passed over; a restart one or two ahead is left
    // for later and this interval is empty; any other restart is taken as the expected one, and
    // the interval starts after it, in its place or not. Any other marker ends the scan.
    for (quint64 k = 1; k < count; ++k) {
        const int expected = int((k - 1) & 7);
        for (;;) {
            if (endsAScan(met.code))
                return met;
            if (!isRestart(met.code)) {
                met = nextMarker(met.after);
                continue;
            }
            const int ahead = (met.code - firstRestart - expected) & 7;
            if (ahead == 1 || ahead == 2) {
                if (!visit(Interval{-1, 0, 0, met.code}))
                    return met;
                break;
            }
            if (ahead == 7 || ahead == 6) {
                met = nextMarker(met.after);
                continue;
            }
            const Marker taken = met;
            met = nextMarker(taken.after);
            if (!visit(Interval{taken.start, taken.after, met.start, met.code}))
                return met;
            break;
        }
    }
    return met;
}

} // namespace mosaro
