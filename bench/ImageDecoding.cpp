// Speed of the image layer: opening a JPEG (its header and first row) and its first reduced
// decode beside Qt's own reading of the same, judging whether a JPEG shows a picture, sound,
// damaged and hostile, beside a decode at an eighth of its size, a reduced decode against a full one of a
// large JPEG, random access into a long GIF once its frames were read, what the main thread spends on a cold
// large item (queueing its decode and making the 320 preview, never a full decode), the share of an SVG's
// decode spent rewriting it so that it refers to nothing outside itself, and the cost of opening an SVG that
// holds SVGs declared large.

#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "platform/AnimationReader.h"
#include "platform/DecodingQueue.h"
#include "platform/GifWriter.h"
#include "platform/ImageSource.h"
#include "platform/JpegIntegrity.h"
#include "platform/SvgSanitizer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cmath>
#include <limits>
#include <thread>

#include "../tests/support/HostileFiles.h"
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

// An SVG of 100 x 100 holding SVGs as data: URIs, each shown at 50 x 50 and declaring `side`
// pixels a side, `depth` documents deep.
QByteArray svgHoldingSvgs(int count, int side, int depth = 1)
{
    const QByteArray head
        = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' ";
    QByteArray inner = head + "width='" + QByteArray::number(side) + "' height='" + QByteArray::number(side)
        + "'><rect width='" + QByteArray::number(side) + "' height='" + QByteArray::number(side)
        + "' fill='red'/></svg>";
    for (int level = 1; level < depth; ++level)
        inner = head + "width='" + QByteArray::number(side) + "' height='" + QByteArray::number(side)
            + "'><image width='50' height='50' xlink:href='data:image/svg+xml;base64," + inner.toBase64()
            + "'/></svg>";
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "<image x='" + QByteArray::number(i % 2 * 50) + "' y='" + QByteArray::number(i / 2 * 50)
            + "' width='50' height='50' xlink:href='data:image/svg+xml;base64," + inner.toBase64() + "'/>";
    return head + "width='100' height='100'><rect width='100' height='100' fill='blue'/>" + body + "</svg>";
}

