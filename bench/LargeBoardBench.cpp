// Large boards: menu validation with everything selected, undo and redo, the memory of the undo
// history, and drawing, on boards of thousands of notes and hundreds of photos. Each figure is
// printed beside a reference measured in the same run, because the machine is shared.
#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/Menu.h"
#include "platform/MenuItem.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "support/SameRunTiming.h"

#include <QApplication>
#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <thread>

using namespace mosaro;
using mosaro::bench::medianMs;
using mosaro::bench::reportBeside;

namespace {

void addNotes(Scene& scene, int count)
{
    const int columns = 200;
    for (int i = 0; i < count; ++i) {
        auto note = BoardItem::make(ItemKind::note);
        note->setText(QStringLiteral("Note %1\nsecond line").arg(i));
        note->setSize(QSizeF(160, 80));
        note->setCenter(QPointF((i % columns) * 180.0, (i / columns) * 100.0));
        scene.items.push_back(note);
    }
}

void selectAll(Scene& scene)
{
    scene.selection.clear();
    for (const auto& item : scene.items)
        scene.selection.insert(item->id());
}

std::unique_ptr<BoardController> controllerWithNotes(int count)
{
    SettingsStore::shared().usePrivateStore();
    auto controller = std::make_unique<BoardController>();
    addNotes(*controller->scene(), count);
    selectAll(*controller->scene());
    return controller;
}

// Validating the Edit menu (as when it opens) with every note selected. The reference is the
// least any answer needs: one pass over the selection looking each id up in a hash of the items.
void BM_EditMenuValidation(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto controller = controllerWithNotes(count);
    const Scene& scene = *controller->scene();
    const MenuPtr edit
        = controller->mainMenuForTesting()->itemWithSubmenuTitled(QStringLiteral("Edit"))->submenu();

    const double reference = medianMs(5, [&] {
        QHash<ItemID, const BoardItem*> byID;
        byID.reserve(qsizetype(scene.items.size()));
        for (const auto& item : scene.items)
            byID.insert(item->id(), item.get());
        int found = 0;
        for (const ItemID& id : scene.selection)
            found += byID.contains(id);
        benchmark::DoNotOptimize(found);
    });
    double ms = 0;
    for (auto _ : state) {
        ms = medianMs(5, [&] { edit->update(); });
        state.SetIterationTime(ms / 1000);
    }
    reportBeside(state, ms, reference, 20);
    state.counters["selected"] = double(scene.selection.size());
    state.counters["us_per_selected"] = ms * 1000 / double(scene.selection.size());
}
BENCHMARK(BM_EditMenuValidation)
    ->Arg(2000)
    ->Arg(6000)
    ->Arg(20000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The page faults of this process so far: memory it touches for the first time.
long pageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Undo and then redo of a nudge of every note: the first of each, which finds nothing decoded,
// cached or allocated before it, and the median of five cycles after, with the page faults of the
// first undo and the first redo (fresh memory the step takes from the system). The reference is
// one new item object per note, made beside them in the same run.
void BM_UndoRedoNotes(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto controller = controllerWithNotes(count);
    const double reference = medianMs(5, [&] {
        std::vector<BoardItemPtr> made;
        made.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            made.push_back(BoardItem::make(ItemKind::note));
        benchmark::DoNotOptimize(made.data());
    });
    controller->nudge(1, 0, false);
    controller->endNudge();
    double firstUndoMs = 0;
    double firstRedoMs = 0;
    double undoMs = 0;
    double redoMs = 0;
    long firstUndoFaults = 0;
    long firstRedoFaults = 0;
    for (auto _ : state) {
        long faults = pageFaults();
        firstUndoMs = medianMs(1, [&] { controller->undo(); });
        firstUndoFaults = pageFaults() - faults;
        faults = pageFaults();
        firstRedoMs = medianMs(1, [&] { controller->redo(); });
        firstRedoFaults = pageFaults() - faults;
        std::vector<double> undos;
        std::vector<double> redos;
        for (int i = 0; i < 5; ++i) {
            undos.push_back(medianMs(1, [&] { controller->undo(); }));
            redos.push_back(medianMs(1, [&] { controller->redo(); }));
        }
        std::sort(undos.begin(), undos.end());
        std::sort(redos.begin(), redos.end());
        undoMs = undos[2];
        redoMs = redos[2];
        state.SetIterationTime((firstUndoMs + firstRedoMs) / 2000);
    }
    reportBeside(state, std::max(firstUndoMs, firstRedoMs), reference, 50);
    state.counters["first_undo_ms"] = firstUndoMs;
    state.counters["first_redo_ms"] = firstRedoMs;
    state.counters["first_undo_page_faults"] = double(firstUndoFaults);
    state.counters["first_redo_page_faults"] = double(firstRedoFaults);
    state.counters["undo_ms"] = undoMs;
    state.counters["redo_ms"] = redoMs;
}
BENCHMARK(BM_UndoRedoNotes)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bytes the allocator has handed out and not had back. The resident size would not do: memory
// freed by the benchmarks before stays resident and is reused, so a new board may not grow it.
double allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// The memory of a full history (60 steps) of single-note moves on a board of 20 000 notes, beside
// what the board itself took to build in the same process.
void BM_UndoHistoryMemory(benchmark::State& state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        const double before = allocatedBytes();
        auto controller = controllerWithNotes(count);
        const double built = allocatedBytes();
        const Scene& scene = *controller->scene();
        for (int step = 0; step < 60; ++step) {
            const BoardItemPtr item = scene.items[size_t(step * 97 % count)];
            controller->edit(item, [](BoardItem& it) { it.setCenter(it.center() + QPointF(5, 0)); });
        }
        const double after = allocatedBytes();
        const double historyMB = (after - built) / 1e6;
        const double boardMB = (built - before) / 1e6;
        state.counters["history_MB"] = historyMB;
        state.counters["reference_board_MB"] = boardMB;
        state.counters["goal_MB"] = 100;
        state.counters["meets_goal"] = historyMB <= 100 ? 1 : 0;
    }
}
BENCHMARK(BM_UndoHistoryMemory)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One frame of the canvas with 20 000 notes in view, the first one drawn and the median of the
// next, with none or every note selected (as before a nudge). The reference fills the same 20 000
// card rectangles on the same target: the least a frame that shows every note costs.
void BM_DrawNotesInView(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool selected = state.range(1) != 0;
    auto scene = std::make_shared<Scene>();
    addNotes(*scene, count);
    if (selected)
        selectAll(*scene);
    const QSizeF viewSize(1920, 1080);
    BoardView view(scene);
    view.setFrame(QRectF(QPointF(0, 0), viewSize));
    const QRectF extent = *Scene::bounds(scene->items);
    scene->camera = Camera{
        extent.center(), std::min(viewSize.width() / extent.width(), viewSize.height() / extent.height())};
    QImage target(viewSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer first;
    first.start();
    view.render(&target);
    const double firstMs = double(first.nsecsElapsed()) / 1e6;

    const double zoom = scene->camera.zoom;
    const double reference = medianMs(5, [&] {
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(viewSize.width() / 2, viewSize.height() / 2);
        p.scale(zoom, zoom);
        p.translate(-extent.center());
        for (const auto& item : scene->items)
            p.fillRect(item->bounds(), QColor(255, 255, 255, 64));
    });
    double ms = 0;
    for (auto _ : state) {
        ms = medianMs(9, [&] { view.render(&target); });
        state.SetIterationTime(ms / 1000);
    }
    reportBeside(state, ms, reference, 16);
    state.counters["first_ms"] = firstMs;
    state.counters["zoom"] = zoom;
}
BENCHMARK(BM_DrawNotesInView)
    ->ArgNames({"notes", "selected"})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A 4000 x 3000 photo-like JPEG.
QByteArray photo(int seed)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 47 + 120) % 360, 160, 90));
    p.fillRect(image.rect(), sky);
    QRandomGenerator rng{quint32(seed)};
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv(rng.bounded(360), rng.bounded(60, 200), rng.bounded(60, 255)));
        p.setPen(Qt::NoPen);
        p.drawEllipse(
            QPointF(rng.bounded(4000), rng.bounded(3000)), rng.bounded(50, 700), rng.bounded(50, 500));
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

