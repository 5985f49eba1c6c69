// Saves and opens a board of 200 JPEG images of about 2 MB each (some 530 MB of scene document;
// MOSARO_BENCH_DOCUMENT_MB asks for another size, MOSARO_BENCH_PHOTO_MP=12 for 12-megapixel
// photos, MOSARO_BENCH_DOCUMENT_PATH keeps the document at that path for the application-level
// measure) the way the window does: Scene::document and the file writer, the file reader and
// Scene::load. Reports MB of document per second and the peak resident memory each direction
// adds, and, measured in the same run, the system's tools on the same bytes: `cat` of the
// document, `base64 -d` of its image text, `base64 -w0` of its image bytes and `cp` of the
// document followed by `sync` of the copy (what the disk allows a save, which must reach the disk
// before it replaces the old file).
#include "board/DocumentToSave.h"
#include "board/Scene.h"
#include "board/SceneDocumentCoding.h"
#include "platform/Image.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <thread>

#include "support/SyntheticPhoto.h"

using namespace mosaro;

namespace {

constexpr int imageCount = 200;

// Resident-set high-water mark of the process in bytes; resettable on Linux.
long long peakRSS()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

long long currentRSS()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

void resetPeakRSS()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double documentMegabytes()
{
    const QByteArray asked = qgetenv("MOSARO_BENCH_DOCUMENT_MB");
    return asked.isEmpty() ? 0 : asked.toDouble();
}

// A noisy JPEG of about 2 MB, or with MOSARO_BENCH_PHOTO_MP=12 a photograph-like one of 4000 x 3000
// pixels; each item gets its own copy with a distinct trailer after the end-of-image marker, which
// decoders ignore (and which pads it to the size asked for).
QByteArray noisyJPEG(QSize& size)
{
    if (qgetenv("MOSARO_BENCH_PHOTO_MP") == "12") {
        size = QSize(4000, 3000);
        return bench::syntheticPhotoJpeg(5, size, 97);
    }
    size = QSize(1250, 1150);
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator rng(42);
    for (int y = 0; y < image.height(); ++y)
        rng.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(97);
    writer.write(image);
    return bytes;
}

Scene makeScene()
{
    QSize size;
    const QByteArray jpeg = noisyJPEG(size);
    const qsizetype wanted = qsizetype(documentMegabytes() * 1e6 * 0.75 / imageCount);
    QByteArray padding;
    if (wanted > jpeg.size()) {
        padding = QByteArray(wanted - jpeg.size(), Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(padding.data()), padding.size() / 4);
    }
    Scene scene;
    for (int i = 0; i < imageCount; ++i) {
        QByteArray bytes = jpeg + QByteArray::number(i) + padding;
        bytes.detach();
        auto item = BoardItem::make(ItemKind::image);
        item->setCenter(QPointF(i * 110, 0));
        item->setSize(QSizeF(size));
        item->setName(QStringLiteral("image %1.jpg").arg(i));
        item->setSourcePath(QStringLiteral("/home/user/Pictures/image %1.jpg").arg(i));
        item->setOriginalUTI(QStringLiteral("public.jpeg"));
        item->setImage(Image::fromData(bytes, size));
        item->setOriginalData(bytes);
        scene.items.push_back(item);
    }
    return scene;
}

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    Scene scene;
    qint64 fileSize = 0;
    // The image text and image bytes alone, for the reference tools.
    QString imageText;
    QString imageBytes;
    Fixture()
    {
        const QString kept = qEnvironmentVariable("MOSARO_BENCH_DOCUMENT_PATH");
        path = kept.isEmpty() ? dir.filePath("bench.mosaro") : kept;
        scene = makeScene();
        if (SceneDocumentCoding::writeFile(scene.document(), path))
            std::abort();
        fileSize = QFile(path).size();
        imageText = dir.filePath("images.b64");
        imageBytes = dir.filePath("images.bin");
        QFile text(imageText), bytes(imageBytes);
        if (!text.open(QIODevice::WriteOnly) || !bytes.open(QIODevice::WriteOnly))
            std::abort();
        // One base64 text per file keeps `base64 -d` from stopping at the first padding.
        for (const BoardItemPtr& item : scene.items)
            bytes.write(*item->originalData());
        bytes.close();
        std::system(("base64 -w0 '" + imageBytes + "' > '" + imageText + "'").toLocal8Bit().constData());
    }
};