qint64 peakBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Opening an SVG that holds SVGs declared large, as a board's open or a paste does on the main
// thread, beside the same document holding them declared 50 x 50; the memory it takes at its
// peak and the pixels charged for what it embeds, which its decodes then hold.
void svgHoldingSvgsOpen(benchmark::State& state)
{
    struct Case
    {
        int count;
        int side;
        int depth;
        const char* label;
    };
    static const Case cases[] = {
        {4, 16000, 1, "four SVGs of 16000 x 16000 (over the budget, left out)"},
        {1, 8000, 1, "one SVG of 8000 x 8000 (within the budget)"},
        {1, 3000, 3, "SVGs of 3000 x 3000 nested three deep (within the budget)"},
    };
    const Case& c = cases[state.range(0)];
    const QByteArray document = svgHoldingSvgs(c.count, c.side, c.depth);
    const QByteArray reference = svgHoldingSvgs(c.count, 50, c.depth);
    double ms = 0;
    double referenceMs = 0;
    qint64 peak = 0;
    qint64 charged = 0;
    for (auto _ : state) {
        resetPeak();
        const qint64 before = peakBytes();
        const ImageSource source(document);
        peak = peakBytes() - before;
        charged = source.embeddedPixelCount();
        ms = bench::medianMs(9, [&] { benchmark::DoNotOptimize(ImageSource(document).isValid()); });
        referenceMs = bench::medianMs(9, [&] { benchmark::DoNotOptimize(ImageSource(reference).isValid()); });
    }
    // Opening costs what the text costs: at most twice the small document's time.
    bench::reportBeside(state, ms, referenceMs, referenceMs * 2 + 0.5);
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["charged_Mpx"] = double(charged) / 1e6;
    state.SetLabel(std::string(c.label) + "; reference the same declared 50 x 50");
}
BENCHMARK(svgHoldingSvgsOpen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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

// Where a JPEG's first scan's coded data begins, after its scan header.
qsizetype scanDataStart(const QByteArray& jpeg)
{
    const qsizetype sos = jpeg.indexOf("\xff\xda");
    return sos + 2 + ((quint8(jpeg[sos + 2]) << 8) | quint8(jpeg[sos + 3]));
}

// The coded data of a JPEG from its first scan's data on, up to its `count`th restart marker (or
// to the end of the scan), overwritten with noise that holds no marker; the markers stay.
QByteArray withNoiseBeforeRestart(const QByteArray& jpeg, int count)
{
    QByteArray out = jpeg;
    QRandomGenerator random(3);
    int seen = 0;
    for (qsizetype at = scanDataStart(jpeg); at + 1 < out.size() && seen < count; ++at) {
        const auto byte = quint8(jpeg[at]);
        const auto next = quint8(jpeg[at + 1]);
        if (byte == 0xFF && next != 0x00) {
            if (next < 0xD0 || next > 0xD7)
                break;
            ++seen;
            ++at;
            continue;
        }
        out[at] = char(random.bounded(0xFF));
    }
    return out;
}

// The JPEG with `length` bytes of its coded data, `offset` bytes in, replaced by random bytes of
// any value, as a bad sector leaves them: a byte 0xFF among them reads as a marker.
QByteArray withRandomBytes(const QByteArray& jpeg, qsizetype offset, qsizetype length, quint32 seed)
{
    QByteArray out = jpeg;
    QRandomGenerator random(seed);
    const qsizetype from = scanDataStart(jpeg) + offset;
    for (qsizetype at = from; at < from + length; ++at)
        out[at] = char(random.generate() & 0xFF);
    return out;
}

// The first of those, by seed, whose random bytes hold a pair 0xFF 0x01 to 0xBF, which libjpeg
// skips on its way to the next restart marker, and no other pair that reads as a marker.
QByteArray withRandomBytesHoldingASkippedPair(const QByteArray& jpeg, qsizetype offset, qsizetype length)
{
    for (quint32 seed = 1;; ++seed) {
        QByteArray out = withRandomBytes(jpeg, offset, length, seed);
        const QByteArray noise = out.mid(scanDataStart(jpeg) + offset, length);
        bool skipped = false;
        bool other = false;
        for (qsizetype i = 0; i + 1 < noise.size(); ++i) {
            const auto next = quint8(noise[i + 1]);
            if (quint8(noise[i]) != 0xFF || next == 0x00 || next == 0xFF)
                continue;
            (next < 0xC0 ? skipped : other) = true;
        }
        if (skipped && !other)
            return out;
    }
}

// The JPEG whose coded data is noise throughout, markers included.
QByteArray withNoiseThroughout(const QByteArray& jpeg)
{
    return withRandomBytes(jpeg, 0, jpeg.lastIndexOf("\xff\xd9") - scanDataStart(jpeg), 5);
}

// A JPEG of 64 x 64 grey pixels, 1.3 KB with a restart marker every block, whose header declares
// 11584 x 11584 pixels (within the cap) and whose first block is noise: the size it declares must
// not set what judging it costs.
QByteArray aFewBytesDeclaringALargePicture()
{
    const QImage grey = QImage::fromData(bench::syntheticPhotoJpeg(3, QSize(64, 64)))
                            .convertToFormat(QImage::Format_Grayscale8);
    QByteArray jpeg = fixtures::jpegWithRestarts(grey, fixtures::RestartEvery::block);
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    for (const qsizetype at : {frame + 5, frame + 7}) {
        jpeg[at] = char(11584 >> 8);
        jpeg[at + 1] = char(11584 & 0xFF);
    }
    return withRandomBytes(jpeg, 0, 6, 11);
}

// What judging whether a JPEG shows a picture costs (as every import and open does), for sound
// JPEGs with and without restart markers, progressive and arithmetic coded, for damaged ones and
// for a few bytes that declare a large picture, beside a decode of a picture at an eighth of its
// size, the cheapest picture libjpeg makes of it: of the file's own picture, or of the 2000 x 1400
// photograph where the file has none to speak of.
void jpegVerdictBesideAnEighthDecode(benchmark::State& state)
{
    static const QByteArray whole = bench::syntheticPhotoJpegWithRestarts(9, QSize(2000, 1400));
    static const QImage wholePicture = QImage::fromData(whole);
    static const QByteArray arithmetic
        = fixtures::codedJpeg(wholePicture, {fixtures::RestartEvery::block, false, true});
    static const QByteArray progressive
        = fixtures::codedJpeg(wholePicture, {fixtures::RestartEvery::none, true});
    // The 6000 x 4000 photograph coded again as coders write it by default: no restart markers.
    static const QImage largePicture = QImage::fromData(largeJpeg());
    static const QByteArray largeArithmetic
        = fixtures::codedJpeg(largePicture, {fixtures::RestartEvery::none, false, true});
    static const QByteArray largeProgressive
        = fixtures::codedJpeg(largePicture, {fixtures::RestartEvery::none, true});
    static const char* const photo = "2000 x 1400 JPEG, a marker every row, ";
    struct Case
    {
        const char* picture;
        const char* label;
        QByteArray bytes;
        bool broughtIn;
        QByteArray reference;
    };
    static const Case cases[] = {
        {photo, "sound", whole, true, whole},
        {photo, "256 random bytes of any value in its first row",
            withRandomBytesHoldingASkippedPair(whole, 100, 256), true, whole},
        {photo, "its first row noise", withNoiseBeforeRestart(whole, 1), true, whole},
        {photo, "its top half noise between its markers", withNoiseBeforeRestart(whole, 44), true, whole},
        {photo, "all but its last row noise between its markers", withNoiseBeforeRestart(whole, 87), true,
            whole},
        {photo, "noise between its markers", withNoiseBeforeRestart(whole, std::numeric_limits<int>::max()),
            false, whole},
        {photo, "noise throughout", withNoiseThroughout(whole), false, whole},
        {"6000 x 4000 JPEG, ", "sound", largeJpeg(), true, largeJpeg()},
        {"6000 x 4000 arithmetic-coded JPEG, no markers, ", "sound (reference: its Huffman twin)",
            largeArithmetic, true, largeJpeg()},
        {"6000 x 4000 progressive JPEG, ", "sound (reference: its one-scan twin)", largeProgressive, true,
            largeJpeg()},
        {"2000 x 1400 progressive JPEG, ", "sound", progressive, true, progressive},
        {"2000 x 1400 arithmetic-coded JPEG, a marker every block, ", "sound", arithmetic, true, arithmetic},
        {"2000 x 1400 arithmetic-coded JPEG, a marker every block, ",
            "a restart marker before its header, 256 random bytes of any value in its first row",
            withRandomBytes(arithmetic.left(2) + QByteArray("\xff\xd0", 2) + arithmetic.mid(2), 100, 256, 4),
            true, arithmetic},
        {"1.3 KB JPEG of 64 x 64, a marker every block, ", "declaring 11584 x 11584, its first block noise",
            aFewBytesDeclaringALargePicture(), false, whole},
        {"A few hundred bytes of arithmetic-coded JPEG, intervals of 65535 MCUs, ",
            "declaring 16384 x 8192, random bytes then empty intervals (read without a word)",
            hostile::jpegOfAFewBytesDeclaring({16384, 8192}, true), true, whole},
        {"A few hundred bytes of Huffman-coded JPEG, intervals of 65535 MCUs, ",
            "declaring 16384 x 8192, random bytes then empty intervals",
            hostile::jpegOfAFewBytesDeclaring({16384, 8192}, false), false, whole},
        {"810 KB of progressive arithmetic-coded JPEG, ", "declaring 16384 x 8192, its first scan noise",
            hostile::progressiveJpegOfNoiseDeclaring({16384, 8192}, 810'000), false, whole},
        {"270 KB of progressive grey JPEG, ", "declaring 16384 x 8192, 1000 empty scans",
            hostile::progressiveJpegWithEmptyScans({16384, 8192}, 1000), false, whole},
        {"43 KB of progressive grey JPEG, ", "declaring 4096 x 4096, 1000 empty scans",
            hostile::progressiveJpegWithEmptyScans({4096, 4096}, 1000), false, whole},
        {"2.8 KB JPEG of 120 x 80, ", "two components, no colours", hostile::jpegOfComponents(2), false,
            whole},
    };
    const Case& c = cases[state.range(0)];
    const QSize eighth = QImage::fromData(c.reference).size() / 8;
    double verdictMs = 0;
    double firstVerdictMs = 0;
    double eighthMs = 0;
    for (auto _ : state) {
        firstVerdictMs
            = bench::medianMs(1, [&] { benchmark::DoNotOptimize(JpegIntegrity::aRowDecodes(c.bytes)); });
        verdictMs
            = bench::medianMs(15, [&] { benchmark::DoNotOptimize(JpegIntegrity::aRowDecodes(c.bytes)); });
        eighthMs
            = bench::medianMs(15, [&] { benchmark::DoNotOptimize(readByQt(c.reference, eighth).width()); });
    }
    const JpegIntegrity::Judgement judgement = JpegIntegrity::judge(c.bytes);
    state.counters["brought_in"] = judgement.showsSomething ? 1 : 0;
    state.counters["judged_right"] = judgement.showsSomething == c.broughtIn ? 1 : 0;
    state.counters["bytes"] = double(c.bytes.size());
    state.counters["run_blocks_decoded"] = double(judgement.runBlocksDecoded);
    state.counters["intervals_read"] = double(judgement.intervalsRead);
    state.counters["first_verdict_ms"] = firstVerdictMs;
    // A few rows' decoding and a pass over the bytes: at most half the eighth-size decode.
    bench::reportBeside(state, verdictMs, eighthMs, eighthMs / 2);
    state.SetLabel(std::string(c.picture) + c.label + (c.broughtIn ? " (brought in)" : " (refused)")
        + ": verdict; reference a 1/8 decode");
}
BENCHMARK(jpegVerdictBesideAnEighthDecode)
    ->DenseRange(0, 19)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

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
