// Speed of the image layer: opening a JPEG (its header and first row) and its first reduced
// decode beside Qt's own reading of the same, a reduced decode against a full one of a large JPEG, random
// access into a long GIF once its frames were read, what the main thread spends on a cold large item
// (queueing its decode and making the 320 preview, never a full decode), and the share of an
// SVG's decode spent rewriting it so that it refers to nothing outside itself.

#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "platform/AnimationReader.h"
#include "platform/DecodingQueue.h"
#include "platform/GifWriter.h"
#include "platform/ImageSource.h"
#include "platform/SvgSanitizer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cmath>
#include <thread>

#include "support/SameRunTiming.h"
#include "support/SyntheticPhoto.h"

using namespace mosaro;

namespace {

const QByteArray& largeJpeg()
{
    static const QByteArray bytes = bench::syntheticPhotoJpeg(7);
    return bytes;
}

const QByteArray& longGif()
{
    static const QByteArray bytes = [] {
        std::vector<GifWriter::Frame> frames;
        for (int i = 0; i < 200; ++i) {
            QImage image(400, 300, QImage::Format_ARGB32);
            image.fill(QColor::fromHsv(i % 360, 200, 220));
            // A moving square, kept by the next frame: the canvas depends on every earlier frame.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    image.setPixel((i * 7 + x) % 400, (i * 3 + y) % 300, qRgb(0, 0, 0));
            frames.push_back({image, 0.04, {0, 0}, 1});
        }
        return *GifWriter::write(frames);
    }();
    return bytes;
}

// A drawing of the kind people keep: thousands of paths with styles, gradients and uses.
const QByteArray& detailedSvg()
{
    static const QByteArray bytes = [] {
        QByteArray svg = "<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg' "
                         "xmlns:xlink='http://www.w3.org/1999/xlink' width='1600' height='1200'>"
                         "<defs><linearGradient id='g'><stop offset='0' stop-color='#f80'/>"
                         "<stop offset='1' stop-color='#08f'/></linearGradient>"
                         "<circle id='dot' r='3' fill='url(#g)'/></defs>"
                         "<style>.a { stroke: #222; stroke-width: 0.5 } .b { fill: url(#g) }</style>";
        QRandomGenerator rng(11);
        for (int i = 0; i < 6000; ++i) {
            const int x = rng.bounded(1600), y = rng.bounded(1200);
            svg += "<path class='" + QByteArray(i % 2 ? "a" : "a b") + "' d='M" + QByteArray::number(x) + ' '
                + QByteArray::number(y);
            for (int k = 0; k < 8; ++k)
                svg += " l" + QByteArray::number(rng.bounded(60) - 30) + ' '
                    + QByteArray::number(rng.bounded(60) - 30);
            svg += " z' style='opacity:0.8'/><use xlink:href='#dot' x='" + QByteArray::number(x) + "' y='"
                + QByteArray::number(y) + "'/>";
        }
        return svg + "</svg>";
    }();
    return bytes;
}

void svgRewrite(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<QByteArray> text = SvgSanitizer::sanitized(detailedSvg());
        benchmark::DoNotOptimize(text->constData());
    }
    state.SetLabel("SVG of 6000 paths and uses, rewrite alone");
}
BENCHMARK(svgRewrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void svgThumbnail(benchmark::State& state)
{
    for (auto _ : state) {
        const ImageSource source(detailedSvg());
        QImage image = source.thumbnail(0, 640);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel("same SVG, probe and 640 thumbnail (rewrite included)");
}
BENCHMARK(svgThumbnail)->Unit(benchmark::kMillisecond)->UseRealTime();

const QByteArray& photoJpeg()
{
    static const QByteArray bytes = bench::syntheticPhotoJpeg(8, QSize(1732, 1155));
    return bytes;
}

QImage readByQt(const QByteArray& jpeg, QSize scaled)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    if (scaled.isValid())
        reader.setScaledSize(scaled);
    return scaled.isEmpty() ? QImage(reader.size(), QImage::Format_Mono) : reader.read();
}

// Opening a JPEG as every view and import does, its first row read to know that it has a
// picture, beside Qt reading its header alone; then the tier a board of photos asks first.
void jpegOpenAndFirstTier(benchmark::State& state)
{
    const QByteArray& jpeg = state.range(0) ? largeJpeg() : photoJpeg();
    const QSize size = ImageSource(jpeg).pixelSize(0);
    const double f = 320.0 / std::max(size.width(), size.height());
    const QSize tier(int(std::lround(size.width() * f)), int(std::lround(size.height() * f)));
    double openMs = 0;
    double headerMs = 0;
    double tierMs = 0;
    double qtTierMs = 0;
    for (auto _ : state) {
        openMs = bench::medianMs(15, [&] { benchmark::DoNotOptimize(ImageSource(jpeg).isValid()); });
        headerMs = bench::medianMs(15, [&] { benchmark::DoNotOptimize(readByQt(jpeg, QSize()).width()); });
        tierMs = bench::medianMs(
            9, [&] { benchmark::DoNotOptimize(ImageSource(jpeg).thumbnail(0, 320).width()); });
        qtTierMs = bench::medianMs(9, [&] { benchmark::DoNotOptimize(readByQt(jpeg, tier).width()); });
    }
    // The first tier, opened and decoded, may cost a tenth more than Qt's decode of it alone.
    bench::reportBeside(state, tierMs, qtTierMs, qtTierMs * 1.1);
    state.counters["open_ms"] = openMs;
    state.counters["qt_header_ms"] = headerMs;
    state.SetLabel(state.range(0) ? "6000 x 4000 JPEG: open, then its 320 tier; reference Qt's 320 decode"
                                  : "1732 x 1155 JPEG: open, then its 320 tier; reference Qt's 320 decode");
}
BENCHMARK(jpegOpenAndFirstTier)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void fullDecode(benchmark::State& state)
{
    const QByteArray& jpeg = largeJpeg();
    for (auto _ : state) {
        const ImageSource source(jpeg);
        QImage image = source.image(0);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel("6000 x 4000 JPEG, full decode");
}
BENCHMARK(fullDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void thumbnail1024(benchmark::State& state)
{
    const QByteArray& jpeg = largeJpeg();
    for (auto _ : state) {
        const ImageSource source(jpeg);
        ImageRef image = ImageCodec::thumbnail(source, 0, 1024);
        benchmark::DoNotOptimize(image.get());
    }
    state.SetLabel("6000 x 4000 JPEG, thumbnail at 1024");
}
BENCHMARK(thumbnail1024)->Unit(benchmark::kMillisecond)->UseRealTime();

void gifFirstRead(benchmark::State& state)
{
    const int k = int(state.range(0));
    const QByteArray& gif = longGif();
    for (auto _ : state) {
        const auto reader = AnimationReader::make(gif);
        QImage image = reader->frame(k);
        benchmark::DoNotOptimize(image.constBits());
        state.counters["frames decoded"] = double(reader->framesDecoded());
    }
    state.SetLabel("200-frame 400 x 300 GIF, frame k from a new reader");
}
BENCHMARK(gifFirstRead)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

void gifRandomAccess(benchmark::State& state)
{
    const int k = int(state.range(0));
    const auto reader = AnimationReader::make(longGif());
    for (int i = 0; i < reader->frameCount(); ++i)
        reader->frame(i);
    const qint64 before = reader->framesDecoded();
    qint64 requests = 0;
    for (auto _ : state) {
        // Alternate with another frame so the reader's last-frame shortcut never answers.
        QImage a = reader->frame(k);
        QImage b = reader->frame((k + 97) % reader->frameCount());
        benchmark::DoNotOptimize(a.constBits());
        benchmark::DoNotOptimize(b.constBits());
        requests += 2;
    }
    state.counters["frames decoded per request"]
        = double(reader->framesDecoded() - before) / double(std::max<qint64>(1, requests));
    state.SetLabel("same GIF after all frames were read, frames k and k+97 in turn");
}
BENCHMARK(gifRandomAccess)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

void coldLargeItemOnTheMainThread(benchmark::State& state)
{
    const bool immediatePreview = state.range(0) != 0;
    const QByteArray& jpeg = largeJpeg();
    for (auto _ : state) {
        auto item = BoardItem::make(ItemKind::image);
        item->setImage(ImageCodec::decode(jpeg));
        item->setOriginalData(jpeg);
        auto limit = item->availableDisplayLimit(2048, immediatePreview, true, {});
        benchmark::DoNotOptimize(limit);
        state.PauseTiming();
        item->releaseDisplayImages();
        BoardItem::previews().removeAllObjects();
        DecodingQueue::shared().waitUntilIdle();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(immediatePreview ? "6000 x 4000 item: header, 320 preview and queueing, main thread"
                                    : "6000 x 4000 item: header and queueing only, main thread");
}
BENCHMARK(coldLargeItemOnTheMainThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
    benchmark::AddCustomContext("jpeg bytes", std::to_string(largeJpeg().size()));
    benchmark::AddCustomContext("svg bytes", std::to_string(detailedSvg().size()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
