// The first paint of a board holding one note of 10 000, 100 000, 1 000 000 or 15 000 000
// characters, on one unbroken line or as words, beside the first paint of a short note in the same
// run; and the layout that fits the card to such a text (the one the editor runs on each change).
// Every run uses a text no run laid out before, so each figure is a first paint, not a kept layout.
// The note is a 240-point card 2000 points tall seen at zoom 1 in a 1920 × 1080 view, as a canvas
// frame draws it (under the frame's budget).

#include "board/BoardItem.h"
#include "board/NoteStyle.h"
#include "board/Renderer.h"
#include "support/SameRunTiming.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace mosaro;

namespace {

constexpr double goalMs = 250;
int runs = 0;

// A text of `size` characters that no other run has used.
QString freshText(qsizetype size, bool words)
{
    QString text = QStringLiteral("%1 ").arg(++runs);
    const QString piece = words ? QStringLiteral("A long line of note text. ") : QStringLiteral("a");
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    text.truncate(size);
    return text;
}

constexpr int timedRuns = 3;

// Texts made before the clock starts: making a text of 15 million characters takes longer than
// painting it.
std::vector<QString> freshTexts(qsizetype size, bool words)
{
    std::vector<QString> texts;
    for (int i = 0; i < timedRuns; ++i)
        texts.push_back(freshText(size, words));
    return texts;
}

double firstPaintMs(qsizetype size, bool words)
{
    QImage view(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<BoardItemPtr> notes;
    for (const QString& text : freshTexts(size, words)) {
        auto note = BoardItem::make(ItemKind::note);
        note->setText(text);
        note->setSize(QSizeF(240, 2000));
        note->setCenter(QPointF(960, 1000));
        notes.push_back(note);
    }
    size_t next = 0;
    return bench::medianMs(timedRuns, [&] {
        BoardItem& note = *notes[next++];
        view.fill(Qt::black);
        QPainter painter(&view);
        const Renderer::FrameBudget frame(0.008, [] {});
        Renderer::drawItem(note, painter);
    });
}

void BM_NoteFirstPaint(benchmark::State& state)
{
    const qsizetype size = state.range(0);
    const bool words = state.range(1) != 0;
    double ms = 0;
    for (auto _ : state)
        ms = firstPaintMs(size, words);
    bench::reportBeside(state, ms, firstPaintMs(200, words), goalMs);
    state.SetLabel(words ? "words" : "unbroken");
}

double fitMs(qsizetype size, bool words)
{
    return bench::medianMs(
        3, [&] { benchmark::DoNotOptimize(NoteStyle::fittedSize(freshText(size, words), 16, 240)); });
}

void BM_NoteFit(benchmark::State& state)
{
    const qsizetype size = state.range(0);
    const bool words = state.range(1) != 0;
    double ms = 0;
    for (auto _ : state)
        ms = fitMs(size, words);
    bench::reportBeside(state, ms, fitMs(200, words), goalMs);
    state.SetLabel(words ? "words" : "unbroken");
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int words : {0, 1})
        for (int size : {10'000, 100'000, 1'000'000, 15'000'000})
            b->Args({size, words});
}

} // namespace

BENCHMARK(BM_NoteFirstPaint)->Apply(sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NoteFit)->Apply(sizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mosaro::bench::printMachine("note layout");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
