// Import of 400 photographs of 2 megapixels into a board window, from the call to the moment the
// items are on the board (files read on the decoding queue's threads, headers, each file's check,
// items, layout, the undo step), beside a floor measured in the same run: the same files decoded
// by libjpeg at an eighth of their size on 8 threads of this process. Then the memory the pictures
// hold once the board is drawn and every tier it asked for has come, beside the same board saved,
// opened in a second window at the same zoom and drawn the same way.
// Then a folder of 4000 pictures whose names are not valid UTF-8, imported with its failures
// reported, beside one listing of that folder, and beside what looking at the folder once for
// each of those names costs; with the length of the notice that names them.

#include "board/BoardItem.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "platform/DecodingQueue.h"
#include "platform/UsableFileName.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "shell/PassthroughLabel.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <csetjmp>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

#include "support/SameRunTiming.h"
#include "support/SyntheticPhoto.h"

using namespace mosaro;

namespace {

constexpr int photoCount = 400;
constexpr int floorWorkers = 8;
constexpr double goalRatio = 3;

// Photograph-like 1732 x 1155 JPEGs. Eight different pictures, each written fifty times with
// bytes after its end marker, so every file differs and no cache serves one for another.
struct PhotoFolder
{
    QTemporaryDir dir;
    QList<QUrl> urls;
    QStringList paths;

    PhotoFolder()
    {
        std::vector<QByteArray> pictures;
        for (quint32 seed = 0; seed < 8; ++seed)
            pictures.push_back(bench::syntheticPhotoJpeg(seed + 1, QSize(1732, 1155)));
        for (int i = 0; i < photoCount; ++i) {
            const QString path = dir.filePath(QStringLiteral("photo-%1.jpg").arg(i));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(pictures[size_t(i) % pictures.size()]);
            file.write(QByteArray::number(i));
            urls.append(QUrl::fromLocalFile(path));
            paths.append(path);
        }
    }
};

PhotoFolder& photos()
{
    static PhotoFolder folder;
    return folder;
}

struct JumpingErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's own decode at an eighth of the picture's size, as a viewer's quickest look would be.
[[gnu::noinline]] bool decodeEighth(const QByteArray& data, std::vector<JSAMPLE>& row)
{
    jpeg_decompress_struct picture{};
    JumpingErrors errors;
    picture.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit
        = [](j_common_ptr info) { std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1); };
    errors.manager.emit_message = [](j_common_ptr, int) {};
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&picture);
        return false;
    }
    jpeg_create_decompress(&picture);
    jpeg_mem_src(
        &picture, reinterpret_cast<const unsigned char*>(data.constData()), (unsigned long)data.size());
    jpeg_read_header(&picture, TRUE);
    picture.scale_num = 1;
    picture.scale_denom = 8;
    jpeg_start_decompress(&picture);
    row.resize(size_t(picture.output_width) * size_t(picture.output_components));
    JSAMPROW rows[] = {row.data()};
    while (picture.output_scanline < picture.output_height)
        jpeg_read_scanlines(&picture, rows, 1);
    jpeg_finish_decompress(&picture);
    jpeg_destroy_decompress(&picture);
    return true;
}

