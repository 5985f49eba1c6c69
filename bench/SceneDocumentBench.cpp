// Writes and reads a scene document of 200 images of about 2 MB each (some 530 MB of JSON) and
// reports the throughput in MB of document per second and the peak memory each direction adds.
#include "board/SceneDocumentCoding.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>
#include <thread>

using namespace mosaro;

namespace {

constexpr int imageCount = 200;
constexpr qsizetype imageBytes = 2'000'000;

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

SceneDocument makeDocument()
{
    SceneDocument d;
    QRandomGenerator rng(42);
    for (int i = 0; i < imageCount; ++i) {
        ItemDTO item;
        item.kind = "image";
        item.cx = i * 110;
        item.w = 100;
        item.h = 100;
        item.name = QStringLiteral("image %1.jpg").arg(i);
        item.crop = {0, 0, 1, 1};
        item.imageUTI = "public.jpeg";
        item.sourcePath = QStringLiteral("/home/user/Pictures/image %1.jpg").arg(i);
        QByteArray bytes(imageBytes, Qt::Uninitialized);
        rng.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        item.imageData = bytes;
        d.items.push_back(item);
    }
    return d;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    SceneDocument document;
    qint64 fileSize = 0;
    Fixture()
    {
        path = dir.filePath("bench.mosaro");
        document = makeDocument();
        if (SceneDocumentCoding::writeFile(document, path))
            std::abort();
        fileSize = QFile(path).size();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void report(benchmark::State& state, long long baseline, long long peak, qint64 documentSize)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * documentSize);
    state.counters["document_MB"] = double(documentSize) / 1e6;
    state.counters["peak_added_MB"] = double(peak - baseline) / 1e6;
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

void BM_WriteDocumentFile(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath("written.mosaro");
    long long baseline = 0, peak = 0;
    for (auto _ : state) {
        baseline = currentRSS();
        resetPeakRSS();
        if (SceneDocumentCoding::writeFile(f.document, out))
            state.SkipWithError("write failed");
        peak = std::max(peak, peakRSS());
    }
    report(state, baseline, peak, f.fileSize);
}

void BM_ReadDocumentFile(benchmark::State& state)
{
    Fixture& f = fixture();
    long long baseline = 0, peak = 0, held = 0;
    for (auto _ : state) {
        baseline = currentRSS();
        resetPeakRSS();
        auto result = SceneDocumentCoding::readFile(f.path);
        if (!result.ok())
            state.SkipWithError("read failed");
        peak = std::max(peak, peakRSS());
        held = currentRSS() - baseline;
        benchmark::DoNotOptimize(result);
    }
    report(state, baseline, peak, f.fileSize);
    // What the read board itself holds (its image bytes); the rest of the peak is the reader's.
    state.counters["result_MB"] = double(held) / 1e6;
}

} // namespace

BENCHMARK(BM_WriteDocumentFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadDocumentFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
