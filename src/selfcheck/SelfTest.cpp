/*
 * Runs the check groups one after another on one shared log and context, and makes the animated
 * GIF that the animation group decodes. The order matters: the reference scene group fills the
 * context that later groups read, and its failure ends the run before they start.
 */
#include "selfcheck/SelfTest.h"

#include "selfcheck/CheckApplication.h"
#include "selfcheck/SelfTestContext.h"
#include "selfcheck/SelfTestFixtures.h"
#include "selfcheck/SelfTestGroups.h"

#include "platform/CheckMode.h"
#include "platform/GifWriter.h"

#include <QColor>
#include <QPainter>
#include <vector>

namespace mosaro::SelfTest {

int run()
{
    const auto application = CheckApplication::create();
    CheckMode::setActive(true);

    SelfTestLog log;
    SelfTestContext context(log);
    if (const auto arrow = SelfTestFixtures::makeArrowImage(400, 300))
        context.arrow = Image::fromPixels(*arrow);
    if (const auto checker = SelfTestFixtures::makeCheckerImage())
        context.checker = Image::fromPixels(*checker);

    SelfTestGroups::checkDisplayTiers(context);
    if (!SelfTestGroups::checkReferenceScene(context))
        return 1;
    SelfTestGroups::checkKeys(context);
    SelfTestGroups::checkExport(context);
    SelfTestGroups::checkDocuments(context);
    SelfTestGroups::checkAnimation(context);

    SelfTestGroups::cameraPinningAndNotePresets(context);
    return log.finish();
}

std::optional<QByteArray> makeAnimatedGIF(int frameCount, int width, int height, double delay)
{
    // This also keeps the divisions by frameCount below from dividing by zero.
    if (frameCount <= 0 || width <= 0 || height <= 0)
        return std::nullopt;
    std::vector<GifWriter::Frame> frames;
    frames.reserve(size_t(frameCount));
    // Slots may be fractional. A width of 160 with 5 frames gives 32 pixels, so frame 3 has its
    // bar from x = 96 to 128.
    const double slot = double(width) / frameCount;
    for (int i = 0; i < frameCount; ++i) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return std::nullopt;
        // The hue stays below 1, where it would come round to the first frame's red again: 5
        // frames get 0, 0.2, 0.4, 0.6 and 0.8.
        image.fill(QColor::fromHsvF(float(double(i) / frameCount), 0.75f, 0.85f, 1));
        QPainter painter(&image);
        painter.fillRect(
            QRectF(i * slot, 0.75 * height, slot, 0.25 * height), QColor::fromRgbF(0, 0, 0, 0.8f));
        // Painting ends before the image is copied into the list, so the frame holds the finished
        // drawing.
        painter.end();
        frames.push_back(GifWriter::Frame{image, delay});
    }
    return GifWriter::write(frames);
}

} // namespace mosaro::SelfTest
