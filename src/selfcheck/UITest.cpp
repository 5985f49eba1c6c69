/*
 * Drives a real board window from start to finish and judges what it shows. Generated images are
 * loaded into the board, the interaction and note sequences run on it, and two intermediate
 * pictures are taken for a person to look at. One last grab of the window is then both saved and
 * measured. The exit status combines the size and colour figures of that grab with the failure
 * lists the two sequences returned. The steps share one controller and its scene, so each starts
 * from what the previous one left.
 */
#include "selfcheck/UITest.h"

#include "board/BoardItem.h"
#include "board/ImageCodec.h"
#include "board/Scene.h"
#include "canvas/BoardView.h"
#include "canvas/ItemControl.h"
#include "interaction_checks/InteractionTests.h"
#include "platform/CheckMode.h"
#include "platform/Image.h"
#include "selfcheck/CheckApplication.h"
#include "selfcheck/RunLoop.h"
#include "selfcheck/SafeFileWrite.h"
#include "selfcheck/SelfTestLog.h"
#include "selfcheck/UITestFiles.h"
#include "selfcheck/UITestInput.h"
#include "selfcheck/UITestLookups.h"
#include "selfcheck/UITestNotes.h"
#include "shell/BoardController.h"
#include "shell/MosaroWindow.h"
#include "stores/GestureStore.h"
#include "stores/ShortcutStore.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <array>
#include <numbers>
#include <set>

