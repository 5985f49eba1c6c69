/*
 * Walks the boxes of a HEIF file held in memory and gathers two maxima: the size its images
 * declare and the size its streams and canvases make a decoder allocate. read() takes the first
 * top-level "meta" box, measures the properties as it passes them, then joins item types and item
 * locations in one map keyed by item id. Each coded, grid or overlay item is then scanned over its
 * own extents. A scanner that returns false ends the whole read with nothing. Widths and heights
 * are maximised apart, so a result may match no single picture.
 */
#include "platform/HeifStreams.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace mosaro::HeifStreams {

namespace {

// Packs four letters most significant first, as Bytes::number reads a box type, so the two compare
// directly: "meta" becomes 0x6d657461. The casts to uchar keep a char above 0x7f from
// sign-extending over its neighbours.
constexpr quint32 fourcc(const char (&t)[5])
{
    return quint32(uchar(t[0])) << 24 | quint32(uchar(t[1])) << 16 | quint32(uchar(t[2])) << 8 | uchar(t[3]);
}

// The file's bytes with reads that never leave them.
struct Bytes
{
    const uchar* data;
    qint64 size;

    // Compares n with size - at instead of adding at + n, which could overflow for a huge n.
    // Reading zero bytes exactly at the end is allowed.
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= size && n <= size - at; }
    // Big-endian, as HEIF stores its numbers. n must be 8 at most, or the leading bytes are
    // shifted out.
    std::optional<quint64> number(qint64 at, int n) const
    {
        if (!has(at, n))
            return std::nullopt;
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | data[at + i];
        return v;
    }
};

// Offsets count from the start of the file, not of the parent box, so body and end can be handed
// straight to a nested forEachBox.
struct Box
{
    quint32 type;
    qint64 body; // where the contents start
    qint64 end;
};

// Calls `each` for the boxes one after another in [begin, end); false when one does not fit.
bool forEachBox(const Bytes& bytes, qint64 begin, qint64 end, const std::function<bool(const Box&)>& each)
{
    qint64 at = begin;
    // One to seven bytes left over at the end are too few for a box header and are ignored, not
    // refused.
    while (end - at >= 8) {
        const std::optional<quint64> size32 = bytes.number(at, 4);
        const std::optional<quint64> type = bytes.number(at + 4, 4);
        if (!size32 || !type)
            return false;
        quint64 size = *size32;
        qint64 header = 8;
        // A size of 1 means the real size follows the type as 64 bits, making the header 16 bytes;
        // a size of 0 means the box runs to the end of the enclosing range.
        if (size == 1) {
            const std::optional<quint64> large = bytes.number(at + 8, 8);
            if (!large)
                return false;
            size = *large;
            header = 16;
        } else if (size == 0) {
            size = quint64(end - at);
        }
        // A "uuid" box carries a 16-byte extended type ahead of its contents.
        if (*type == fourcc("uuid"))
            header += 16;
        // Requiring at least the header's size makes every step move forward, so the loop ends.
        // The comparison stays unsigned so that a 64-bit size beyond the signed range is refused
        // before it is cast.
        if (size < quint64(header) || size > quint64(end - at))
            return false;
        // The callback's false stops the walk and reaches the caller just as a malformed box does.
        if (!each(Box{quint32(*type), at + header, at + qint64(size)}))
            return false;
        at += qint64(size);
    }
    return true;
}

struct Span
{
    qint64 at;
    qint64 length;
};

// Reads a run of spans of the file as one stream, as a decoder is fed an item's extents.
class SpanStream
{
public:
    // The spans are not checked against the file here: whoever builds them must keep them inside
    // it, since read() copies without looking.
    SpanStream(const Bytes& bytes, std::vector<Span> spans)
        : m_bytes(bytes)
        , m_spans(std::move(spans))
    {
        for (const Span& s : m_spans)
            m_remaining += s.length;
    }

    qint64 remaining() const { return m_remaining; }

    bool read(uchar* out, qint64 n)
    {
        // Checking the total first means a refused read consumes nothing and the loop cannot run
        // out of spans.
        if (n > m_remaining)
            return false;
        while (n > 0) {
            const Span& s = m_spans[m_index];
            // A value may straddle extents: a four-byte length with three bytes in one span and
            // one in the next is copied in two takes.
            const qint64 take = std::min(n, s.length - m_offset);
            std::copy_n(m_bytes.data + s.at + m_offset, take, out);
            out += take;
            advance(take);
            n -= take;
        }
        return true;
    }

