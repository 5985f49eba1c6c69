// Main-thread time of one playback tick of a 600-frame GIF shown in Focus mode: the frame advance,
// the playback bar's refresh and the repaint of the window, with the frame strip open and, as the
// reference measured in the same run, with it closed.
#include "board/AnimatedImage.h"
#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "board/PlaybackEngine.h"
#include "board/Scene.h"
#include "focus/FocusView.h"
#include "focus/PlaybackBar.h"
#include "platform/GifWriter.h"
#include "platform/SettingsStore.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"

#include <QApplication>
#include <QCursor>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <thread>

using namespace mosaro;

namespace {

constexpr int frameCount = 600;
constexpr QSize framePixels(320, 240);

struct Window
{
    std::unique_ptr<BoardController> controller;
    BoardItemPtr gif;
};

// Made on first use and closed by main while the application object still exists: widgets
// must not outlive it.
std::unique_ptr<Window> shown;

Window& window()
{
    if (!shown) {
        SettingsStore::shared().usePrivateStore();
        auto made = std::make_unique<Window>();
        made->controller = std::make_unique<BoardController>();
        std::vector<QColor> colors;
        for (int i = 0; i < frameCount; ++i)
            colors.push_back(QColor::fromHsv(i * 7 % 360, 200, 60 + i % 190));
        const auto bytes = GifWriter::solidFrames(framePixels, colors, 0.02);
        if (!bytes)
            std::abort();
        made->gif = BoardItem::make(ItemKind::image);
        made->gif->setImage(ImageCodec::decode(*bytes));
        made->gif->setAnimation(AnimatedImage::make(*bytes));
        made->gif->setOriginalData(*bytes);
        made->gif->setSize(QSizeF(framePixels));
        made->controller->scene()->items.push_back(made->gif);
        made->controller->scene()->selection = {made->gif->id()};
        // The pointer rests over the window, as it does while someone watches, so the bars show.
        made->controller->window()->setGeometry(0, 0, 1280, 800);
        QCursor::setPos(640, 400);
        made->controller->setPointerInWindowForTesting(true);
        made->controller->setMode(2);
        made->controller->focusView()->refreshFromScene();
        made->controller->focusView()->select(made->gif->id());
        made->controller->updatePlaybackBar();
        QApplication::processEvents();
        shown = std::move(made);
    }
    return *shown;
}

// One frame advance as the engine's timer makes it, then everything the event loop does for it.
void tick(Window& w)
{
    w.controller->playbackEngine().step(1, {w.gif});
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

void BM_FocusPlaybackTick(benchmark::State& state)
{
    Window& w = window();
    const bool stripOpen = state.range(0) != 0;
    PlaybackBar* bar = w.controller->playbackBar();
    if (bar->isShowingStrip() != stripOpen)
        bar->toggleStrip();
    QApplication::processEvents();
    // A full loop through the animation first, so each frame's thumbnail has been asked for once.
    for (int i = 0; i < frameCount; ++i)
        tick(w);
    for (auto _ : state)
        tick(w);
    state.counters["strip_open"] = bar->isShowingStrip() && w.controller->playbackBarIsVisible();
    state.counters["cached_thumbnails"] = double(w.gif->animation()->cachedThumbnailCount());
    state.counters["ticks_per_s"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FocusPlaybackTick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf(
        "Focus playback tick: a %d-frame GIF of %dx%d pixels in a 1280x800 window; strip closed (0, the "
        "reference) and open (1); a 60 Hz display allows 16.7 ms per frame; %u cores\n",
        frameCount, framePixels.width(), framePixels.height(), std::thread::hardware_concurrency());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shown.reset();
    return 0;
}
