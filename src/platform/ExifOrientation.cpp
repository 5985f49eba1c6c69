/*
 * Finds the orientation tag in an APP1 payload and turns an image upright by its value. Reading
 * checks the Exif and TIFF headers, then walks the entries of the first directory through a
 * bounds-checked reader, and answers 1 as soon as something does not fit. That value selects the
 * mirroring and turning; 1 or an unknown value leaves the image as it is.
 */
#include "platform/ExifOrientation.h"

#include <QTransform>
#include <optional>

namespace mosaro::ExifOrientation {

namespace {

constexpr quint16 orientationTag = 0x0112;
constexpr quint16 shortType = 3;

// Reads the TIFF structure's numbers in its own byte order, never past its end.
class Tiff
{
public:
    explicit Tiff(QByteArrayView bytes)
        : m_bytes(bytes)
        , m_little(bytes.startsWith("II"))
    {
    }

    // Builds the value from its most significant byte down, so little-endian data is read from the
    // back: the bytes 12 01 give 0x0112. A read that would leave the data gives nothing.
    std::optional<quint32> number(qsizetype at, int size) const
    {
        if (at < 0 || at + size > m_bytes.size())
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < size; ++i) {
            const quint32 byte = quint8(m_bytes[at + (m_little ? size - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    QByteArrayView m_bytes;
    bool m_little;
};

} // namespace

int read(const QByteArray& app1)
{
    static const QByteArray exif("Exif\0\0", 6);
    if (!app1.startsWith(exif))
        return 1;
    // TIFF offsets count from the byte after the Exif header, so inside this slice they serve as
    // positions directly.
    const QByteArrayView tiffBytes = QByteArrayView(app1).sliced(exif.size());
    if (!tiffBytes.startsWith("II*\0") && !tiffBytes.startsWith("MM\0*"))
        return 1;
    const Tiff tiff(tiffBytes);
    const std::optional<quint32> first = tiff.number(4, 4);
    if (!first)
        return 1;
    const std::optional<quint32> count = tiff.number(qsizetype(*first), 2);
    if (!count)
        return 1;
    for (quint32 i = 0; i < *count; ++i) {
        // Entries of 12 bytes follow the two-byte count: in a directory at 8, the second starts at
        // 22.
        const qsizetype entry = qsizetype(*first) + 2 + qsizetype(i) * 12;
        const std::optional<quint32> tag = tiff.number(entry, 2);
        const std::optional<quint32> type = tiff.number(entry + 2, 2);
        if (!tag || !type)
            return 1;
        if (*tag != orientationTag)
            continue;
        // A short occupies the first two bytes of the entry's value field, whatever the byte
        // order.
        const std::optional<quint32> value = tiff.number(entry + 8, 2);
        if (*type != shortType || !value || *value < 1 || *value > 8)
            return 1;
        return int(*value);
    }
    return 1;
}

QImage upright(const QImage& image, int orientation)
{
    const QTransform quarter = QTransform().rotate(90);
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5: // transposed: a quarter turn clockwise, then mirrored left to right
        return image.transformed(quarter).mirrored(true, false);
    case 6:
        return image.transformed(quarter);
    case 7: // transversed: a quarter turn clockwise, then mirrored top to bottom
        return image.transformed(quarter).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

} // namespace mosaro::ExifOrientation