    bool skip(qint64 n)
    {
        if (n > m_remaining)
            return false;
        while (n > 0) {
            const qint64 take = std::min(n, m_spans[m_index].length - m_offset);
            advance(take);
            n -= take;
        }
        return true;
    }

    std::optional<quint64> number(int n)
    {
        uchar b[8];
        if (n > 8 || !read(b, n))
            return std::nullopt;
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | b[i];
        return v;
    }

private:
    // n may not exceed what is left of the current span. The loop steps over finished and empty
    // spans alike, so m_offset stays below the current span's length until the stream ends.
    void advance(qint64 n)
    {
        m_offset += n;
        m_remaining -= n;
        while (m_index < m_spans.size() && m_offset == m_spans[m_index].length) {
            ++m_index;
            m_offset = 0;
        }
    }

    Bytes m_bytes;
    std::vector<Span> m_spans;
    std::size_t m_index = 0;
    qint64 m_offset = 0;
    qint64 m_remaining = 0;
};

// Reads bits most significant first; a read past the end fails every later read too.
class BitReader
{
public:
    BitReader(const uchar* data, qint64 size)
        : m_data(data)
        , m_bits(size * 8)
    {
    }

    bool ok() const { return m_ok; }

    quint64 bits(int n)
    {
        quint64 v = 0;
        for (int i = 0; i < n; ++i) {
            // Running out gives 0 rather than the bits read so far and leaves m_at at the end, so
            // callers can read a whole structure and test ok() once.
            if (m_at >= m_bits) {
                m_ok = false;
                return 0;
            }
            // Bit 10, for example, is in byte 1 (10 >> 3), shifted down by 5 (7 - 2).
            v = v << 1 | ((m_data[m_at >> 3] >> (7 - (m_at & 7))) & 1);
            ++m_at;
        }
        return v;
    }
    void skip(int n) { bits(n); }

    // Exp-Golomb (HEVC's ue(v)) and AV1's uvlc(): the same code, with 31 leading zeros at most.
    quint64 expGolomb()
    {
        int zeros = 0;
        // Counts zeros up to the first 1, then reads as many bits again: 00101 has two zeros, then
        // 01, giving 3 + 1 = 4. m_ok is tested because bits() returns 0 past the end, which would
        // pass for one more zero.
        while (m_ok && bits(1) == 0) {
            if (++zeros > 31) {
                m_ok = false;
                return 0;
            }
        }
        return (quint64(1) << zeros) - 1 + bits(zeros);
    }

private:
    const uchar* m_data;
    qint64 m_bits;
    qint64 m_at = 0;
    bool m_ok = true;
};

// Widens each axis by itself: 100 x 50 grown by 60 x 80 gives 100 x 80. A default QSize is -1 x
// -1, so the first size replaces it. Values beyond int saturate; wrapped to a negative number they
// would be lost in expandedTo.
void grow(QSize& largest, quint64 width, quint64 height)
{
    const auto clamp
        = [](quint64 v) { return int(std::min<quint64>(v, quint64(std::numeric_limits<int>::max()))); };
    largest = largest.expandedTo(QSize(clamp(width), clamp(height)));
}

// An HEVC sequence parameter set (after its two-byte NAL header, emulation bytes in place):
// the picture size the decoder allocates. Nothing when it cannot be read.
std::optional<QSize> hevcPictureSize(const uchar* nal, qint64 size)
{
    // The fields are packed in bits, so the emulation bytes must go before parsing: 00 00 03 01
    // becomes 00 00 01. Both callers make sure size is not negative.
    std::vector<uchar> rbsp;
    rbsp.reserve(std::size_t(size));
    int zeros = 0;
    for (qint64 i = 0; i < size; ++i) {
        // A 3 after two zero bytes keeps a start code out of the unit; it is not part of it.
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        rbsp.push_back(nal[i]);
    }
    BitReader r(rbsp.data(), qint64(rbsp.size()));
    r.skip(4); // sps_video_parameter_set_id
    // Three bits give 0 to 7, which the two arrays of eight hold.
    const int subLayers = int(r.bits(3)); // sps_max_sub_layers_minus1
    r.skip(1);
    r.skip(88 + 8); // general profile, tier and level
    bool profilePresent[8] = {};
    bool levelPresent[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profilePresent[i] = r.bits(1);
        levelPresent[i] = r.bits(1);
    }
    // When there are sub-layers, their flag pairs are padded to eight pairs: two sub-layers read 4
    // bits and skip 12.
    if (subLayers > 0)
        r.skip(2 * (8 - subLayers));
    for (int i = 0; i < subLayers; ++i) {
        if (profilePresent[i])
            r.skip(88);
        if (levelPresent[i])
            r.skip(8);
    }
    r.expGolomb(); // sps_seq_parameter_set_id
    // Format 3 alone is followed by one more flag, which would shift both sizes if left unread.
    if (r.expGolomb() == 3) // chroma_format_idc
        r.skip(1);
    // This is the coded size, before the cropping that the set describes further on, because it
    // governs the allocation.
    const quint64 width = r.expGolomb();
    const quint64 height = r.expGolomb();
    // A failed read sticks in the reader, so this one test covers every field above.
    if (!r.ok())
        return std::nullopt;
    QSize s;
    grow(s, width, height);
    return s;
}

