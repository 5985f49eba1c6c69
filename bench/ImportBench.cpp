// Import of 50 photographs of 24 megapixels each, from the file list to the moment the import
// returns (reading the files and their headers, checking that their data decodes, making the
// items and the first paint's requests, which queue the decodes), reported per photo as time the
// main thread waits; to the moment every photo has something to show (the preview its import
// made, or its tier); and to the moment every item's tier has come from the decoding queue.

#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "platform/DecodingQueue.h"
#include "shell/ImageImport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <thread>

#include "support/SyntheticPhoto.h"

using namespace mosaro;

namespace {

constexpr int photoCount = 50;

// Photograph-like 6000 x 4000 JPEGs: gradients with noise, so the encoder cannot cheat. Each
// file differs, so no cache can serve one photo for another.
struct PhotoFolder
{
    QTemporaryDir dir;
    QList<QUrl> urls;

    PhotoFolder()
    {
        const QByteArray jpeg = bench::syntheticPhotoJpeg(11);
        for (int i = 0; i < photoCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("photo-%1.jpg").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // Bytes after the end marker make every file distinct without changing the picture.
            file.write(jpeg);
            file.write(QByteArray::number(i));
            urls.append(QUrl::fromLocalFile(path));
        }
    }
};

PhotoFolder& photos()
{
    static PhotoFolder folder;
    return folder;
}

void importFiftyPhotos(benchmark::State& state)
{
    const QList<QUrl>& urls = photos().urls;
    // The canvas at 100% over a 900-point window asks a 24-megapixel photo for about 900 pixels.
    const int request = 900;
    double returnedMs = 0;
    double drawnMs = 0;
    double shownMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<BoardItemPtr> items;
        int published = 0;
        const QStringList paths = ImageImport::imagePaths(urls);
        const auto files = ImageImport::readFiles(paths);
        for (qsizetype i = 0; i < paths.size(); ++i)
            if (files[i].loaded)
                items.push_back(ImageImport::makeItem(*files[i].loaded, paths[i], {}));
        int shown = 0;
        for (const BoardItemPtr& item : items)
            shown += item->availableDisplayLimit(request, false, true, [&published] { ++published; })
                         .has_value();
        const auto returned = std::chrono::steady_clock::now();
        // Each photo shows once it has some tier to draw: the preview its import made, or the
        // requested tier when that comes first.
        std::optional<std::chrono::steady_clock::time_point> allShown;
        if (shown == int(items.size()))
            allShown = returned;
        auto everyPhotoShows = [&] {
            for (const BoardItemPtr& item : items)
                if (!item->availableDisplayLimit(request, false, false, {}))
                    return false;
            return true;
        };
        while (published < int(items.size())) {
            if (allShown)
                DecodingQueue::shared().waitUntilIdle();
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QCoreApplication::processEvents();
            if (!allShown && everyPhotoShows())
                allShown = std::chrono::steady_clock::now();
        }
        const auto drawn = std::chrono::steady_clock::now();
        shownMs += std::chrono::duration<double, std::milli>(allShown.value_or(drawn) - start).count();
        returnedMs += std::chrono::duration<double, std::milli>(returned - start).count();
        drawnMs += std::chrono::duration<double, std::milli>(drawn - start).count();
        if (items.size() != photoCount)
            state.SkipWithError("not every photo was read");
        state.PauseTiming();
        for (const BoardItemPtr& item : items)
            item->releaseDisplayImages();
        items.clear();
        BoardItem::previews().removeAllObjects();
        state.ResumeTiming();
    }
    state.counters["ms_per_photo_until_returned"] = returnedMs / double(state.iterations()) / photoCount;
    state.counters["ms_until_every_picture"] = drawnMs / double(state.iterations());
    state.counters["ms_until_every_photo_shows"] = shownMs / double(state.iterations());
    state.counters["workers"] = DecodingQueue::shared().workerCount();
    state.SetLabel("50 JPEGs of 6000 x 4000: read, header, item and queued tier; then every tier decoded");
}
BENCHMARK(importFiftyPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
    photos();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