namespace mosaro::UITest {

namespace {

constexpr QRectF windowFrame{100, 100, 1100, 720};
constexpr double cameraZoom = 0.8;
constexpr int firstWaitMs = 400;
constexpr int secondWaitMs = 200;
// Every fourth pixel in both directions is read, which is one in sixteen.
constexpr int sampleStep = 4;
// The minimums are inclusive: a width of 801 passes and 800 fails.
constexpr int minimumWidth = 801;
constexpr int minimumHeight = 501;
constexpr int minimumDistinctColors = 21;
// Counted in samples, not pixels: 501 samples stand for about 8000 pixels.
constexpr int minimumNonBackground = 501;
constexpr double backgroundLimit = 0.2;

const QString tooltipCapture = QStringLiteral("/tmp/mosaro_tooltip.png");
const QString hoverCapture = QStringLiteral("/tmp/mosaro_hover.png");
const QString finalCapture = QStringLiteral("/tmp/mosaro_uitest.png");

// Null images, failed encodings and empty data all come back as nothing, so the caller has a
// single case to test.
std::optional<QByteArray> encodePng(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    const auto png = ImageCodec::pngData(Image::fromPixels(image));
    if (!png || png->isEmpty())
        return std::nullopt;
    return png;
}

// Changes the scene data only. The caller still has to announce the new selection or ask for a
// redraw, as both callers here do in their own way.
void selectOnlyAndCentre(Scene& scene, const BoardItemPtr& item)
{
    scene.selection = ItemIDSet{item->id()};
    scene.camera.center = item->center();
    scene.camera.zoom = 1;
}

struct Statistics
{
    int distinctColors = 0;
    int nonBackground = 0;
};

Statistics measure(const QImage& capture)
{
    const QImage image = capture.convertToFormat(QImage::Format_ARGB32);
    std::set<QString> keys;
    Statistics statistics;
    for (int y = 0; y < image.height(); y += sampleStep) {
        for (int x = 0; x < image.width(); x += sampleStep) {
            const QColor colour = image.pixelColor(x, y).toRgb();
            const double red = colour.redF();
            const double green = colour.greenF();
            const double blue = colour.blueF();
            // Rounding to two decimals merges near-equal shades: channel values 127 and 128 of 255
            // both become 0.50, so tiny differences do not inflate the count.
            keys.insert(QString::asprintf("%.2f-%.2f-%.2f", red, green, blue));
            // One bright channel is enough: 0.1, 0.1, 0.3 counts as content, while a sample with
            // all three at 0.2 or below is taken for background.
            if (red > backgroundLimit || green > backgroundLimit || blue > backgroundLimit)
                ++statistics.nonBackground;
        }
    }
    statistics.distinctColors = int(keys.size());
    return statistics;
}

void placeSampleScene(BoardController& controller)
{
    QList<QUrl> urls;
    for (int i = 0; i < 3; ++i) {
        const QString path = UITestFiles::samplePath(QStringLiteral("sample%1.png").arg(i));
        const auto png = sampleImage(i);
        // An image that cannot be made or written is left out, and the board loads the remaining
        // ones.
        if (png && !path.isEmpty() && SafeFileWrite::replaceFile(path, *png))
            urls.append(QUrl::fromLocalFile(path));
    }
    controller.load(urls, true);

    Scene& scene = *controller.scene();
    scene.selection.clear();
    // At most two cards are selected, so with all three loaded one stays unselected; the size test
    // covers a shorter list.
    for (size_t i = 0; i < scene.items.size() && i < 2; ++i)
        scene.selection.insert(scene.items[i]->id());
    scene.camera.center = QPointF(0, 0);
    scene.camera.zoom = cameraZoom;
    scene.grid.visible = true;
    // The scene was edited directly, so the controller has to be told about the selection before
    // the window is drawn.
    controller.selectionDidChange();
    controller.board()->setNeedsDisplay();
    controller.window()->display();
    RunLoop::runFor(firstWaitMs);
}

// Rests the pointer on the zoom control of a selected, rotated image and pictures its tooltip.
void captureTooltip(BoardController& controller, UITestInput& input, SelfTestLog& log)
{
    Scene& scene = *controller.scene();
    const BoardItemPtr item = UITestLookups::firstImage(scene.items);
    if (!item)
        return;
    selectOnlyAndCentre(scene, item);
    item->setCardRotation(std::numbers::pi / 6);
    BoardView* board = controller.board();
    // The pointer goes onto the card first and to its control second. The control's rectangle is
    // asked for after the rotation, so that it matches the tilted card.
    input.mouse(UITestInput::Mouse::moved, board->viewPoint(item->center()), 0);
    board->setNeedsDisplay();
    const auto zoomRect = board->controlRectForTesting(ItemControl::zoom, *item);
    // Without a zoom control the picture is skipped, and this is not counted as a failure.
    if (!zoomRect)
        return;
    input.mouse(UITestInput::Mouse::moved, zoomRect->center(), 0);
    board->setNeedsDisplay();
    controller.window()->display();
    UITestFiles::capture(controller, tooltipCapture, log);
}

} // namespace

std::optional<QByteArray> sampleImage(int index)
{
    static const std::array<QColor, 3> backgrounds{
        QColor::fromRgbF(0.2f, 0.45f, 0.75f),
        QColor::fromRgbF(0.85f, 0.4f, 0.25f),
        QColor::fromRgbF(0.3f, 0.65f, 0.45f),
    };
    // Has to come before the array access below; 0 to 2 are the valid indexes.
    if (index < 0 || index >= int(backgrounds.size()))
        return std::nullopt;
    constexpr int width = 420;
    constexpr int height = 300;
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.fill(backgrounds[size_t(index)]);
    QPainter painter(&bitmap);
    // The bars are placed from the bottom edge up.
    const auto fromBottom
        = [](double x, double y, double w, double h) { return QRectF(x, height - y - h, w, h); };
    // With a height of 300, this bar starts at 300 - 200 - 40 = 60 from the top and ends at 100;
    // the dark one covers 200 to 260.
    painter.fillRect(fromBottom(40, 200, 200, 40), QColor::fromRgbF(1, 1, 1, 0.85f));
    painter.fillRect(fromBottom(40, 40, 340, 60), QColor::fromRgbF(0, 0, 0, 0.25f));
    // The painter has to let go of the bitmap before its pixels are read.
    painter.end();
    const ImageRef image = Image::fromPixels(bitmap);
    if (!image)
        return std::nullopt;
    return ImageCodec::pngData(image);
}

int run()
{
    // Qt needs an application object before the first widget. Being declared first, it is also
    // destroyed last, after the controller and its window.
    const auto application = CheckApplication::create();
    // Settings live in a private store for the run, so the user's stored ones stay as they are.
    CheckMode::setActive(true);
    // Both resets must follow the switch to the private store, or they would overwrite the user's
    // own settings.
    ShortcutStore::resetDefaults();
    GestureStore::resetDefaults();

    SelfTestLog log;
    BoardController controller;
    controller.window()->setFrameOnScreen(windowFrame, true);
    placeSampleScene(controller);

    // Both sequences return the names of what failed; the lists are kept until the verdict, so a
    // failure here does not prevent the captures and the measurement.
    const QStringList interactionFailures = interactionTests(controller);
    const QStringList noteFailures = noteTests(controller);

    UITestInput input(controller);
    captureTooltip(controller, input, log);
    RunLoop::runFor(secondWaitMs);
    controller.window()->display();

    Scene& scene = *controller.scene();
    if (const BoardItemPtr item = UITestLookups::firstImage(scene.items)) {
        // The sequences may leave any selection and camera behind; this gives the last two
        // pictures one selected card in the middle at zoom 1.
        selectOnlyAndCentre(scene, item);
        controller.selectionDidChange();
    }
    controller.window()->display();
    UITestFiles::capture(controller, hoverCapture, log);

    // The same bitmap is saved and measured, so the figures describe exactly the picture that was
    // written.
    const QImage capture = UITestFiles::grabContent(controller);
    if (capture.isNull()) {
        log.print(QStringLiteral("FAIL: no bitmap rep"));
        return 1;
    }
    const auto png = encodePng(capture);
    if (!png) {
        log.print(QStringLiteral("FAIL: png encode"));
        return 1;
    }
    const Statistics statistics = measure(capture);
    // A failed write only loses the picture; the measurement stands on the bitmap.
    if (SafeFileWrite::replaceFile(finalCapture, *png))
        log.print(
            QStringLiteral("CAPTURED %1 %2x%3").arg(finalCapture).arg(capture.width()).arg(capture.height()));
    log.print(QStringLiteral("DISTINCT COLORS %1 NON_BACKGROUND_SAMPLES %2")
                  .arg(statistics.distinctColors)
                  .arg(statistics.nonBackground));
    log.print(QStringLiteral("ITEMS %1 SELECTED %2").arg(scene.items.size()).arg(scene.selection.size()));

    // Every condition has to hold. A window showing one flat colour, for example, yields a single
    // distinct colour and fails against the minimum of 21.
    const bool passed = capture.width() >= minimumWidth && capture.height() >= minimumHeight
        && statistics.distinctColors >= minimumDistinctColors
        && statistics.nonBackground >= minimumNonBackground && interactionFailures.isEmpty()
        && noteFailures.isEmpty();
    if (!interactionFailures.isEmpty())
        log.print(QStringLiteral("INTERACTION FAILURES: ") + interactionFailures.join(QStringLiteral(", ")));
    if (!noteFailures.isEmpty())
        log.print(QStringLiteral("NOTE FAILURES: ") + noteFailures.join(QStringLiteral(", ")));
    log.print(passed ? QStringLiteral("UITEST OK") : QStringLiteral("UITEST FAILED"));
    return passed ? 0 : 1;
}

} // namespace mosaro::UITest
