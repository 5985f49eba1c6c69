// Saves and opens a board of 200 JPEG images of about 2 MB each (some 530 MB of scene document)
// the way the window does: Scene::document and the file writer, the file reader and Scene::load.
// Reports MB of document per second and the peak resident memory each direction adds.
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
#include <cstring>
#include <sys/mman.h>
#include <fstream>
#include <string>
#include <thread>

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

// A noisy JPEG of about 2 MB; each item gets its own copy with a distinct trailer after the
// end-of-image marker, which decoders ignore.
QByteArray noisyJPEG(QSize& size)
{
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
    Scene scene;
    for (int i = 0; i < imageCount; ++i) {
        QByteArray bytes = jpeg + QByteArray::number(i);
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

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Scene scene;
    qint64 fileSize = 0;
    Fixture()
    {
        path = dir.filePath("bench.mosaro");
        scene = makeScene();
        if (SceneDocumentCoding::writeFile(scene.document(), path))
            std::abort();
        fileSize = QFile(path).size();
    }
};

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

void BM_SaveBoard(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath("written.mosaro");
    long long baseline = 0, peak = 0;
    for (auto _ : state) {
        baseline = currentRSS();
        resetPeakRSS();
        if (SceneDocumentCoding::writeFile(f.scene.document(), out))
            state.SkipWithError("write failed");
        peak = std::max(peak, peakRSS() - baseline);
    }
    report(state, peak, f.fileSize);
}

void BM_OpenBoard(benchmark::State& state)
{
    Fixture& f = fixture();
    long long baseline = 0, peak = 0, held = 0;
    for (auto _ : state) {
        baseline = currentRSS();
        resetPeakRSS();
        auto result = SceneDocumentCoding::readFile(f.path);
        if (!result.ok()) {
            state.SkipWithError("read failed");
            break;
        }
        const Scene scene = Scene::load(*result);
        result = Error::notASceneError(); // the document's bytes now live in the scene only
        peak = std::max(peak, peakRSS() - baseline);
        held = currentRSS() - baseline;
        if (scene.items.size() != size_t(imageCount) || !scene.items.back()->image())
            state.SkipWithError("board incomplete");
    }
    report(state, peak, f.fileSize);
    // What the read board itself holds (its image bytes); the rest of the peak is the reader's.
    state.counters["result_MB"] = double(held) / 1e6;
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
BENCHMARK(BM_SaveBoard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenBoard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
