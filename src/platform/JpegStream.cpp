/*
 * Finds markers and the bounds of their segments by searching the bytes for 0xFF. readHeader
 * alternates nextMarker and afterSegment from the start of image to the first scan, and the tests
 * on marker codes decide whether a segment is passed over by its length or the walk stops. Only a
 * pointer and a size are kept and neither changes, so calls may come in any order.
 */
#include "platform/JpegStream.h"

#include <algorithm>
#include <cstring>

namespace mosaro {

namespace {

constexpr int firstFrameCode = 0xC0;

// Frames libjpeg decodes: baseline, extended and progressive, Huffman or arithmetic coded.
bool isReadFrame(int code)
{
    return code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC9 || code == 0xCA;
}

} // namespace

JpegStream::JpegStream(const QByteArray& data)
    : m_bytes(reinterpret_cast<const unsigned char*>(data.constData()))
    , m_size(data.size())
{
}

bool JpegStream::isRestart(int code)
{
    return code >= firstRestart && code < firstRestart + 8;
}

bool JpegStream::endsAScan(int code)
{
    return code >= firstFrameCode && !isRestart(code);
}

bool JpegStream::hasLength(int code)
{
    const bool tables = code == 0xC4 || code == 0xCC || code == 0xDB || code == 0xDD; // DHT DAC DQT DRI
    const bool application = code >= 0xE0 && code <= 0xEF;
    return isReadFrame(code) || code == sos || tables || application || code == 0xFE || code == 0xDC;
}

bool JpegStream::isUnknown(int code)
{
    return !hasLength(code) && code != soi && code != eoi && code != tem && !isRestart(code);
}

JpegStream::Marker JpegStream::nextMarker(qsizetype from) const
{
    qsizetype at = std::clamp<qsizetype>(from, 0, m_size);
    while (at < m_size) {
        const auto* found
            = static_cast<const unsigned char*>(std::memchr(m_bytes + at, 0xFF, size_t(m_size - at)));
        if (!found)
            break;
        // With FF FF D9 at offset 10, start is 10, the code is found at 12 and the marker's
        // `after` is 13.
        const qsizetype start = found - m_bytes;
        qsizetype code = start + 1;
        while (code < m_size && m_bytes[code] == 0xFF)
            ++code;
        if (code >= m_size)
            break;
        // Moving on before the test steps over a stuffed FF 00, and the search continues behind
        // it.
        at = code + 1;
        if (m_bytes[code] != 0x00)
            return Marker{start, at, m_bytes[code]};
    }
    return Marker{m_size, m_size, eoi};
}

std::optional<int> JpegStream::word(qsizetype at) const
{
    if (at < 0 || at + 2 > m_size)
        return std::nullopt;
    return (m_bytes[at] << 8) | m_bytes[at + 1];
}

qsizetype JpegStream::afterSegment(const Marker& marker) const
{
    const std::optional<int> length = word(marker.after);
    if (!length)
        return m_size;
    // The length counts its own two bytes, so 0 or 1 is raised to 2; a length of 16 at offset 4
    // leads to 20.
    return std::min(m_size, marker.after + std::max(*length, 2));
}

std::optional<JpegStream::Header> JpegStream::readHeader() const
{
    if (m_size < 2 || m_bytes[0] != 0xFF || m_bytes[1] != soi)
        return std::nullopt;
    std::optional<qsizetype> frame;
    qsizetype at = 2;
    for (;;) {
        const Marker marker = nextMarker(at);
        if (marker.start >= m_size || marker.code == eoi || marker.code == soi || isUnknown(marker.code))
            return std::nullopt;
        if (marker.code == sos) {
            if (!frame)
                return std::nullopt;
            return Header{*frame, afterSegment(marker)};
        }
        // The seven bytes are two of length, one of precision and two each of height and width.
        if (isReadFrame(marker.code)) {
            // A second frame is an error to libjpeg; precision, height and width must be there.
            if (frame || marker.after + 7 > m_size)
                return std::nullopt;
            frame = marker.after;
        }
        // The position moves forward with each marker, so the loop ends at the latest with the end
        // of image nextMarker gives past the bytes.
        at = hasLength(marker.code) ? afterSegment(marker) : marker.after;
    }
}

} // namespace mosaro
