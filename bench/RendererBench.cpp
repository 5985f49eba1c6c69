// Frame time of the item renderer on a board of 300 image items filling a 1920 × 1080 view, with
// each item asked for the tier a view would ask for; and the time of a 10-item board export at
// scale 2 as PNG and JPEG (render plus encode).

#include "board/BoardExport.h"
#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "board/Renderer.h"
#include "platform/Image.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <thread>

using namespace mosaro;

namespace {

// A photo-like picture: smooth gradients with fine detail, encoded as PNG so items hold file
// bytes and reach the screen through their tiers, as imported files do.
QByteArray photoBytes(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb((x * 255 / size.width() + seed * 37) & 255, (y * 255 / size.height()) & 255,
                ((x ^ y) & 8) ? 200 : 60);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

std::vector<BoardItemPtr> makeItems(int count, QSize pixels, QSizeF card, int columns)
{
    std::vector<BoardItemPtr> items;
    std::vector<QByteArray> sources;
    for (int i = 0; i < 4; ++i)
        sources.push_back(photoBytes(pixels, i));
    for (int i = 0; i < count; ++i) {
        const QByteArray& bytes = sources[i % sources.size()];
        auto item = BoardItem::make(ItemKind::image);
        item->setImage(ImageCodec::decode(bytes));
        item->setOriginalData(bytes);
        item->setSize(card);
        item->setCenter(QPointF((i % columns + 0.5) * card.width(), (i / columns + 0.5) * card.height()));
        items.push_back(item);
    }
    return items;
}

// One canvas frame: each item asks for its tier at the view's density and is drawn at what is
// available, as the board canvas does.
void drawFrame(QImage& view, const std::vector<BoardItemPtr>& items, double zoom)
{
    view.fill(QColor::fromRgbF(0.11f, 0.11f, 0.12f));
    QPainter painter(&view);
    painter.scale(zoom, zoom);
    for (const BoardItemPtr& item : items) {
        const int request = item->displayPixelLimit(zoom);
        const std::optional<int> limit = item->availableDisplayLimit(request, false, true, [] {});
        Renderer::drawItem(*item, painter, false, zoom, limit, !limit, true);
    }
}

void BM_Frame300Items(benchmark::State& state)
{
    // 20 × 15 cards of 96 × 72 points fill the view at zoom 1; zoom 0.5 shows them at half size
    // (the view then shows a quarter of a board of the same items repeated).
    const double zoom = state.range(0) / 100.0;
    const auto items = makeItems(300, QSize(1600, 1200), QSizeF(96 / zoom, 72 / zoom), 20);
    QImage view(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    drawFrame(view, items, zoom); // the first frame makes every tier
    for (auto _ : state) {
        drawFrame(view, items, zoom);
        benchmark::ClobberMemory();
    }
    state.counters["cores"] = std::thread::hardware_concurrency();
    state.SetLabel("ms per 1920x1080 frame, 300 items of 1600x1200 px, warm tiers");
}
BENCHMARK(BM_Frame300Items)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_FirstFrame300Items(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto items = makeItems(300, QSize(1600, 1200), QSizeF(96, 72), 20);
        QImage view(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();
        drawFrame(view, items, 1);
    }
    state.SetLabel("ms for the first frame, every 320 tier made from the PNG bytes");
}
BENCHMARK(BM_FirstFrame300Items)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_Export10Items(benchmark::State& state)
{
    const auto format = ExportImageFormat(state.range(0));
    // Ten 1600 × 1200 pictures shown at 400 × 300 points in two rows: 2000 × 600 points, so
    // 4000 × 1200 pixels at scale 2.
    const auto items = makeItems(10, QSize(1600, 1200), QSizeF(400, 300), 5);
    const QRectF bounds(0, 0, 2000, 600);
    qint64 bytes = 0;
    for (auto _ : state) {
        const Result<ImageRef> image = BoardExport::render(items, bounds, RGBA{0.11, 0.11, 0.12, 1}, 2);
        if (!image)
            state.SkipWithError("render failed");
        const auto data = BoardExport::encodedData(*image, format);
        bytes = data ? data->size() : 0;
    }
    state.counters["bytes"] = double(bytes);
    state.SetLabel(QStringLiteral("ms to render 10 items at scale 2 (4000x1200 px) and encode %1")
                       .arg(ExportFormats::title(format))
                       .toStdString());
}
BENCHMARK(BM_Export10Items)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Frame50Notes(benchmark::State& state)
{
    std::vector<BoardItemPtr> notes;
    for (int i = 0; i < 50; ++i) {
        auto note = BoardItem::make(ItemKind::note);
        note->setText(
            QStringLiteral("Note %1: a few lines of reference text that wrap inside the card.").arg(i));
        note->setSize(QSizeF(240, 90));
        note->setCenter(QPointF((i % 8 + 0.5) * 240, (i / 8 + 0.5) * 90));
        notes.push_back(note);
    }
    QImage view(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.fill(Qt::black);
        QPainter painter(&view);
        for (const BoardItemPtr& note : notes)
            Renderer::drawItem(*note, painter);
    }
    state.SetLabel("ms per 1920x1080 frame of 50 wrapped notes");
}
BENCHMARK(BM_Frame50Notes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
