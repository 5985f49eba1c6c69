/*
 * Splits an animated PNG into frames and rebuilds each one as a small PNG of its own. make walks
 * the chunks once and records where each frame's compressed data lies in m_data, along with the
 * IHDR bytes and the chunks the frames share; framePng later puts those pieces together and
 * decodeFrame passes the result to Qt. An index into m_segments must match the base class's frame
 * index, so make shortens both lists together before setUp takes the frame list.
 */
#include "platform/ApngReader.h"

#include "platform/Image.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <array>

namespace mosaro {

namespace {

// The literal also ends in a zero byte, so its users pass the length 8 explicitly.
constexpr char signature[] = "\x89PNG\r\n\x1a\n";

// Takes and returns the running value without the final inversion, which appendChunk applies;
// passing a result back as `crc` continues over further bytes.
quint32 crc32(const char* data, qint64 length, quint32 crc = 0xffffffffu)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (qint64 i = 0; i < length; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xff] ^ (crc >> 8);
    return crc;
}

quint32 be32(const char* p)
{
    return qFromBigEndian<quint32>(p);
}

quint16 be16(const char* p)
{
    return qFromBigEndian<quint16>(p);
}

// Writes length, type, data and checksum. The length counts the data alone while the checksum
// covers type and data, hence `start` after the length word and length + 4 below; an empty IEND
// takes 12 bytes.
void appendChunk(QByteArray& out, const char* type, const char* data, qint64 length)
{
    char word[4];
    qToBigEndian<quint32>(quint32(length), word);
    out.append(word, 4);
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, length);
    qToBigEndian<quint32>(crc32(out.constData() + start, length + 4) ^ 0xffffffffu, word);
    out.append(word, 4);
}

} // namespace

