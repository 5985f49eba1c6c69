#pragma once

// Pictures whose headers read but whose data does not decode, made in code from sound files of
// each format: the coded data is overwritten in place, and chunk checksums are made right again,
// so that only the data itself is at fault.

#include "platform/GifWriter.h"
#include "support/ImageFixtures.h"
#include "support/JpegWithRestarts.h"

#include <QtEndian>
#include <functional>
#include <limits>
#include <vector>

namespace mosaro::damaged {

// A picture with detail in it, so that coders have data to code.
inline QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb((x * 7) & 255, (y * 3) & 255, (x * y) & 255);
    }
    return image;
}

// Noise without the byte 0xFF, so that no JPEG marker appears in it by chance.
inline QByteArray noiseWithoutMarkers(qsizetype size, quint32 seed)
{
    QByteArray bytes = fixtures::noise(size, seed);
    for (char& c : bytes)
        if (quint8(c) == 0xFF)
            c = 0x12;
    return bytes;
}

// The PNG with the data of the `nth` chunk of a type replaced, its checksum made right.
inline QByteArray replacePngChunk(const QByteArray& png, const char* type, int nth,
    const std::function<QByteArray(const QByteArray&)>& change)
{
    QByteArray out = png.left(8);
    qsizetype pos = 8;
    int seen = 0;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        const QByteArray kind = png.mid(pos + 4, 4);
        const QByteArray data = png.mid(pos + 8, length);
        if (kind == type && seen++ == nth)
            out += fixtures::pngChunk(type, change(data));
        else
            out += png.mid(pos, 12 + length);
        pos += 12 + length;
    }
    return out;
}

// A PNG whose header is sound and whose image data is noise.
inline QByteArray pngWithNoiseData(QSize size = {64, 48})
{
    return replacePngChunk(fixtures::encode(pattern(size), "png"), "IDAT", 0,
        [](const QByteArray& data) { return fixtures::noise(data.size(), 1); });
}

// Where a JPEG's first scan's coded data starts (after the scan header) and where the end
// marker is.
inline std::pair<qsizetype, qsizetype> jpegScan(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.indexOf("\xff\xda");
    const int length = (quint8(jpeg[sos + 2]) << 8) | quint8(jpeg[sos + 3]);
    return {sos + 2 + length, jpeg.lastIndexOf("\xff\xd9")};
}

// A JPEG whose frame and tables are sound and whose scan is noise without markers: libjpeg
// decodes it to a mosaic and only warns, at the end, that bytes were left over.
inline QByteArray jpegWithSilentNoiseScan(QSize size = {320, 240})
{
    const QByteArray jpeg = fixtures::encode(pattern(size), "jpeg", 90);
    const auto [start, end] = jpegScan(jpeg);
    return jpeg.left(start) + noiseWithoutMarkers(end - start, 2) + jpeg.mid(end);
}

// The same with a code that names no marker (0xFF 0x05) every 32 bytes of the noise: libjpeg stops
// decoding at the first, in the first row, and says the data is damaged; without restart markers
// nothing lets it pick up again.
inline QByteArray jpegWithNoiseScan(QSize size = {320, 240})
{
    const QByteArray jpeg = fixtures::encode(pattern(size), "jpeg", 90);
    const auto [start, end] = jpegScan(jpeg);
    QByteArray noise = noiseWithoutMarkers(end - start, 2);
    for (qsizetype at = 30; at + 1 < noise.size(); at += 32) {
        noise[at] = char(0xFF);
        noise[at + 1] = char(0x05);
    }
    return jpeg.left(start) + noise + jpeg.mid(end);
}

// The same with too little noise: the data runs out before the picture, inside a whole file.
inline QByteArray jpegWithShortNoiseScan(QSize size = {320, 240})
{
    const QByteArray jpeg = fixtures::encode(pattern(size), "jpeg", 90);
    const auto [start, end] = jpegScan(jpeg);
    return jpeg.left(start) + noiseWithoutMarkers(64, 3) + jpeg.mid(end);
}

// A JPEG that ends right after its scan header: not one block of the picture is there.
inline QByteArray jpegCutBeforeItsData(QSize size = {320, 240})
{
    const QByteArray jpeg = fixtures::encode(pattern(size), "jpeg", 90);
    return jpeg.left(jpegScan(jpeg).first);
}

// A JPEG cut in the middle of its data: the top half is there, the rest is missing.
inline QByteArray jpegCutInHalf(QSize size = {320, 240})
{
    const QByteArray jpeg = fixtures::encode(pattern(size), "jpeg", 90);
    const auto [start, end] = jpegScan(jpeg);
    return jpeg.left(start + (end - start) / 2);
}