bool picturesPending(const Scene& scene, const BoardView& view)
{
    for (const auto& item : scene.items)
        if (item->pendingLimit())
            return true;
    return view.zoomRefinementPending() || view.detailHold();
}

// Draws and lets background decodes arrive until every visible picture is drawn; the milliseconds
// that took, and how many decodes were started on the way.
double settle(const Scene& scene, BoardView& view, QImage& target, int* decodes = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    int started = 0;
    view.render(&target);
    while (picturesPending(scene, view) && timer.elapsed() < 120000) {
        for (const auto& item : scene.items)
            started += item->pendingLimit().has_value();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        view.render(&target);
    }
    if (decodes)
        *decodes = started;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Undo after nudging 200 photos at 1 % zoom, until every visible picture is drawn again. The
// reference is the nudge itself with its next frame.
void BM_UndoPhotoNudge(benchmark::State& state)
{
    const int count = 200;
    SettingsStore::shared().usePrivateStore();
    auto controller = std::make_unique<BoardController>();
    Scene& scene = *controller->scene();
    std::vector<QByteArray> photos;
    for (int i = 0; i < 4; ++i)
        photos.push_back(photo(i + 1));
    for (int i = 0; i < count; ++i) {
        auto item = BoardItem::make(ItemKind::image);
        const QByteArray& bytes = photos[size_t(i) % photos.size()];
        item->setImage(ImageCodec::decode(bytes));
        item->setOriginalData(bytes);
        item->setSize(QSizeF(4000, 3000));
        item->setCenter(QPointF((i % 20) * 4200.0, (i / 20) * 3200.0));
        scene.items.push_back(item);
    }
    selectAll(scene);
    BoardView& view = *controller->boardView();
    const QSizeF viewSize(1200, 800);
    view.setFrame(QRectF(QPointF(0, 0), viewSize));
    scene.camera = Camera{Scene::bounds(scene.items)->center(), 0.01};
    QImage target(viewSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    settle(scene, view, target);

    double reference = 0;
    double ms = 0;
    int decodes = 0;
    for (auto _ : state) {
        QElapsedTimer nudge;
        nudge.start();
        controller->nudge(1, 0, false);
        controller->endNudge();
        settle(scene, view, target);
        reference = double(nudge.nsecsElapsed()) / 1e6;
        QElapsedTimer undo;
        undo.start();
        controller->undo();
        settle(scene, view, target, &decodes);
        ms = double(undo.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
    }
    reportBeside(state, ms, reference, 300);
    state.counters["decodes_started"] = decodes;
}
BENCHMARK(BM_UndoPhotoNudge)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mosaro::bench::printMachine("large boards");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
