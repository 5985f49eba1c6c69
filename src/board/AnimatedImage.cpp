/*
 * Opens a picture's bytes as one image source, keeps that source for the life of the animation and
 * decodes single frames from it on request. Both public ways in end in the private make, which
 * turns stills away, reserves the reader's held bytes and fills in count, delays and size. Frame
 * requests wrap their index and try a cache before decoding: displayFrame uses one shared by the
 * process, thumbnail one owned by the object, with displayFrame as its fallback.
 */
#include "board/AnimatedImage.h"

#include "board/ImageCodec.h"
#include "platform/AnimationReader.h"

#include <QUuid>
#include <cmath>

namespace mosaro {

AnimatedImage::AnimatedImage(Private, std::unique_ptr<ImageSource> source)
    : m_source(std::move(source))
    , m_displayID(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

AnimatedImage::~AnimatedImage()
{
    // Still 0 when make gave up before or at the reservation, so a half-made animation gives back
    // nothing it did not take.
    AnimationReader::release(m_reservedBytes);
}

AnimationRef AnimatedImage::make(const QByteArray& data)
{
    return make(std::make_unique<ImageSource>(data));
}

AnimatedImage::Picture AnimatedImage::read(const QByteArray& data)
{
    auto source = std::make_unique<ImageSource>(data);
    // The still is decoded first because make takes the source over; if it fails, no animation is
    // tried.
    Picture picture{ImageCodec::decode(*source), nullptr};
    if (picture.image)
        picture.animation = make(std::move(source));
    return picture;
}

AnimationRef AnimatedImage::make(std::unique_ptr<ImageSource> opened)
{
    // Most pictures are stills: told apart before anything else is made.
    if (opened->frameCount() <= 1)
        return nullptr;
    auto animation = std::make_shared<AnimatedImage>(Private{}, std::move(opened));
    const ImageSource& source = *animation->m_source;
    if (const AnimationReader* reader = source.animation()) {
        if (!AnimationReader::reserve(reader->heldBytes()))
            return nullptr;
        animation->m_reservedBytes = reader->heldBytes();
    }
    animation->m_frameCount = source.frameCount();
    animation->m_delays.reserve(size_t(animation->m_frameCount));
    for (int i = 0; i < source.frameCount(); ++i) {
        const std::optional<double> v = source.frameDelay(i);
        // A missing, non-finite or tiny delay (0.001 s or less) becomes 0.1 s; others are clamped,
        // so 0.005 gives 0.01 and 60 gives 10.
        if (v && std::isfinite(*v) && *v > 0.001)
            animation->m_delays.push_back(std::min(maximumDelay, std::max(minimumDelay, *v)));
        else
            animation->m_delays.push_back(defaultDelay);
    }
    QSize size = source.pixelSize(0);
    // Without a usable size in the headers, frame 0 is decoded for it; 1 x 1 is the last resort,
    // so the size is never empty.
    if (size.width() < 1 || size.height() < 1) {
        const QImage first = source.image(0);
        size = first.isNull() ? QSize(1, 1) : first.size();
    }
    animation->m_pixelSize = size;
    return animation;
}

bool AnimatedImage::isAnimated(const QByteArray& data)
{
    return ImageSource(data).frameCount() > 1;
}

qint64 AnimatedImage::wrapped(qint64 index) const
{
    const qint64 n = m_frameCount;
    if (n <= 0)
        return 0;
    // The remainder keeps the sign of the index, hence the second step: with 5 frames, -1 gives
    // -1, then 4.
    return ((index % n) + n) % n;
}

double AnimatedImage::delay(qint64 index) const
{
    if (index >= 0 && index < qint64(m_delays.size()))
        return m_delays[size_t(index)];
    return defaultDelay;
}

AnimatedImage::FrameCache& AnimatedImage::displayFrames()
{
    static FrameCache* cache = new FrameCache(frameCacheCostLimit, frameCacheCountLimit);
    return *cache;
}

ImageRef AnimatedImage::displayFrame(qint64 index, std::optional<int> maxPixel) const
{
    const qint64 k = wrapped(index);
    // The ID keeps animations apart in the shared cache, and 0 marks full size.
    const QString key = m_displayID + '/' + QString::number(k) + '/' + QString::number(maxPixel.value_or(0));
    if (std::optional<ImageRef> cached = displayFrames().object(key))
        return *cached;
    ImageRef picture = maxPixel ? ImageCodec::thumbnail(*m_source, int(k), *maxPixel)
                                : Image::fromPixels(m_source->image(int(k)));
    if (!picture)
        return nullptr;
    // A frame over the whole budget is handed out but not stored (setObject refuses it).
    displayFrames().setObject(key, picture, picture->cost());
    return picture;
}

ImageRef AnimatedImage::thumbnail(qint64 index, double maxPixelSize)
{
    const qint64 k = wrapped(index);
    const double size = std::max(8.0, maxPixelSize);
    // Built from the rounded size, so requests for 40 and 40.4 share an entry.
    const QString key = QString::number(k) + '@' + QString::number(std::lround(size));
    if (auto it = m_thumbnails.constFind(key); it != m_thumbnails.constEnd())
        return *it;
    // Qt reduces to whole pixels, so the rounded size is the one made.
    ImageRef picture = Image::fromPixels(m_source->thumbnail(int(k), int(std::lround(size)), true));
    if (!picture)
        return displayFrame(index, std::nullopt);
    m_thumbnails.insert(key, picture);
    m_thumbnailOrder.push_back(key);
    // Keys are queued only on a miss, so each stands here once and a hit does not postpone its
    // removal.
    while (int(m_thumbnailOrder.size()) > thumbnailLimit) {
        m_thumbnails.remove(m_thumbnailOrder.front());
        m_thumbnailOrder.pop_front();
    }
    return picture;
}

} // namespace mosaro
