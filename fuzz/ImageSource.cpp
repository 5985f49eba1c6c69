// Feeds arbitrary bytes to the image source and to each of the three animation readers: every
// input must end in a picture, fewer frames or "no image", never a crash, hang or huge allocation;
// a picture the source takes for one that decodes must draw something.

#include "platform/ImageSource.h"
#include "board/AnimatedImage.h"
#include "platform/ApngReader.h"
#include "platform/GifReader.h"
#include "platform/WebpReader.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdint>

using namespace mosaro;

namespace {

void readFrames(const AnimationReader* reader)
{
    if (!reader)
        return;
    const int count = std::min(reader->frameCount(), 6);
    // Out of order on purpose: jumps back and forth exercise the kept canvases.
    for (int i : {count - 1, 0, count / 2, count - 1})
        if (i >= 0)
            (void)reader->frame(i);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Decoders report every broken input as a warning; the fuzzer's own output is what counts.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // Pictures can hold text (an SVG's), and text needs the fonts a GUI application has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // The program's own pixel cap, so that bombs are fuzzed where they live; scripts/fuzz.sh runs
    // this target under a memory limit.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const ImageSource source(bytes);
    if (source.isValid()) {
        const QSize size = source.pixelSize(0);
        // A picture taken for one that decodes must draw something, whole and reduced: a card
        // that never fills would be brought in otherwise.
        const bool decodes = source.decodes();
        // Whole decodes are what small pictures get; large ones are only ever reduced or decoded
        // on the decoding queue, and the cap alone bounds those.
        if (qint64(size.width()) * size.height() <= qint64(1) << 22 && source.image(0).isNull() && decodes)
            __builtin_trap();
        if (source.thumbnail(0, 17).isNull() && decodes)
            __builtin_trap();
        (void)source.thumbnail(source.frameCount() - 1, 5, true);
        (void)source.frameDelay(source.frameCount() - 1);
    }

    readFrames(GifReader::make(bytes).get());
    if (const auto apng = ApngReader::make(bytes)) {
        (void)apng->framePng(apng->frameCount() - 1);
        readFrames(apng.get());
    }
    readFrames(WebpReader::make(bytes).get());

    if (const AnimationRef animation = AnimatedImage::make(bytes)) {
        (void)animation->displayFrame(-1, 9);
        (void)animation->thumbnail(1, 12);
    }
    return 0;
}
