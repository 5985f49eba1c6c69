// The main thread's cost of editing a long note in place, step by step: opening the editor on it
// (as a double click does), Ctrl+End, one typed letter, Return and the commit; then, opened again
// at its end, Shift+Ctrl+Home selecting all of it, Ctrl+C and Delete; each with the events it leaves
// behind handled (the repaint included). For a note of 2 000 000 characters without a
// break, one of 1 000 000 characters of words and one of 150 000 (edited whole), beside the same steps on a
// 12 000-character prose note in the same run. Then what the editor's document costs Qt to lay out, for a run
// without a break, a paragraph of words and a text of paragraphs of several lengths: the figures
// that bound what the editor shows at once.

#include "board/BoardItem.h"
#include "board/NoteStyle.h"
#include "board/NoteTextLayout.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/NoteEditorView.h"
#include "canvas/NoteTextView.h"
#include "support/SameRunTiming.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace mosaro;

namespace {

constexpr double goalMs = 250;

QString words(qsizetype size, qsizetype paragraph = 0)
{
    QString text;
    text.reserve(size + 64);
    while (text.size() < size) {
        text += QStringLiteral("A long line of note text. ");
        if (paragraph > 0 && text.size() % paragraph < 26)
            text += u'\n';
    }
    text.truncate(size);
    return text;
}

QString unbroken(qsizetype size)
{
    return QString(u'a').repeated(size);
}

enum Step { open, toEnd, type, enter, commit, selectToStart, copy, deleteSelection, stepCount };

// Milliseconds the main thread spends on each step, its pending events included.
struct StepTimes
{
    double ms[stepCount] = {};
};

void settle()
{
    QCoreApplication::processEvents();
}

void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &up);
}

StepTimes editOnce(const QString& text)
{
    auto scene = std::make_shared<Scene>();
    BoardView canvas(scene);
    canvas.setFrame(QRectF(0, 0, 1280, 800));
    canvas.resize(1280, 800);
    canvas.show();
    auto note = BoardItem::make(ItemKind::note);
    note->setFontSize(16);
    note->setText(text);
    note->setSize(QSizeF(240, 400));
    scene->items.push_back(note);
    settle();

    StepTimes times;
    auto timed = [&](Step step, auto&& run) {
        QElapsedTimer timer;
        timer.start();
        run();
        settle();
        times.ms[step] = double(timer.nsecsElapsed()) / 1e6;
    };
    timed(open, [&] { canvas.beginNoteEditing(note->id(), false, false); });
    QWidget* editor = canvas.noteEditor() ? canvas.noteEditor()->textView() : nullptr;
    if (!editor)
        return times;
    timed(toEnd, [&] { press(editor, Qt::Key_End, Qt::ControlModifier); });
    timed(type, [&] { press(editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); });
    timed(enter, [&] { press(editor, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); });
    if (auto* textView = canvas.noteEditor() ? canvas.noteEditor()->textView() : nullptr;
        !textView || !textView->noteText().endsWith(QStringLiteral("x\n")))
        std::fprintf(stderr, "Return did not break the line at the end of the note\n");
    timed(commit, [&] { canvas.commitNoteEditing(); });
    if (!note->text().endsWith(u'x') || note->text().size() != text.size() + 1)
        std::fprintf(stderr, "the letter did not land at the end of the note\n");

    canvas.beginNoteEditing(note->id(), false, false);
    editor = canvas.noteEditor() ? canvas.noteEditor()->textView() : nullptr;
    if (!editor)
        return times;
    press(editor, Qt::Key_End, Qt::ControlModifier);
    settle();
    timed(selectToStart, [&] { press(editor, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier); });
    timed(copy, [&] { press(editor, Qt::Key_C, Qt::ControlModifier); });
    timed(deleteSelection, [&] { press(editor, Qt::Key_Delete, Qt::NoModifier); });
    canvas.commitNoteEditing();
    if (QGuiApplication::clipboard()->text().size() != text.size() + 1 || !note->text().isEmpty())
        std::fprintf(stderr, "the selection did not reach the start of the note\n");
    return times;
}

StepTimes medianTimes(const QString& text)
{
    std::vector<StepTimes> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(editOnce(text));
    StepTimes median;
    for (int s = 0; s < stepCount; ++s) {
        std::vector<double> values;
        for (const StepTimes& run : runs)
            values.push_back(run.ms[s]);
        std::sort(values.begin(), values.end());
        median.ms[s] = values[1];
    }
    return median;
}

const char* stepNames[stepCount]
    = {"open", "ctrl_end", "type", "return", "commit", "shift_ctrl_home", "copy", "delete"};

void BM_EditLongNote(benchmark::State& state)
{
    const bool isWords = state.range(1) != 0;
    const qsizetype size = state.range(0);
    const QString text = isWords ? words(size) : unbroken(size);
    StepTimes times;
    for (auto _ : state)
        times = medianTimes(text);
    const StepTimes reference = medianTimes(words(12'000));
    double worst = 0;
    for (int s = 0; s < stepCount; ++s) {
        state.counters[std::string(stepNames[s]) + "_ms"] = times.ms[s];
        state.counters[std::string(stepNames[s]) + "_ref_ms"] = reference.ms[s];
        worst = std::max(worst, times.ms[s]);
    }
    state.counters["worst_ms"] = worst;
    state.counters["goal_ms"] = goalMs;
    state.counters["meets_goal"] = worst <= goalMs ? 1 : 0;
    state.SetLabel(isWords ? "words; ref 12 000 of prose" : "unbroken; ref 12 000 of prose");
}

// Qt laying out a document of the text at a card's text width, as the editor shows it.
double documentLayoutMs(const QString& text, double width)
{
    return bench::medianMs(3, [&] {
        QTextDocument document;
        const NoteText note{text, NoteStyle::typingAttributes(NoteStyle::font(16), 0)};
        NoteTextLayout::configure(document, note, width);
        benchmark::DoNotOptimize(document.size());
    });
}

void BM_DocumentLayout(benchmark::State& state)
{
    const int kind = int(state.range(1));
    const qsizetype size = state.range(0);
    const double width = double(state.range(2));
    const QString text = kind == 0 ? unbroken(size) : kind == 1 ? words(size) : words(size, 20'000);
    double ms = 0;
    for (auto _ : state)
        ms = documentLayoutMs(text, width);
    bench::reportBeside(state, ms, documentLayoutMs(words(1'000), width), goalMs);
    state.SetLabel(kind == 0 ? "one run without a break"
            : kind == 1      ? "one paragraph of words"
                             : "paragraphs of 20 000 of words");
}

} // namespace

BENCHMARK(BM_EditLongNote)
    ->Args({2'000'000, 0})
    ->Args({1'000'000, 1})
    ->Args({150'000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The text width of a 240-point card (224) and of the narrowest card (24).
BENCHMARK(BM_DocumentLayout)
    ->Args({2'048, 0, 224})
    ->Args({4'096, 0, 224})
    ->Args({8'192, 0, 224})
    ->Args({16'384, 0, 224})
    ->Args({12'000, 1, 224})
    ->Args({48'000, 1, 224})
    ->Args({150'000, 1, 224})
    ->Args({200'000, 2, 224})
    ->Args({400'000, 2, 224})
    ->Args({4'096, 0, 24})
    ->Args({3'000, 1, 24})
    ->Args({6'000, 1, 24})
    ->Args({12'000, 1, 24})
    ->Args({24'000, 1, 24})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mosaro::bench::printMachine("note editing");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