std::unique_ptr<ApngReader> ApngReader::make(const QByteArray& data, bool* canvasRefused)
{
    if (!data.startsWith(QByteArray(signature, 8)))
        return nullptr;
    std::unique_ptr<ApngReader> reader(new ApngReader);
    reader->m_data = data;
    const char* bytes = reader->m_data.constData();
    const qint64 size = reader->m_data.size();

    QSize canvas;
    quint32 declaredFrames = 0;
    bool seenImageData = false;
    bool frameOpen = false;
    bool defaultIsFrame = false; // the first frame control came before the image data
    std::vector<FrameInfo> frames;
    qint64 pos = 8;
    while (pos + 12 <= size) {
        const qint64 length = be32(bytes + pos);
        const char* type = bytes + pos + 4;
        const qint64 dataAt = pos + 8;
        // Four bytes must remain for the checksum: in a file of 60 bytes with a chunk at 40, the
        // data starts at 48 and may be at most 8 long.
        if (length > size - dataAt - 4)
            break; // truncated chunk: what came before stands
        const QByteArray name(type, 4);
        const char* chunk = bytes + dataAt;
        if (name == "IHDR") {
            if (length != 13 || !canvas.isEmpty())
                return nullptr;
            reader->m_header = QByteArray(chunk, 13);
            // Clamped so that a value above the int range cannot turn negative.
            canvas = QSize(int(std::min<quint32>(be32(chunk), 0x7fffffff)),
                int(std::min<quint32>(be32(chunk + 4), 0x7fffffff)));
        } else if (name == "acTL") {
            // An acTL after image data is ignored; if none came earlier, declaredFrames is still 0
            // and the next fcTL ends the scan.
            if (length == 8 && !seenImageData)
                declaredFrames = be32(chunk);
        } else if (name == "fcTL") {
            if (declaredFrames == 0 || length != 26 || canvas.isEmpty())
                break;
            if (frames.size() >= declaredFrames)
                break;
            const quint32 w = be32(chunk + 4), h = be32(chunk + 8), x = be32(chunk + 12),
                          y = be32(chunk + 16);
            // A frame must lie inside the canvas; such a file is broken from this frame on.
            if (w == 0 || h == 0 || x > quint32(canvas.width()) || y > quint32(canvas.height())
                || w > quint32(canvas.width()) - x || h > quint32(canvas.height()) - y)
                break;
            FrameInfo info;
            info.rect = QRect(int(x), int(y), int(w), int(h));
            const quint16 num = be16(chunk + 20);
            const quint16 den = be16(chunk + 22);
            // A zero denominator means hundredths: 5 over 0 gives 0.05 seconds.
            info.delay = double(num) / (den == 0 ? 100.0 : double(den));
            const quint8 dispose = quint8(chunk[24]);
            const quint8 blend = quint8(chunk[25]);
            if (dispose > 2 || blend > 1)
                break;
            // Nothing is drawn before the first frame, so going back to the previous canvas
            // amounts to clearing the frame's area.
            info.disposal = dispose == 1 ? Disposal::background
                : dispose == 2           ? (frames.empty() ? Disposal::background : Disposal::previous)
                                         : Disposal::none;
            info.blend = blend == 0 ? Blend::source : Blend::over;
            if (frames.empty() && !seenImageData)
                defaultIsFrame = true;
            frames.push_back(info);
            reader->m_segments.emplace_back();
            frameOpen = true;
        } else if (name == "IDAT") {
            if (!seenImageData)
                seenImageData = true;
            // Image data after a frame control is that frame's; without one it is a still default
            // picture that is not part of the animation.
            if (frameOpen && defaultIsFrame && frames.size() == 1)
                reader->m_segments.back().push_back({dataAt, length, false});
        } else if (name == "fdAT") {
            // When IDAT supplies the first frame, fdAT counts only from the second on; a chunk of
            // 4 bytes or fewer holds nothing past its sequence number.
            if (frameOpen && (frames.size() > 1 || !defaultIsFrame) && length > 4)
                reader->m_segments.back().push_back({dataAt, length, true});
        } else if (name == "IEND") {
            break;
        } else if (!seenImageData) {
            // Palette, transparency and colour chunks apply to every frame.
            reader->m_prefix.append(bytes + pos, length + 12);
        }
        // Steps over the data and the checksum: a 13-byte IHDR at 8 leads to 16 + 13 + 4 = 33.
        pos = dataAt + length + 4;
    }
    // Frames without any image data are dropped from the end.
    while (!frames.empty() && reader->m_segments.back().empty()) {
        frames.pop_back();
        reader->m_segments.pop_back();
    }
    if (frames.empty())
        return nullptr;
    // A frame in the middle without data ends the list there.
    for (size_t i = 0; i < frames.size(); ++i) {
        // With data in frames 0 and 2 but none in 1, only frame 0 stays.
        if (reader->m_segments[i].empty()) {
            frames.resize(i);
            reader->m_segments.resize(i);
            break;
        }
    }
    if (!reader->setUp(canvas, std::move(frames), canvasRefused))
        return nullptr;
    return reader;
}

QByteArray ApngReader::framePng(int index) const
{
    if (index < 0 || index >= frameCount())
        return {};
    const QRect rect = frameInfo(index).rect;
    QByteArray out(signature, 8);
    // A copy, so writing the frame's size into its first 8 bytes leaves m_header alone; the other
    // 5 keep the file's bit depth, colour type and interlacing.
    QByteArray header = m_header;
    qToBigEndian<quint32>(quint32(rect.width()), header.data());
    qToBigEndian<quint32>(quint32(rect.height()), header.data() + 4);
    appendChunk(out, "IHDR", header.constData(), header.size());
    out.append(m_prefix);
    for (const Segment& s : m_segments[size_t(index)]) {
        const qint64 skip = s.sequenced ? 4 : 0;
        appendChunk(out, "IDAT", m_data.constData() + s.offset + skip, s.length - skip);
    }
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

QImage ApngReader::decodeFrame(int index) const
{
    QByteArray png = framePng(index);
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    // Compared before read, so a picture of the wrong size or with an unreadable header is turned
    // down without decoding its pixels.
    if (reader.size() != frameInfo(index).rect.size())
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.size() != frameInfo(index).rect.size())
        return {};
    return Image::normalized(std::move(image));
}

} // namespace mosaro