// Megabytes of document per second of each reference tool, set when its benchmark ran.
double catRate = 0, decodeRate = 0, encodeRate = 0, copyRate = 0;

// Runs a shell command and gives its wall time in seconds.
double timed(const QString& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.toLocal8Bit().constData()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// `peak`: the most resident memory any one iteration added to what it started with.
void report(benchmark::State& state, long long peak, qint64 documentSize)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * documentSize);
    state.counters["document_MB"] = double(documentSize) / 1e6;
    state.counters["peak_added_MB"] = double(peak) / 1e6;
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

// `cat` of the document, `base64 -d` of the image text, `base64 -w0` of the image bytes and `cp`
// of the document with `sync` of the copy; each rate is per megabyte of the whole document, so it
// compares with the board's directly.
void BM_Reference(benchmark::State& state)
{
    Fixture& f = fixture();
    const int which = int(state.range(0));
    const QString commands[] = {
        "cat '" + f.path + "' > /dev/null",
        "base64 -d '" + f.imageText + "' > '" + f.dir.filePath("decoded.bin") + "'",
        "base64 -w0 '" + f.imageBytes + "' > '" + f.dir.filePath("encoded.b64") + "'",
        "cp '" + f.path + "' '" + f.dir.filePath("copy.mosaro") + "' && sync '"
            + f.dir.filePath("copy.mosaro") + "'",
    };
    double best = 1e9;
    for (auto _ : state) {
        const double seconds = timed(commands[which]);
        if (seconds < 0) {
            state.SkipWithError("reference tool failed");
            break;
        }
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
        // Outside the timing: each copy is a new file, as the first save of a board is.
        QFile::remove(f.dir.filePath("copy.mosaro"));
    }
    QFile::remove(f.dir.filePath("decoded.bin"));
    QFile::remove(f.dir.filePath("encoded.b64"));
    const double rate = double(f.fileSize) / 1e6 / best;
    double* rates[] = {&catRate, &decodeRate, &encodeRate, &copyRate};
    *rates[which] = rate;
    const char* labels[] = {"cat of the document", "base64 -d of the image text",
        "base64 -w0 of the image bytes", "cp of the document, sync of the copy"};
    state.SetLabel(labels[which]);
    report(state, 0, f.fileSize);
}

void BM_SaveBoard(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath("written.mosaro");
    long long baseline = 0, peak = 0;
    double best = 1e9;
    for (auto _ : state) {
        baseline = currentRSS();
        resetPeakRSS();
        const auto start = std::chrono::steady_clock::now();
        // What the window's save does, from taking the board to the file in place on the disk.
        DocumentToSave toSave(f.scene);
        if (toSave.writeFile(out))
            state.SkipWithError("write failed");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        peak = std::max(peak, peakRSS() - baseline);
    }
    report(state, peak, f.fileSize);
    QFile::remove(out);
    const double rate = double(f.fileSize) / 1e6 / best;
    state.counters["save_MBps"] = rate;
    if (encodeRate > 0)
        state.counters["x_base64_w0"] = rate / encodeRate;
    if (copyRate > 0)
        state.counters["x_cp_sync"] = rate / copyRate;
}

void BM_OpenBoard(benchmark::State& state)
{
    Fixture& f = fixture();
    long long baseline = 0, peak = 0, held = 0;
    double best = 1e9, bestRead = 1e9, bestLoad = 1e9, firstRead = 0;
    for (auto _ : state) {
        baseline = currentRSS();
        resetPeakRSS();
        const auto start = std::chrono::steady_clock::now();
        auto result = SceneDocumentCoding::readFile(f.path);
        const double read = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (firstRead == 0)
            firstRead = read;
        bestRead = std::min(bestRead, read);
        if (!result.ok()) {
            state.SkipWithError("read failed");
            break;
        }
        const auto loadStart = std::chrono::steady_clock::now();
        const Scene scene = Scene::load(*result);
        bestLoad = std::min(
            bestLoad, std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count());
        result = Error::notASceneError(); // the document's bytes now live in the scene only
        peak = std::max(peak, peakRSS() - baseline);
        held = currentRSS() - baseline;
        best
            = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (scene.items.size() != size_t(imageCount) || !scene.items.back()->image())
            state.SkipWithError("board incomplete");
    }
    report(state, peak, f.fileSize);
    const double mb = double(f.fileSize) / 1e6;
    state.counters["reader_MBps"] = mb / bestRead;
    // The first read fills memory the process never had; later ones mostly reuse what the one
    // before gave back, which is what a second open in a running window does too.
    state.counters["first_reader_MBps"] = mb / firstRead;
    // Building the board from the read document (Scene::load), which the window does off its thread.
    state.counters["load_ms"] = bestLoad * 1000;
    if (catRate > 0)
        state.counters["x_cat"] = mb / best / catRate;
    if (decodeRate > 0)
        state.counters["x_base64_d"] = mb / best / decodeRate;
    // What the read board itself holds (its image bytes); the rest of the peak is the reader's.
    state.counters["result_MB"] = double(held) / 1e6;
}

