#pragma once

// Small image files made in code for the image tests: PNG and JPEG through Qt, animated PNG and
// animated WebP assembled chunk by chunk, and a JPEG with an orientation tag; HEIC and AVIF
// files made by their own encoders are kept under tests/data/heif.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QRect>
#include <QtEndian>
#include <algorithm>
#include <vector>
#include <webp/encode.h>
#include <zlib.h>

namespace mosaro::fixtures {

// Bytes that compress badly, the same for the same seed: picture payloads of a chosen size.
inline QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(rng.generate() & 0xFF);
    return bytes;
}

inline QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline QByteArray encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

inline QByteArray be16(quint16 v)
{
    QByteArray b(2, 0);
    qToBigEndian(v, b.data());
    return b;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + body + be32(crc32(body));
}

// The data of every chunk of a type in a PNG, in order.
inline std::vector<QByteArray> pngChunks(const QByteArray& png, const char* type)
{
    std::vector<QByteArray> out;
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        if (png.mid(pos + 4, 4) == type)
            out.push_back(png.mid(pos + 8, length));
        pos += 12 + length;
    }
    return out;
}

struct ApngFrame
{
    QImage image;
    QPoint offset{0, 0};
    quint16 delayNum = 1;
    quint16 delayDen = 10;
    quint8 dispose = 0; // 0 none, 1 background, 2 previous
    quint8 blend = 0; // 0 source, 1 over
};

// An animated PNG on a canvas; frame 0 is the default image. Frame rectangles are written as
// given, even outside the canvas, so broken files can be made too.
inline QByteArray apng(QSize canvas, const std::vector<ApngFrame>& frames)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    quint32 seq = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const ApngFrame& f = frames[i];
        const QByteArray png = encode(f.image.convertToFormat(QImage::Format_ARGB32), "png");
        if (i == 0) {
            QByteArray ihdr = pngChunks(png, "IHDR").front();
            qToBigEndian(quint32(canvas.width()), ihdr.data());
            qToBigEndian(quint32(canvas.height()), ihdr.data() + 4);
            out += pngChunk("IHDR", ihdr);
            out += pngChunk("acTL", be32(quint32(frames.size())) + be32(0));
        }
        QByteArray fctl = be32(seq++) + be32(quint32(f.image.width())) + be32(quint32(f.image.height()))
            + be32(quint32(f.offset.x())) + be32(quint32(f.offset.y())) + be16(f.delayNum) + be16(f.delayDen);
        fctl.append(char(f.dispose));
        fctl.append(char(f.blend));
        out += pngChunk("fcTL", fctl);
        for (const QByteArray& idat : pngChunks(png, "IDAT"))
            out += i == 0 ? pngChunk("IDAT", idat) : pngChunk("fdAT", be32(seq++) + idat);
    }
    out += pngChunk("IEND", {});
    return out;
}

inline QByteArray le24(quint32 v)
{
    QByteArray b(3, 0);
    b[0] = char(v & 0xff);
    b[1] = char((v >> 8) & 0xff);
    b[2] = char((v >> 16) & 0xff);
    return b;
}

inline QByteArray le32(quint32 v)
{
    return le24(v) + QByteArray(1, char(v >> 24));
}

inline QByteArray riffChunk(const char* type, QByteArray data)
{
    const quint32 size = quint32(data.size());
    if (data.size() % 2)
        data.append('\0');
    return QByteArray(type, 4) + le32(size) + data;
}

struct WebpFrame
{
    QImage image;
    QPoint offset{0, 0}; // even
    int durationMs = 100;
    bool disposeBackground = false;
    bool blend = true;
};

// An animated WebP: each frame a lossless bitstream from libwebp in an ANMF chunk.
inline QByteArray animatedWebp(QSize canvas, const std::vector<WebpFrame>& frames)
{
    QByteArray body("WEBP");
    QByteArray vp8x(1, char(0x02 | 0x10));
    vp8x += QByteArray(3, 0) + le24(quint32(canvas.width() - 1)) + le24(quint32(canvas.height() - 1));
    body += riffChunk("VP8X", vp8x);
    body += riffChunk("ANIM", le32(0) + QByteArray(2, 0));
    for (const WebpFrame& f : frames) {
        const QImage rgba = f.image.convertToFormat(QImage::Format_RGBA8888);
        uint8_t* encoded = nullptr;
        const size_t size = WebPEncodeLosslessRGBA(
            rgba.constBits(), rgba.width(), rgba.height(), int(rgba.bytesPerLine()), &encoded);
        const QByteArray file(reinterpret_cast<const char*>(encoded), qsizetype(size));
        WebPFree(encoded);
        QByteArray anmf = le24(quint32(f.offset.x() / 2)) + le24(quint32(f.offset.y() / 2))
            + le24(quint32(rgba.width() - 1)) + le24(quint32(rgba.height() - 1))
            + le24(quint32(f.durationMs));
        anmf.append(char((f.blend ? 0 : 2) | (f.disposeBackground ? 1 : 0)));
        anmf += file.mid(12); // the VP8L chunk of the single-image file
        body += riffChunk("ANMF", anmf);
    }
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

// A JPEG whose EXIF orientation tag has the value given (6 asks for a quarter turn clockwise),
// written in big-endian (Motorola) order or, when `intel`, little-endian, after another tag.
inline QByteArray jpegWithOrientation(const QImage& image, quint16 orientation = 6, bool intel = false)
{
    const QByteArray jpeg = encode(image, "jpeg", 95);
    auto ordered = [intel](QByteArray big) {
        if (intel)
            std::reverse(big.begin(), big.end());
        return big;
    };
    auto u16 = [&](quint16 v) { return ordered(be16(v)); };
    auto u32 = [&](quint32 v) { return ordered(be32(v)); };
    QByteArray tiff = intel ? QByteArray("II*\0", 4) : QByteArray("MM\0*", 4);
    // Two entries: the image width first (a tag to pass over), then the orientation.
    tiff += u32(8) + u16(2) + u16(0x0100) + u16(3) + u32(1) + u16(quint16(image.width())) + u16(0)
        + u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0) + u32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xff\xe1", 2);
    app1 += be16(quint16(payload.size() + 2)) + payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// The bytes as one gzip member, as compressed SVG files are.
inline QByteArray gzipped(const QByteArray& data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The bytes of a HEIC or AVIF file kept under tests/data/heif (its README says how each was made).
inline QByteArray heifFile(const char* name)
{
    QFile file(QStringLiteral(MOSARO_TEST_DATA "/heif/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace mosaro::fixtures