// A photograph-like picture: smooth gradients under fine noise.
inline QImage photo(QSize size, quint32 seed = 1)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int n = int(state >> 27);
            row[x] = qRgb((x * 200 / size.width() + n) & 255, (y * 180 / size.height() + n) & 255,
                ((x + y) * 120 / (size.width() + size.height()) + n) & 255);
        }
    }
    return image;
}

// The photograph coded as a camera would code it.
inline QByteArray photoJpeg(QSize size, quint32 seed = 1)
{
    return fixtures::encode(photo(size, seed), "jpeg", 88);
}

// The damaged JPEGs below start from these.
using fixtures::jpegWithRestarts;
using fixtures::RestartEvery;

// A place in a JPEG's first scan, `fraction` of the way through its coded data, where a byte
// may be changed without touching a marker or the byte stuffed after a data byte of 0xFF.
inline qsizetype jpegDataPlace(const QByteArray& jpeg, double fraction)
{
    const auto [start, end] = jpegScan(jpeg);
    qsizetype at = start + qsizetype(double(end - start) * fraction);
    while (at < end && (quint8(jpeg[at - 1]) == 0xFF || quint8(jpeg[at]) == 0xFF))
        ++at;
    return at;
}

// The JPEG with a restart marker where none belongs, `fraction` of the way through its data:
// libjpeg stops there and shows the rest grey.
inline QByteArray jpegWithStrayMarker(const QByteArray& jpeg, double fraction)
{
    QByteArray out = jpeg;
    out.insert(jpegDataPlace(jpeg, fraction), QByteArray("\xff\xd3", 2));
    return out;
}

// The JPEG with 32 set bits in its data (four data bytes of 0xFF, each stuffed): longer than any
// code of any table, so libjpeg meets a code it has no entry for.
inline QByteArray jpegWithBadCode(const QByteArray& jpeg, double fraction)
{
    QByteArray out = jpeg;
    out.insert(jpegDataPlace(jpeg, fraction), QByteArray("\xff\x00\xff\x00\xff\x00\xff\x00", 8));
    return out;
}

// The JPEG with a few bytes of its data changed, as a bad sector or a flipped bit leaves it.
inline QByteArray jpegWithFlippedBytes(const QByteArray& jpeg, double fraction)
{
    QByteArray out = jpeg;
    qsizetype at = jpegDataPlace(jpeg, fraction);
    for (int i = 0; i < 3; ++i, at += 7) {
        while (quint8(out[at - 1]) == 0xFF || quint8(out[at]) == 0xFF || (quint8(out[at]) ^ 0x5A) == 0xFF)
            ++at;
        out[at] = char(quint8(out[at]) ^ 0x5A);
    }
    return out;
}

// The JPEG whose coded data is replaced by noise from its first byte on, markers and all.
inline QByteArray jpegWithNoiseFromTheStart(const QByteArray& jpeg)
{
    const auto [start, end] = jpegScan(jpeg);
    return jpeg.left(start) + fixtures::noise(end - start, 7) + jpeg.mid(end);
}

// The coded data of each restart interval of a JPEG's first scan, as [start, end): from the scan
// header to the first restart marker, between markers, and from the last one to the end.
inline std::vector<std::pair<qsizetype, qsizetype>> jpegIntervals(const QByteArray& jpeg)
{
    const auto [start, end] = jpegScan(jpeg);
    std::vector<std::pair<qsizetype, qsizetype>> intervals;
    qsizetype from = start;
    for (qsizetype at = start; at + 1 < end; ++at) {
        if (quint8(jpeg[at]) != 0xFF)
            continue;
        const auto next = quint8(jpeg[at + 1]);
        if (next >= 0xD0 && next <= 0xD7) {
            intervals.push_back({from, at});
            from = at + 2;
        }
        ++at; // the stuffed zero, or the marker's number
    }
    intervals.push_back({from, end});
    return intervals;
}

// The JPEG with the first `bytes` bytes of the data of `count` restart intervals from `first` on
// overwritten by noise without markers; the markers stay where they are.
inline QByteArray jpegWithNoisyIntervals(const QByteArray& jpeg, size_t first, size_t count,
    qsizetype bytes = std::numeric_limits<qsizetype>::max())
{
    QByteArray out = jpeg;
    const auto intervals = jpegIntervals(jpeg);
    for (size_t i = first; i < std::min(intervals.size(), first + count); ++i) {
        const auto [from, to] = intervals[i];
        const qsizetype length = std::min(to - from, bytes);
        out.replace(from, length, noiseWithoutMarkers(length, quint32(i) + 11));
    }
    return out;
}

