// Time per frame of the board canvas's draw pass over a board of 500 large photos, at three zoom
// levels, once every visible image has the display tier the view asks for, beside a plain draw of
// the same pictures in the same run.
#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Image.h"
#include "support/SameRunTiming.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <thread>

using namespace mosaro;

namespace {

constexpr int itemCount = 500;
constexpr int columns = 25;
constexpr QSize photoPixels(4000, 3000);
constexpr QSizeF cardSize(1536, 1152);
constexpr QSizeF viewSize(1920, 1080);

// A photo-like JPEG: soft gradients and shapes with noise, so it compresses like a photograph.
QByteArray makePhoto(int seed)
{
    QImage image(photoPixels, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, photoPixels.height());
    sky.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 47 + 120) % 360, 160, 90));
    p.fillRect(image.rect(), sky);
    QRandomGenerator rng(seed);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor::fromHsv(rng.bounded(360), rng.bounded(60, 200), rng.bounded(60, 255), 160));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(rng.bounded(photoPixels.width()), rng.bounded(photoPixels.height())),
            rng.bounded(50, 700), rng.bounded(50, 500));
    }
    p.end();
    for (int y = 0; y < image.height(); y += 2) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 3)
            line[x] ^= rng.bounded(0x0f0f0f);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

struct Board
{
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    std::unique_ptr<BoardView> view;
    QImage target{viewSize.toSize(), QImage::Format_ARGB32_Premultiplied};
    QRectF extent;
};

// Made on first use and dropped by main while the application object still exists: the view is
// a widget, which must not outlive it.
std::unique_ptr<Board> made;

Board& board()
{
    if (!made) {
        made = std::make_unique<Board>();
        Board& board = *made;
        // Four different photos shared by many items: each item still decodes its own tiers.
        std::vector<QByteArray> photos;
        for (int i = 0; i < 4; ++i)
            photos.push_back(makePhoto(i + 1));
        for (int i = 0; i < itemCount; ++i) {
            auto item = BoardItem::make(ItemKind::image);
            const QByteArray& bytes = photos[size_t(i) % photos.size()];
            item->setImage(ImageCodec::decode(bytes));
            item->setOriginalData(bytes);
            item->setSize(cardSize);
            item->setCenter(
                QPointF((i % columns) * (cardSize.width() + 64), (i / columns) * (cardSize.height() + 64)));
            board.scene->items.push_back(item);
        }
        board.extent = *Scene::bounds(board.scene->items);
        board.view = std::make_unique<BoardView>(board.scene);
        board.view->setFrame(QRectF(QPointF(0, 0), viewSize));
    }
    return *made;
}

void drawFrame(Board& b)
{
    b.view->render(&b.target);
}

bool anyPending(const Scene& scene)
{
    for (const auto& item : scene.items)
        if (item->pendingLimit())
            return true;
    return false;
}

// Draws and lets decodes arrive until a frame asks for nothing new.
void settle(Board& b)
{
    QElapsedTimer timer;
    timer.start();
    auto waiting
        = [&] { return anyPending(*b.scene) || b.view->zoomRefinementPending() || b.view->detailHold(); };
    for (drawFrame(b); waiting() && timer.elapsed() < 120000; drawFrame(b)) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void BM_CanvasFrame(benchmark::State& state)
{
    Board& b = board();
    const double zoom = double(state.range(0)) / 1000;
    // Centred on the board, so at the smallest zoom most of it is in view.
    b.scene->camera = Camera{b.extent.center(), zoom};
    settle(b);
    int visible = 0;
    const QRectF visibleRect = b.view->boardGeometry().visibleRect();
    for (const auto& item : b.scene->items)
        visible += item->bounds().intersects(visibleRect);
    std::vector<const void*> sources;
    for (const auto& item : b.scene->items)
        sources.push_back(item->displaySource().get());
    // The reference draws the same held pictures into the same view rectangles with a plain
    // smooth painter and nothing else, to show how loaded the machine is in this run.
    std::vector<std::pair<QRectF, QImage>> held;
    for (const auto& item : b.scene->items)
        if (item->bounds().intersects(visibleRect) && item->displaySource())
            held.emplace_back(b.view->viewRect(item->bounds()), item->displaySource()->pixels());
    const double referenceMs = mosaro::bench::medianMs(9, [&] {
        QPainter p(&b.target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const auto& [rect, pixels] : held)
            p.drawImage(rect, pixels);
    });
    QElapsedTimer frames;
    frames.start();
    for (auto _ : state)
        drawFrame(b);
    const double frameMs
        = double(frames.nsecsElapsed()) / 1e6 / double(std::max<int64_t>(1, state.iterations()));
    state.counters["frame_ms"] = frameMs;
    state.counters["reference_ms"] = referenceMs;
    state.counters["ratio_to_reference"] = referenceMs > 0 ? frameMs / referenceMs : 0;
    int changed = 0, pending = 0;
    for (size_t i = 0; i < b.scene->items.size(); ++i) {
        changed += b.scene->items[i]->displaySource().get() != sources[i];
        pending += bool(b.scene->items[i]->pendingLimit());
    }
    // Both stay 0 when the frames were steady: no tier changed and no decode was started.
    state.counters["tier_changes"] = changed;
    state.counters["pending_decodes"] = pending;
    state.counters["zoom"] = zoom;
    state.counters["visible_items"] = visible;
    state.counters["frames_per_s"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CanvasFrame)->Arg(50)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("canvas draw pass: %d image items of %dx%d pixels, view %gx%g points, %u cores\n", itemCount,
        photoPixels.width(), photoPixels.height(), viewSize.width(), viewSize.height(),
        std::thread::hardware_concurrency());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.reset();
    return 0;
}