// An AV1 sequence header OBU's payload: the largest frame it allows.
std::optional<QSize> av1FrameSize(const uchar* payload, qint64 size)
{
    BitReader r(payload, size);
    r.skip(3); // seq_profile
    r.skip(1); // still_picture
    // The reduced form has just a 5-bit level here; the full form has timing and operating points,
    // whose lengths must be followed exactly to reach the frame size.
    if (r.bits(1)) { // reduced_still_picture_header
        r.skip(5);
    } else {
        bool decoderModel = false;
        int bufferDelayLength = 0;
        if (r.bits(1)) { // timing_info_present_flag
            r.skip(32 + 32);
            if (r.bits(1))
                r.expGolomb();
            decoderModel = r.bits(1);
            if (decoderModel) {
                // Stored less one. It sets the length of two delay fields in each operating point
                // below, which are skipped along with one flag.
                bufferDelayLength = int(r.bits(5)) + 1;
                r.skip(32 + 5 + 5);
            }
        }
        const bool initialDisplayDelay = r.bits(1);
        const int operatingPoints = int(r.bits(5)) + 1;
        for (int i = 0; i < operatingPoints && r.ok(); ++i) {
            r.skip(12);
            // The tier bit exists just for levels above 7.
            if (r.bits(5) > 7)
                r.skip(1);
            if (decoderModel && r.bits(1))
                r.skip(2 * bufferDelayLength + 1);
            if (initialDisplayDelay && r.bits(1))
                r.skip(4);
        }
    }
    // Both the field widths and the sizes are stored less one: a 5 here means 6 bits, and 63 in
    // those bits means a width of 64.
    const int widthBits = int(r.bits(4)) + 1;
    const int heightBits = int(r.bits(4)) + 1;
    const quint64 width = r.bits(widthBits) + 1;
    const quint64 height = r.bits(heightBits) + 1;
    if (!r.ok())
        return std::nullopt;
    QSize s;
    grow(s, width, height);
    return s;
}

// The first bytes of a parameter set are enough: its sizes come early.
constexpr qint64 parameterBytes = 1024;

// HEVC NAL units as libheif hands an item's data to the decoder: each after a four-byte length.
bool scanHevcItem(SpanStream stream, QSize& largest)
{
    // The stream is taken by value, so the scan starts at the first byte and leaves the caller's
    // copy where it was.
    std::array<uchar, parameterBytes> buffer;
    while (stream.remaining() > 0) {
        const std::optional<quint64> length = stream.number(4);
        if (!length || qint64(*length) > stream.remaining())
            return false;
        // At most parameterBytes are copied and the rest is skipped, so the stream still lands on
        // the next length.
        const qint64 n = std::min<qint64>(qint64(*length), parameterBytes);
        if (!stream.read(buffer.data(), n) || !stream.skip(qint64(*length) - n))
            return false;
        // The type is the six bits below the top one; the layer's six bits straddle both bytes.
        // 0x42 0x01 gives type 33, layer 0. Units under two bytes get -1 and match nothing.
        const int type = n >= 2 ? (buffer[0] >> 1) & 0x3f : -1;
        const int layer = n >= 2 ? (buffer[0] & 1) << 5 | buffer[1] >> 3 : -1;
        // Type 33 is a sequence parameter set, and those of the base layer are measured. One that
        // cannot be read fails the scan, since its size would otherwise go uncounted.
        if (type == 33 && layer == 0) {
            const std::optional<QSize> s = hevcPictureSize(buffer.data() + 2, n - 2);
            if (!s)
                return false;
            largest = largest.expandedTo(*s);
        }
    }
    return true;
}

