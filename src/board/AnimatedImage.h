#pragma once

#include "board/BoardItem.h"
#include "platform/CostCache.h"
#include "platform/Image.h"
#include "platform/ImageSource.h"

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace mosaro {

// A multi-frame image file (GIF, animated PNG, animated WebP, or any file holding several
// images): its frame count, pixel size and frame delays, and its frames decoded on demand,
// full size or reduced, through the process-wide frame cache. Making one reads only the frame
// headers. Shared between the copies of an item; which frame an item shows is the item's own.
// Used on the main thread.
class AnimatedImage
{
    struct Private
    {
    };

public:
    AnimatedImage(Private, std::unique_ptr<ImageSource> source);
    ~AnimatedImage();
    AnimatedImage(const AnimatedImage&) = delete;
    AnimatedImage& operator=(const AnimatedImage&) = delete;

    // The animation of the bytes; nothing when they are not an image of two or more frames, or
    // when what it would keep while playing no longer fits the budget shared by all animations
    // (the item then shows its first frame as a still picture).
    static AnimationRef make(const QByteArray& data);
    // The bytes' first image (as ImageCodec::decode gives it) and their animation (as make gives
    // it), reading the file's headers once: opening a board does both for every picture.
    struct Picture
    {
        ImageRef image;
        AnimationRef animation;
    };
    static Picture read(const QByteArray& data);
    // True when the bytes hold more than one image.
    static bool isAnimated(const QByteArray& data);

    static constexpr double minimumDelay = 0.01;
    static constexpr double maximumDelay = 10;
    static constexpr double defaultDelay = 0.1;
    // The per-animation thumbnail cache holds at most this many, oldest dropped first.
    static constexpr int thumbnailLimit = 240;

    qint64 frameCount() const { return m_frameCount; }
    QSize pixelSize() const { return m_pixelSize; }
    const std::vector<double>& delays() const { return m_delays; }
    const QString& displayID() const { return m_displayID; }
    const ImageSource& source() const { return *m_source; }
    const QByteArray& data() const { return m_source->data(); }

    // Any index onto 0 ... frameCount - 1, so -1 is the last frame.
    qint64 wrapped(qint64 index) const;
    // The delay of a frame in seconds; defaultDelay for an index outside the frames (no wrapping).
    double delay(qint64 index) const;

    // The full-size frame at a wrapped index; nothing when it does not decode.
    ImageRef frame(qint64 index) const { return displayFrame(index, std::nullopt); }
    // The frame at a wrapped index, full size or reduced to a pixel limit, through the shared
    // frame cache; nothing when it does not decode.
    ImageRef displayFrame(qint64 index, std::optional<int> maxPixel) const;
    // A small frame for the frame strip (upright by the file's orientation), at least 8 pixels,
    // cached per animation; the full frame when the reduction fails.
    ImageRef thumbnail(qint64 index, double maxPixelSize);
    // How many thumbnails the animation keeps now.
    qsizetype cachedThumbnailCount() const { return m_thumbnails.size(); }

    // The frame cache shared by every animation: 32 MiB and 240 frames.
    using FrameCache = CostCache<QString, ImageRef>;
    static FrameCache& displayFrames();
    static constexpr qint64 frameCacheCostLimit = 0x2000000;
    static constexpr qint64 frameCacheCountLimit = 240;

private:
    static AnimationRef make(std::unique_ptr<ImageSource> source);

    std::unique_ptr<ImageSource> m_source;
    qint64 m_reservedBytes = 0;
    qint64 m_frameCount = 0;
    QSize m_pixelSize;
    std::vector<double> m_delays;
    QString m_displayID;
    QHash<QString, ImageRef> m_thumbnails;
    std::deque<QString> m_thumbnailOrder;
};

} // namespace mosaro
