// Zooming a board out so that 132 twelve-megapixel photos come into view at once: every one
// queues the decode of its tier on the shared decoding queue; the figure is the time until all
// of them are published. Beside it, in the same run: the same decodes spread over every core by
// plain threads (what the machine can do), and one decode on one thread times 132 (the queue as
// it was, one decode at a time).
#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "platform/ConcurrentWork.h"
#include "platform/DecodingQueue.h"
#include "platform/ImageSource.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

#include "support/SyntheticPhoto.h"

using namespace mosaro;

namespace {

constexpr int photoCount = 132;
// A 6000-point-wide photo at 1 % zoom on a 2x screen.
constexpr double pixelsPerPoint = 0.02;

const std::vector<QByteArray>& photos()
{
    static const std::vector<QByteArray> bytes = [] {
        std::vector<QByteArray> made;
        const QByteArray jpeg = bench::syntheticPhotoJpeg(3);
        // Distinct arrays, so no decode can profit from another's bytes.
        for (int i = 0; i < photoCount; ++i) {
            QByteArray copy = jpeg;
            copy.detach();
            made.push_back(copy);
        }
        return made;
    }();
    return bytes;
}

std::vector<BoardItemPtr> makeItems()
{
    std::vector<BoardItemPtr> items;
    for (const QByteArray& bytes : photos()) {
        auto item = BoardItem::make(ItemKind::image);
        item->setImage(Image::fromData(bytes, QSize(6000, 4000)));
        item->setOriginalData(bytes);
        item->setSize(QSizeF(6000, 4000));
        items.push_back(item);
    }
    return items;
}

void BM_ZoomOutQueue(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<BoardItemPtr> items = makeItems();
        BoardItem::previews().removeAllObjects();
        int published = 0;
        state.ResumeTiming();
        for (size_t i = 0; i < items.size(); ++i) {
            const int request = items[i]->displayPixelLimit(pixelsPerPoint);
            items[i]->availableDisplayLimit(
                request, false, true, [&published] { ++published; }, double(i));
        }
        while (published < photoCount) {
            DecodingQueue::shared().waitUntilIdle();
            QCoreApplication::processEvents();
        }
    }
    state.counters["photos"] = photoCount;
    state.counters["workers"] = DecodingQueue::shared().workerCount();
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

// The same tier decodes on every core with plain threads.
void BM_ReferenceEveryCore(benchmark::State& state)
{
    const int request = makeItems().front()->displayPixelLimit(pixelsPerPoint);
    for (auto _ : state) {
        forEachConcurrently(photos().size(), [&](size_t i) {
            ImageRef image = ImageCodec::thumbnail(ImageSource(photos()[i]), 0, request);
            benchmark::DoNotOptimize(image.get());
        });
    }
    state.counters["tier"] = request;
}

// One tier decode at a time on one thread, for 12 photos, scaled to all of them.
void BM_ReferenceOneAtATime(benchmark::State& state)
{
    constexpr int sample = 12;
    const int request = makeItems().front()->displayPixelLimit(pixelsPerPoint);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < sample; ++i) {
            ImageRef image = ImageCodec::thumbnail(ImageSource(photos()[size_t(i)]), 0, request);
            benchmark::DoNotOptimize(image.get());
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() * photoCount / sample);
    }
}

} // namespace

BENCHMARK(BM_ReferenceOneAtATime)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_ReferenceEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZoomOutQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