// AV1 OBUs, each with its header and (usually) its size.
bool scanAv1Stream(SpanStream stream, QSize& largest)
{
    std::array<uchar, parameterBytes> buffer;
    while (stream.remaining() > 0) {
        const std::optional<quint64> header = stream.number(1);
        // The top bit of an OBU header must be zero.
        if (!header || (*header & 0x80))
            return false;
        const int type = int(*header >> 3) & 15;
        if ((*header & 4) && !stream.skip(1))
            return false;
        // Without a size field, the unit takes the rest of the stream.
        qint64 size = stream.remaining();
        if (*header & 2) {
            quint64 v = 0;
            int i = 0;
            // Seven bits a byte, lowest first, the top bit meaning more follow: 0x96 0x01 is 22 +
            // 128 = 150. A ninth byte is refused, so v stays within 56 bits and the shift cannot
            // overflow.
            for (;; ++i) {
                const std::optional<quint64> b = stream.number(1);
                if (!b || i == 8)
                    return false;
                v |= (*b & 0x7f) << (7 * i);
                if (!(*b & 0x80))
                    break;
            }
            if (v > quint64(stream.remaining()))
                return false;
            size = qint64(v);
        }
        const qint64 n = std::min(size, parameterBytes);
        if (!stream.read(buffer.data(), n) || !stream.skip(size - n))
            return false;
        // Type 1 is a sequence header; a stream may hold several, and the largest counts.
        if (type == 1) {
            const std::optional<QSize> s = av1FrameSize(buffer.data(), n);
            if (!s)
                return false;
            largest = largest.expandedTo(*s);
        }
    }
    return true;
}

// A grid or an overlay: the canvas its tiles or layers are put on, which is allocated at the size
// its description gives.
bool scanDerivedImage(SpanStream stream, bool overlay, QSize& largest)
{
    const std::optional<quint64> version = stream.number(1);
    const std::optional<quint64> flags = stream.number(1);
    if (!version || !flags || *version != 0)
        return false;
    // Rows and columns of a grid; the fill colour of an overlay.
    if (!stream.skip(overlay ? 8 : 2))
        return false;
    // The lowest flag bit selects 32-bit sizes. A grid of 00 00 01 01 04 00 03 00 skips its rows
    // and columns, then reads 1024 x 768.
    const int field = (*flags & 1) ? 4 : 2;
    const std::optional<quint64> width = stream.number(field);
    const std::optional<quint64> height = stream.number(field);
    if (!width || !height)
        return false;
    grow(largest, *width, *height);
    return true;
}

// The NAL units of an HEVC configuration ("hvcC"): arrays of units, each after a two-byte length.
bool scanHevcConfiguration(const Bytes& bytes, const Box& box, QSize& largest)
{
    // The count of arrays follows 22 bytes of fixed fields.
    qint64 at = box.body + 22;
    const std::optional<quint64> arrays = bytes.number(at, 1);
    if (!arrays)
        return false;
    ++at;
    for (quint64 a = 0; a < *arrays; ++a) {
        // The byte at `at` holds the array's unit type. It is passed over, as each unit's own
        // header is tested below.
        const std::optional<quint64> count = bytes.number(at + 1, 2);
        if (!count)
            return false;
        at += 3;
        for (quint64 u = 0; u < *count; ++u) {
            const std::optional<quint64> length = bytes.number(at, 2);
            if (!length || at + 2 + qint64(*length) > box.end)
                return false;
            const uchar* nal = bytes.data + at + 2;
            // The same choice as in scanHevcItem, type 33 of layer 0. The length is tested first
            // because two header bytes are read.
            if (*length >= 2 && ((nal[0] >> 1) & 0x3f) == 33 && (nal[0] & 1) == 0 && (nal[1] >> 3) == 0) {
                const std::optional<QSize> s
                    = hevcPictureSize(nal + 2, std::min<qint64>(qint64(*length) - 2, parameterBytes));
                if (!s)
                    return false;
                largest = largest.expandedTo(*s);
            }
            at += 2 + qint64(*length);
        }
    }
    return true;
}

// Filled from two boxes: type from "iinf", spans from "iloc". An item that has a location but no
// type keeps 0, which read() skips.
struct Item
{
    quint32 type = 0;
    std::vector<Span> spans;
};

// Extents may name the same bytes again and again; past a few times the file's size, or past
// more extents than any encoder writes, the file is not one an encoder wrote.
qint64 dataBudget(const Bytes& bytes)
{
    // A file of 1000 bytes may have 8000 + 1048576 bytes scanned; the fixed part gives small files
    // room to share data between items.
    return 8 * bytes.size + (qint64(1) << 20);
}
// Shared by the items of a file together, not allowed to each.
constexpr quint64 maximumExtents = 4096;