// The JPEG with a stray code that names no marker (0xFF 0x05) in the middle of the data of each of
// the restart intervals `every` apart from `first` on, but `spared`: libjpeg stops reading each
// there, shows the rest of it grey, and passes over the code on its way to the next restart marker.
inline QByteArray jpegWithStrayCodes(const QByteArray& jpeg, size_t first, size_t every, size_t spared)
{
    QByteArray out = jpeg;
    const auto intervals = jpegIntervals(jpeg);
    std::vector<size_t> chosen;
    for (size_t i = first; i < intervals.size(); i += every)
        if (i != spared)
            chosen.push_back(i);
    // From the end, so that the places found before stay where they are.
    for (auto i = chosen.rbegin(); i != chosen.rend(); ++i) {
        const auto [from, to] = intervals[*i];
        qsizetype at = from + (to - from) / 2;
        while (at < to && (quint8(jpeg[at - 1]) == 0xFF || quint8(jpeg[at]) == 0xFF))
            ++at;
        out.insert(at, QByteArray("\xff\x05", 2));
    }
    return out;
}

// The byte ranges of the LZW data of every frame of a GIF: after each image descriptor's code
// size, the data of its sub-blocks (their length bytes left out).
inline std::vector<std::vector<std::pair<qsizetype, qsizetype>>> gifFrameData(const QByteArray& gif)
{
    std::vector<std::vector<std::pair<qsizetype, qsizetype>>> frames;
    auto u8 = [&](qsizetype at) { return at < gif.size() ? int(quint8(gif[at])) : 0; };
    qsizetype pos = 13;
    if (u8(10) & 0x80)
        pos += 3 * (qsizetype(1) << ((u8(10) & 7) + 1));
    auto skipBlocks = [&](std::vector<std::pair<qsizetype, qsizetype>>* data) {
        while (pos < gif.size() && u8(pos) != 0) {
            const int n = u8(pos);
            if (data)
                data->push_back({pos + 1, n});
            pos += 1 + n;
        }
        ++pos;
    };
    while (pos < gif.size()) {
        const int kind = u8(pos);
        if (kind == 0x21) {
            pos += 2;
            skipBlocks(nullptr);
        } else if (kind == 0x2C) {
            const int flags = u8(pos + 9);
            pos += 10;
            if (flags & 0x80)
                pos += 3 * (qsizetype(1) << ((flags & 7) + 1));
            ++pos; // the LZW code size
            frames.emplace_back();
            skipBlocks(&frames.back());
        } else {
            break;
        }
    }
    return frames;
}

// A GIF of `colors.size()` frames whose frame `damaged` has LZW data of nothing but set bits:
// codes the decoder's table does not hold yet, from its first row on.
inline QByteArray gifWithBadFrame(const std::vector<QColor>& colors, int damaged, QSize size = {16, 16})
{
    std::vector<GifWriter::Frame> frames;
    for (size_t i = 0; i < colors.size(); ++i) {
        QImage image = pattern(size);
        image.fill(colors[i]);
        // A few pixels of another colour keep the encoder from one long run.
        for (int x = 0; x < size.width(); x += 3)
            image.setPixelColor(x, x % size.height(), Qt::white);
        frames.push_back({image, 0.1, {0, 0}, 1});
    }
    QByteArray gif = *GifWriter::write(frames);
    const auto data = gifFrameData(gif);
    for (const auto& [at, length] : data.at(size_t(damaged)))
        for (qsizetype i = at; i < at + length; ++i)
            gif[i] = char(0xFF);
    return gif;
}

// An animated PNG whose frame `damaged` has noise for its data (IDAT for frame 0, fdAT after).
inline QByteArray apngWithBadFrame(const std::vector<QColor>& colors, int damaged, QSize size = {16, 16})
{
    std::vector<fixtures::ApngFrame> frames;
    for (const QColor& color : colors)
        frames.push_back({fixtures::solid(size, color)});
    const QByteArray file = fixtures::apng(size, frames);
    if (damaged == 0)
        return replacePngChunk(
            file, "IDAT", 0, [](const QByteArray& data) { return fixtures::noise(data.size(), 4); });
    return replacePngChunk(file, "fdAT", damaged - 1,
        [](const QByteArray& data) { return data.left(4) + fixtures::noise(data.size() - 4, 5); });
}

// A lossy WebP whose VP8 frame header is sound and whose coded data is noise.
inline QByteArray webpWithNoiseData(QSize size = {64, 48})
{
    QByteArray webp = fixtures::encode(pattern(size), "webp", 80);
    const qsizetype chunk = webp.indexOf("VP8 ");
    // The chunk header (8 bytes), the frame tag (3), the start code (3) and the size (4) stay.
    const QByteArray noise = fixtures::noise(webp.size() - (chunk + 18), 6);
    return webp.left(chunk + 18) + noise;
}

} // namespace mosaro::damaged
