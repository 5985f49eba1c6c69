// Importing files no one here wrote, one at a time and mixed among photographs: what each costs
// the main thread (its share of reading and probing the files, the header, the item, the requests
// of the first paint and of Focus), how long the decoding threads then work on it, and the peak
// memory of the process meanwhile. The main thread's figure is its processor time, which leaves
// out the waits while other threads read large files; it stands beside reading the same file's
// bytes (`cat`) in the same run, and the wall time of the whole import is given too.

#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "platform/DecodingQueue.h"
#include "shell/ImageImport.h"
#include "shell/ImportReading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "../tests/support/HostileFiles.h"
#include "support/SameRunTiming.h"
#include "support/SyntheticPhoto.h"

using namespace mosaro;

namespace {

constexpr double mainThreadGoalMs = 25;
constexpr double peakGoalMb = 1024;

// The process's peak resident memory since the last reset, in MB.
double peakMb()
{
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1)
                break;
        std::fclose(f);
    }
    return kb / 1024;
}

// Processor time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

struct Files
{
    QTemporaryDir dir;
    QString bombGif, png16, jpegBomb, webp, tiff, fifo, zeroLink;
    QStringList photos;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    Files()
    {
        bombGif = write(QStringLiteral("bomb.gif"), hostile::gifWithCanvas(QSize(11500, 11500), 4));
        png16 = write(QStringLiteral("deep.png"), hostile::png16Solid(QSize(11500, 11500)));
        jpegBomb = write(QStringLiteral("declares.jpg"), hostile::jpegDeclaring(QSize(65000, 65000)));
        const QByteArray jpeg = bench::syntheticPhotoJpeg(5);
        const QImage photo = QImage::fromData(jpeg);
        webp = write(QStringLiteral("photo.webp"), encoded(photo, "webp", 70));
        tiff = write(QStringLiteral("photo.tif"), encoded(photo, "tiff", 100));
        for (int i = 0; i < 8; ++i)
            photos.append(write(QStringLiteral("photo-%1.jpg").arg(i), jpeg + QByteArray::number(i)));
        fifo = dir.filePath(QStringLiteral("pipe.png"));
        mkfifo(fifo.toLocal8Bit().constData(), 0600);
        zeroLink = dir.filePath(QStringLiteral("zero.png"));
        if (symlink("/dev/zero", zeroLink.toLocal8Bit().constData()) != 0)
            zeroLink.clear();
    }
};

Files& files()
{
    static Files f;
    return f;
}

// What the main thread does for an import and its first paint: have the files read on the
// decoding threads while it handles events, make the items and ask for the canvas's tier at 100%
// (queued for the decoding threads); for a single file also Focus's request.
std::vector<BoardItemPtr> importOnMainThread(const QStringList& paths)
{
    std::vector<BoardItemPtr> items;
    std::vector<ImageImport::ImportPath> toRead;
    for (const QString& path : paths)
        toRead.push_back({path, false, {}});
    ImportReading reading(std::move(toRead), {});
    reading.waitUntilRead();
    const std::vector<ImageImport::FileRead>& read = reading.files();
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (read[size_t(i)].loaded)
            if (BoardItemPtr item = ImageImport::makeItem(*read[size_t(i)].loaded, paths[i], {}))
                items.push_back(std::move(item));
    for (const BoardItemPtr& item : items) {
        if (const auto limit = item->availableDisplayLimit(900, false, true, {}))
            item->croppedImage(*limit);
        if (paths.size() == 1)
            if (const auto limit = item->availableDisplayLimit(4096, true, true, {}))
                item->focusSourceImage(*limit);
    }
    return items;
}

double readBytesMs(const QStringList& paths)
{
    return bench::medianMs(3, [&] {
        for (const QString& path : paths) {
            // `cat` would wait on a FIFO for good and never end on /dev/zero.
            if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                benchmark::DoNotOptimize(file.read(qint64(64) << 20));
        }
    });
}

void measure(benchmark::State& state, const QStringList& paths, const char* label)
{
    double mainMs = 0;
    double wallMs = 0;
    double backgroundMs = 0;
    double peak = 0;
    std::size_t accepted = 0;
    for (auto _ : state) {
        BoardItem::previews().removeAllObjects();
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = threadCpuMs();
        std::vector<BoardItemPtr> items = importOnMainThread(paths);
        mainMs = threadCpuMs() - cpuBefore;
        wallMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        DecodingQueue::shared().waitUntilIdle();
        QCoreApplication::processEvents();
        backgroundMs = double(timer.nsecsElapsed()) / 1e6;
        peak = peakMb();
        accepted = items.size();
        for (const BoardItemPtr& item : items)
            item->releaseDisplayImages();
    }
    const double fileCount = double(std::max<qsizetype>(1, paths.size()));
    bench::reportBeside(state, mainMs / fileCount, readBytesMs(paths) / fileCount, mainThreadGoalMs);
    state.counters["wall_ms"] = wallMs / fileCount;
    state.counters["files"] = double(paths.size());
    state.counters["accepted"] = double(accepted);
    state.counters["background_ms"] = backgroundMs;
    state.counters["peak_rss_mb"] = peak;
    state.counters["peak_goal_mb"] = peakGoalMb;
    state.SetLabel(label);
}

void registerCases()
{
    Files& f = files();
    struct Case
    {
        const char* name;
        QStringList paths;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"bomb_gif", {f.bombGif}, "132-byte GIF, 11500 x 11500 canvas: refused"},
        {"png_16bit", {f.png16}, "1 MB PNG, 11500 x 11500 RGBA at 16 bits"},
        {"jpeg_declaring_65000", {f.jpegBomb}, "336-byte JPEG declaring 65000 x 65000: refused"},
        {"webp_24mp", {f.webp}, "WebP 6000 x 4000"},
        {"tiff_24mp", {f.tiff}, "TIFF 6000 x 4000"},
        {"fifo", {f.fifo}, "a FIFO named .png: skipped without blocking"},
        {"dev_zero_link", {f.zeroLink}, "a .png link to /dev/zero: skipped"},
        {"jpeg_24mp", f.photos, "8 JPEGs of 6000 x 4000 at once"},
        {"mixed", f.photos + QStringList{f.png16, f.webp, f.tiff, f.bombGif, f.jpegBomb},
            "8 JPEGs of 6000 x 4000 with the PNG, WebP, TIFF, GIF and JPEG above, at once"},
    };
    for (const Case& c : cases) {
        if (c.paths.contains(QString()))
            continue;
        benchmark::RegisterBenchmark(
            c.name, [c](benchmark::State& state) { measure(state, c.paths, c.label); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::printMachine("hostile import");
    benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
    registerCases();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