// A board of one note whose text takes `fileCharacters` characters of the file: plain letters, or
// nothing but escapes (line breaks, backslashes, quotes), which the reader must undo. Each escaped
// board is read beside the plain one of the same size, in the same run.
enum class NoteText { plain, lineBreaks, backslashes, quotes };

QString noteFile(QTemporaryDir& dir, NoteText kind, qsizetype fileCharacters)
{
    const QString text = kind == NoteText::plain ? QString(fileCharacters, QLatin1Char('a'))
        : kind == NoteText::lineBreaks           ? QString(fileCharacters / 2, QLatin1Char('\n'))
        : kind == NoteText::backslashes          ? QString(fileCharacters / 2, QLatin1Char('\\'))
                                                 : QString(fileCharacters / 2, QLatin1Char('"'));
    Scene scene;
    auto note = BoardItem::make(ItemKind::note);
    note->setText(text);
    scene.items.push_back(note);
    const QString path = dir.filePath(QStringLiteral("note%1.mosaro").arg(int(kind)));
    if (SceneDocumentCoding::writeFile(scene.document(), path))
        std::abort();
    return path;
}

// The plain board's best time, which each escaped board's is set beside.
double plainNoteSeconds = 0;

void BM_OpenNoteOfEscapes(benchmark::State& state)
{
    const auto kind = NoteText(state.range(0));
    const qsizetype characters = qsizetype(state.range(1));
    QTemporaryDir dir;
    const QString path = noteFile(dir, kind, characters);
    double best = 1e9, first = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto result = SceneDocumentCoding::readFile(path);
        if (!result.ok()) {
            state.SkipWithError("read failed");
            break;
        }
        const Scene scene = Scene::load(*result);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (first == 0)
            first = seconds;
        best = std::min(best, seconds);
        if (scene.items.size() != 1)
            state.SkipWithError("board incomplete");
    }
    const char* labels[] = {"plain letters", "escaped line breaks", "escaped backslashes", "escaped quotes"};
    state.SetLabel(labels[int(kind)]);
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
    state.counters["first_ms"] = first * 1000;
    state.counters["best_ms"] = best * 1000;
    if (kind == NoteText::plain)
        plainNoteSeconds = best;
    else if (plainNoteSeconds > 0)
        state.counters["x_plain"] = best / plainNoteSeconds;
}

// For reference: how fast this machine lets a process fill memory it has just been given. Opening
// has to fill fresh memory with the decoded bytes (three quarters of the document), so on a
// machine (or virtual machine) where first writes are slow this bounds the open throughput.
void BM_FreshMemoryFirstWrite(benchmark::State& state)
{
    constexpr size_t size = size_t(256) << 20;
    for (auto _ : state) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            state.SkipWithError("mmap failed");
            break;
        }
        std::memset(p, 1, size);
        benchmark::ClobberMemory();
        munmap(p, size);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

} // namespace

BENCHMARK(BM_FreshMemoryFirstWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Reference)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
// 8 MB of note text: 4 000 000 escapes in the escaped boards (the plain board first: the reference).
BENCHMARK(BM_OpenNoteOfEscapes)
    ->Args({int(NoteText::plain), 8'000'000})
    ->Args({int(NoteText::lineBreaks), 8'000'000})
    ->Args({int(NoteText::backslashes), 8'000'000})
    ->Args({int(NoteText::quotes), 8'000'000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_SaveBoard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenBoard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