bool readLocations(
    const Bytes& bytes, const Box& iloc, qint64 idatBody, qint64 idatEnd, std::map<quint32, Item>& items)
{
    qint64 budget = dataBudget(bytes);
    quint64 extentsLeft = maximumExtents;
    const std::optional<quint64> version = bytes.number(iloc.body, 1);
    const std::optional<quint64> sizes = bytes.number(iloc.body + 4, 2);
    if (!version || !sizes || *version > 2)
        return false;
    // One nibble for each field size: 0x4400 means 4-byte offsets and lengths, no base and no
    // index. Version 0 has no index size, so its last nibble is ignored.
    const int offsetSize = int(*sizes >> 12);
    const int lengthSize = int(*sizes >> 8) & 15;
    const int baseSize = int(*sizes >> 4) & 15;
    const int indexSize = *version >= 1 ? int(*sizes & 15) : 0;
    for (int s : {offsetSize, lengthSize, baseSize, indexSize})
        if (s != 0 && s != 4 && s != 8)
            return false;
    qint64 at = iloc.body + 6;
    // Version 2 widens both the item count and the ids to 32 bits.
    const int countSize = *version < 2 ? 2 : 4;
    const std::optional<quint64> count = bytes.number(at, countSize);
    if (!count)
        return false;
    at += countSize;
    // Each call moves `at`, so the calls below must stay in the order of the file. A field of size
    // 0 reads as 0 and takes no bytes.
    const auto field = [&](int n) -> std::optional<quint64> {
        const std::optional<quint64> v = n == 0 ? std::optional<quint64>(0) : bytes.number(at, n);
        at += n;
        return v;
    };
    for (quint64 i = 0; i < *count; ++i) {
        const std::optional<quint64> id = field(countSize);
        const std::optional<quint64> method = *version >= 1 ? field(2) : std::optional<quint64>(0);
        const std::optional<quint64> reference = field(2);
        const std::optional<quint64> base = field(baseSize);
        const std::optional<quint64> extents = field(2);
        if (!id || !method || !reference || !base || !extents)
            return false;
        if (*extents > extentsLeft)
            return false;
        extentsLeft -= *extents;
        // An id listed twice adds its extents to the same item.
        Item& item = items[quint32(*id)];
        for (quint64 e = 0; e < *extents; ++e) {
            // Read to keep the position right; the value is not used.
            if (!field(indexSize))
                return false;
            const std::optional<quint64> offset = field(offsetSize);
            const std::optional<quint64> length = field(lengthSize);
            if (!offset || !length)
                return false;
            // The data of other items (method 2) is scanned as theirs.
            if ((*method & 15) == 2)
                continue;
            const bool inData = (*method & 15) == 1;
            // Method 1 counts offsets from the contents of the "idat" box, the rest from the start
            // of the file.
            const qint64 begin = inData ? idatBody : 0;
            const qint64 end = inData ? idatEnd : bytes.size;
            if (inData && idatBody < 0)
                return false;
            const quint64 start = *base + *offset;
            if (start > quint64(end - begin))
                return false;
            const quint64 available = quint64(end - begin) - start;
            // A length of 0 means up to the end of the source: offset 900 in a 1000-byte file
            // gives 100 bytes.
            const quint64 n = *length == 0 ? available : *length;
            if (n > available)
                return false;
            // n is no more than the file's size here, so the cast holds, and the budget is charged
            // before the span is kept.
            budget -= qint64(n);
            if (budget < 0)
                return false;
            if (n > 0)
                item.spans.push_back({begin + qint64(start), qint64(n)});
        }
    }
    return true;
}

bool readItemTypes(const Bytes& bytes, const Box& iinf, std::map<quint32, Item>& items)
{
    const std::optional<quint64> version = bytes.number(iinf.body, 1);
    if (!version)
        return false;
    // Passes version, flags and the entry count. The count is not needed, since the boxes are
    // walked to the end.
    const qint64 first = iinf.body + 4 + (*version == 0 ? 2 : 4);
    return forEachBox(bytes, first, iinf.end, [&](const Box& infe) {
        if (infe.type != fourcc("infe"))
            return true;
        const std::optional<quint64> v = bytes.number(infe.body, 1);
        if (!v)
            return false;
        if (*v < 2)
            return true; // no item type before version 2
        const int idSize = *v == 2 ? 2 : 4;
        const std::optional<quint64> id = bytes.number(infe.body + 4, idSize);
        // Two bytes of protection index lie between id and type, so in version 2 the type starts 8
        // bytes into the body.
        const std::optional<quint64> type = bytes.number(infe.body + 4 + idSize + 2, 4);
        if (!id || !type)
            return false;
        items[quint32(*id)].type = quint32(*type);
        return true;
    });
}

} // namespace