// Every file read and decoded at an eighth on floorWorkers threads.
double floorMs(const QStringList& paths)
{
    QElapsedTimer timer;
    timer.start();
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < floorWorkers; ++t)
        threads.emplace_back([&] {
            std::vector<JSAMPLE> row;
            for (int i = next++; i < paths.size(); i = next++) {
                QFile file(paths[i]);
                file.open(QIODevice::ReadOnly);
                benchmark::DoNotOptimize(decodeEighth(file.readAll(), row));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    return double(timer.nsecsElapsed()) / 1e6;
}

std::unique_ptr<BoardController> window()
{
    auto controller = std::make_unique<BoardController>();
    controller->window()->setContentSize({1600, 1000});
    controller->layoutContent();
    return controller;
}

// Draws the board until every picture it shows has the tier it asked for, and returns the bytes
// of the distinct pictures the items hold for drawing.
qint64 drawnPictureBytes(BoardController& controller)
{
    QImage target(controller.board()->size(), QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 4; ++pass) {
        controller.board()->render(&target);
        DecodingQueue::shared().waitUntilIdle();
        QCoreApplication::processEvents();
    }
    std::set<const Image*> seen;
    qint64 bytes = 0;
    for (const BoardItemPtr& item : controller.scene()->items)
        if (const ImageRef& source = item->displaySource(); source && seen.insert(source.get()).second)
            bytes += source->cost();
    return bytes;
}

void importFourHundredPhotos(benchmark::State& state)
{
    PhotoFolder& folder = photos();
    double importMs = 0;
    double floor = 0;
    double importedMb = 0;
    double openedMb = 0;
    for (auto _ : state) {
        BoardItem::previews().removeAllObjects();
        floor = floorMs(folder.paths);
        auto controller = window();
        QElapsedTimer timer;
        timer.start();
        controller->load(folder.urls, true);
        controller->finishImports();
        importMs = double(timer.nsecsElapsed()) / 1e6;
        if (controller->scene()->items.size() != size_t(photoCount))
            state.SkipWithError("not every photo came in");

        state.PauseTiming();
        importedMb = double(drawnPictureBytes(*controller)) / 1e6;
        const QString board = folder.dir.filePath(QStringLiteral("imported.mosaro"));
        const bool saved = !controller->document().toSave(0).writeFile(board).has_value();
        auto opened = window();
        if (!saved || !opened->open(QUrl::fromLocalFile(board)))
            state.SkipWithError("the board was not saved and opened");
        openedMb = double(drawnPictureBytes(*opened)) / 1e6;
        state.ResumeTiming();
    }
    bench::reportBeside(state, importMs, floor, goalRatio * floor);
    state.counters["floor_workers"] = floorWorkers;
    state.counters["held_after_import_mb"] = importedMb;
    state.counters["held_after_open_mb"] = openedMb;
    state.SetLabel("400 JPEGs of 1732 x 1155 into a window; reference: libjpeg at 1/8 on 8 threads");
}
BENCHMARK(importFourHundredPhotos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

constexpr int unusableNameCount = 4000;

// PNG files named in Latin-1 ("bild-0-\xe9.png"), which is not valid UTF-8.
struct UnusableNameFolder
{
    QTemporaryDir dir;
    QByteArray native;

    UnusableNameFolder()
    {
        native = QFile::encodeName(dir.path());
        const QByteArray png = [] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImage(4, 4, QImage::Format_RGB32).save(&buffer, "png");
            return bytes;
        }();
        for (int i = 0; i < unusableNameCount; ++i) {
            const QByteArray path = native + "/bild-" + QByteArray::number(i) + "-\xe9.png";
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                benchmark::DoNotOptimize(::write(fd, png.constData(), size_t(png.size())));
                ::close(fd);
            }
        }
    }
    ~UnusableNameFolder()
    {
        // Qt cannot name these files to remove them.
        if (DIR* listing = ::opendir(native.constData())) {
            while (const dirent* entry = ::readdir(listing))
                ::unlinkat(::dirfd(listing), entry->d_name, 0);
            ::closedir(listing);
        }
    }

    // The paths as they read here, from one listing of the folder.
    QStringList paths() const
    {
        QStringList read;
        if (DIR* listing = ::opendir(native.constData())) {
            while (const dirent* entry = ::readdir(listing))
                if (entry->d_name[0] != '.')
                    read.append(dir.filePath(QFile::decodeName(entry->d_name)));
            ::closedir(listing);
        }
        return read;
    }
};

void importFolderOfUnusableNames(benchmark::State& state)
{
    UnusableNameFolder folder;
    double importMs = 0;
    double listingMs = 0;
    double lookEachMs = 0;
    double noticeChars = 0;
    for (auto _ : state) {
        auto controller = window();
        QElapsedTimer timer;
        timer.start();
        controller->load({QUrl::fromLocalFile(folder.dir.path())}, true);
        controller->finishImports();
        importMs = double(timer.nsecsElapsed()) / 1e6;
        noticeChars = double(controller->noticeLabelForTesting()->text().size());
        if (!controller->scene()->items.empty())
            state.SkipWithError("a picture with such a name came in");

        state.PauseTiming();
        QStringList paths;
        listingMs = bench::medianMs(3, [&] { paths = folder.paths(); });
        // What each of these pictures cost on its own: a look at its folder for its name.
        lookEachMs = bench::medianMs(1, [&] {
            for (const QString& path : paths)
                benchmark::DoNotOptimize(UsableFileName::check(path));
        });
        state.ResumeTiming();
    }
    bench::reportBeside(state, importMs, listingMs, 10 * listingMs + 100);
    state.counters["files"] = unusableNameCount;
    state.counters["look_at_folder_per_name_ms"] = lookEachMs;
    state.counters["notice_chars"] = noticeChars;
    state.SetLabel(
        "a folder of 4000 PNGs named in Latin-1, failures reported; reference: listing the folder once");
}
BENCHMARK(importFolderOfUnusableNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::printMachine("import");
    benchmark::AddCustomContext("cores", std::to_string(std::thread::hardware_concurrency()));
    photos();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
