#pragma once

// Small files that claim far more than they hold, made in code for the tests and benchmarks of
// bounded decoding.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QtEndian>

namespace mosaro::hostile {

inline void appendLe16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// A GIF whose logical screen is `canvas` and whose `frames` frames are each a small square of
// `frameSide` pixels in colour 0. The image data uses 3-bit codes with a clear code before every
// pixel, so no compression state is needed to write it.
inline QByteArray gifWithCanvas(QSize canvas, int frames, int frameSide = 4)
{
    QByteArray out("GIF89a");
    appendLe16(out, canvas.width());
    appendLe16(out, canvas.height());
    out.append(char(0x80)); // global colour table of 2 entries
    out.append(char(0));
    out.append(char(0));
    out.append(QByteArray("\x00\x00\x00\xff\xff\xff", 6));
    out.append(QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (int f = 0; f < frames; ++f) {
        out.append(QByteArray("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8)); // 0.1 s, no disposal
        out.append(char(0x2c));
        appendLe16(out, (f * frameSide) % std::max(1, canvas.width() - frameSide));
        appendLe16(out, 0);
        appendLe16(out, frameSide);
        appendLe16(out, frameSide);
        out.append(char(0));
        out.append(char(2)); // minimum code size: clear = 4, end = 5
        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int p = 0; p < frameSide * frameSide; ++p) {
            put(4);
            put(0);
        }
        put(5);
        if (count > 0)
            data.append(char(bits & 0xff));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3b));
    return out;
}

// A small baseline JPEG whose frame header is rewritten to declare `declared`.
inline QByteArray jpegDeclaring(QSize declared)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    for (qsizetype i = 2; i + 9 < bytes.size(); ++i) {
        if (quint8(bytes[i]) == 0xff && (quint8(bytes[i + 1]) == 0xc0 || quint8(bytes[i + 1]) == 0xc2)) {
            qToBigEndian(quint16(declared.height()), bytes.data() + i + 5);
            qToBigEndian(quint16(declared.width()), bytes.data() + i + 7);
            break;
        }
    }
    return bytes;
}

} // namespace mosaro::hostile