std::optional<Sizes> read(const QByteArray& data)
{
    const Bytes bytes{reinterpret_cast<const uchar*>(data.constData()), data.size()};
    std::optional<Box> meta;
    // The walk goes on after "meta" is found, so a later top-level box that runs past the end of
    // the file still refuses it.
    if (!forEachBox(bytes, 0, bytes.size, [&](const Box& box) {
            if (box.type == fourcc("meta") && !meta)
                meta = box;
            return true;
        }))
        return std::nullopt;
    if (!meta)
        return std::nullopt;

    Sizes sizes;
    std::optional<Box> iloc;
    std::optional<Box> iinf;
    // The children of "meta" may come in any order, so the locations wait until the walk is over;
    // -1 marks a file without "idat".
    qint64 idatBody = -1;
    qint64 idatEnd = -1;
    // Measures properties without asking which item uses them, so an unused one counts as well.
    const auto readProperties = [&](const Box& ipco) {
        return forEachBox(bytes, ipco.body, ipco.end, [&](const Box& p) {
            if (p.type == fourcc("ispe")) {
                const std::optional<quint64> w = bytes.number(p.body + 4, 4);
                const std::optional<quint64> h = bytes.number(p.body + 8, 4);
                if (!w || !h)
                    return false;
                grow(sizes.largestImage, *w, *h);
            } else if (p.type == fourcc("hvcC")) {
                return scanHevcConfiguration(bytes, p, sizes.largestDecoded);
            } else if (p.type == fourcc("av1C")) {
                // The OBUs follow four bytes of fixed fields. A box with nothing after them gives
                // an empty stream, which scans as true and adds no size.
                return scanAv1Stream(
                    SpanStream(bytes, {{p.body + 4, std::max<qint64>(0, p.end - p.body - 4)}}),
                    sizes.largestDecoded);
            }
            return true;
        });
    };
    // "meta" has four bytes of version and flags before its children.
    if (!forEachBox(bytes, meta->body + 4, meta->end, [&](const Box& box) {
            if (box.type == fourcc("iloc"))
                iloc = box;
            else if (box.type == fourcc("iinf"))
                iinf = box;
            else if (box.type == fourcc("idat")) {
                idatBody = box.body;
                idatEnd = box.end;
            } else if (box.type == fourcc("iprp")) {
                return forEachBox(bytes, box.body, box.end,
                    [&](const Box& child) { return child.type != fourcc("ipco") || readProperties(child); });
            }
            return true;
        }))
        return std::nullopt;

    std::map<quint32, Item> items;
    if (iinf && !readItemTypes(bytes, *iinf, items))
        return std::nullopt;
    if (iloc && !readLocations(bytes, *iloc, idatBody, idatEnd, items))
        return std::nullopt;
    for (const auto& [id, item] : items) {
        const bool hevc = item.type == fourcc("hvc1");
        const bool av1 = item.type == fourcc("av01");
        const bool derived = item.type == fourcc("grid") || item.type == fourcc("iovl");
        // Items of other types, such as metadata, do not affect the sizes.
        if (!hevc && !av1 && !derived)
            continue;
        const SpanStream stream(bytes, item.spans);
        if (derived) {
            // A grid or overlay without spans fails here, as its description cannot be read; a
            // coded item without spans just adds nothing.
            if (!scanDerivedImage(stream, item.type == fourcc("iovl"), sizes.largestDecoded))
                return std::nullopt;
        } else if (!(hevc ? scanHevcItem(stream, sizes.largestDecoded)
                          : scanAv1Stream(stream, sizes.largestDecoded))) {
            return std::nullopt;
        }
    }
    return sizes;
}

bool streamsFitImages(const Sizes& sizes)
{
    // Widened to qint64 because an image size saturated at the largest int would overflow when the
    // padding is added. An image of 64 x 48 allows decodes up to 128 x 112.
    return sizes.largestDecoded.width() <= qint64(sizes.largestImage.width()) + codingPadding
        && sizes.largestDecoded.height() <= qint64(sizes.largestImage.height()) + codingPadding;
}

} // namespace mosaro::HeifStreams
