// Feeds arbitrary names and source paths (as scene documents and file systems can hold them) to
// the export's file naming. Whatever comes out must be a usable file name: no path separator, no
// NUL, not hidden, within the 255-byte limit, and an extension of plain lower-case characters.
#include "board/BoardExport.h"

#include <QDir>
#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

using namespace mosaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\xff');
    const QString name = QString::fromUtf8(split < 0 ? input : input.left(split));
    const QString path = QString::fromUtf8(split < 0 ? QByteArray() : input.mid(split + 1));

    const QString stem = BoardExport::sanitizedStem(name);
    if (stem.isEmpty() || stem.startsWith(u'.') || stem.contains(u'/') || stem.contains(QChar(0))
        || stem.size() > BoardExport::maxStemLength)
        std::abort();

    const QString ext = BoardExport::preferredExtension(input, std::nullopt, path);
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,16}$"));
    if (!plain.match(ext).hasMatch())
        std::abort();

    // A folder that cannot exist, so only the used set decides.
    const QString folder = QStringLiteral("/nonexistent-mosaro-fuzz-folder");
    QSet<QString> used;
    for (int round = 0; round < 3; ++round) {
        const QString file = BoardExport::uniqueFileName(stem, ext, folder, used);
        if (file.toUtf8().size() > BoardExport::maxFileNameBytes || file.contains(u'/')
            || file.startsWith(u'.'))
            std::abort();
    }
    if (used.size() != 3)
        std::abort();
    return 0;
}
