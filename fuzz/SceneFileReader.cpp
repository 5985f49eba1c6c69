// Feeds arbitrary bytes to the scene document file reader, which reads a file in blocks and hands
// image strings to decoding threads in pieces; small blocks and pieces put every boundary within
// reach of short inputs. The file reader must read what the in-memory reader reads: whatever the
// latter accepts, the former accepts as the same document. It may accept a little more (an image
// string under a key no one reads is never checked as text), and what it accepts must be writable.
#include "board/SceneDocumentCoding.h"
#include "board/SceneFileInput.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

using namespace mosaro;

namespace {

int memoryFile = -1;
QString memoryFilePath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    memoryFile = memfd_create("scene-file-reader", 0);
    if (memoryFile < 0)
        std::abort();
    memoryFilePath = QStringLiteral("/proc/self/fd/%1").arg(memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ftruncate(memoryFile, 0) != 0 || pwrite(memoryFile, data, size, 0) != ssize_t(size))
        std::abort();
    const SceneFileTuning tuning{.minimumImageString = 8, .pieceCharacters = 8, .readBlock = 16};
    const auto fromFile = SceneDocumentCoding::readFile(memoryFilePath, tuning);
    const auto inMemory
        = SceneDocumentCoding::decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (inMemory.ok() && !(fromFile.ok() && *fromFile == *inMemory))
        std::abort();
    if (fromFile.ok() && !SceneDocumentCoding::encode(*fromFile).ok())
        std::abort();
    return 0;
}
