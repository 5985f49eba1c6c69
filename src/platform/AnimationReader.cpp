/*
 * Picks a reader for animated picture data by its leading bytes and composes whole canvases from
 * the pieces that reader decodes. Since a frame builds on what earlier ones left, composing starts
 * from the nearest kept canvas: a checkpoint stored at regular intervals, or the cursor, which is
 * ready for the frame after the last one composed. setUp supplies the size, frames and spacing
 * this relies on. A mutex guards each reader's kept canvases, while an atomic total counts the
 * bytes reserved by all readers together.
 */
#include "platform/AnimationReader.h"

#include "platform/ApngReader.h"
#include "platform/GifReader.h"
#include "platform/ImageSource.h"
#include "platform/WebpReader.h"

#include <QPainter>
#include <algorithm>
#include <atomic>

namespace mosaro {

AnimationReader::~AnimationReader() = default;

std::unique_ptr<AnimationReader> AnimationReader::make(const QByteArray& data, bool* canvasRefused)
{
    std::unique_ptr<AnimationReader> reader;
    if (data.startsWith("GIF8"))
        reader = GifReader::make(data, canvasRefused);
    else if (data.startsWith("\x89PNG\r\n\x1a\n"))
        reader = ApngReader::make(data, canvasRefused);
    else if (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        reader = WebpReader::make(data, canvasRefused);
    // Callers get either null or a reader with at least one frame.
    if (reader && reader->frameCount() < 1)
        reader.reset();
    return reader;
}

// A single frame needs only an accepted size; several must also fit the animation limit. The flag
// is written only on refusal, so the caller sets it to false beforehand.
bool AnimationReader::setUp(QSize canvas, std::vector<FrameInfo> frames, bool* canvasRefused)
{
    if (!ImageSource::acceptsPixelSize(canvas)
        || (frames.size() > 1 && qint64(canvas.width()) * canvas.height() > maxAnimatedCanvasPixels)) {
        if (canvasRefused)
            *canvasRefused = true;
        return false;
    }
    m_canvas = canvas;
    m_frames = std::move(frames);
    // Spaces the checkpoints to fit the budget, rounding up. If the budget holds 10 canvases, 95
    // frames give an interval of (95 + 9) / 10 = 10 and 10 slots, for frames 0, 10 and so on to
    // 90. The lower bounds of 1 prevent division by zero.
    const qint64 canvasBytes = std::max<qint64>(1, qint64(canvas.width()) * canvas.height() * 4);
    const qint64 kept = std::max<qint64>(1, checkpointBudget / canvasBytes);
    const qint64 count = std::max<qint64>(1, qint64(m_frames.size()));
    m_interval = int(std::max<qint64>(1, (count + kept - 1) / kept));
    m_checkpoints.assign(size_t((count + m_interval - 1) / m_interval), QImage());
    return true;
}

namespace {

std::atomic<qint64> reserved{0};

} // namespace

qint64 AnimationReader::heldBytes() const
{
    const qint64 canvasBytes = qint64(m_canvas.width()) * m_canvas.height() * 4;
    // Counts every checkpoint slot, filled or not, plus the cursor's canvas and the last frame: 10
    // slots make 12 canvases.
    return canvasBytes * (qint64(m_checkpoints.size()) + 2);
}

bool AnimationReader::reserve(qint64 bytes)
{
    qint64 now = reserved.load();
    // A failed exchange loads the current total into `now`, so the budget is tested again before
    // the next try. Subtracting from the budget avoids overflow in the sum.
    do {
        if (bytes > sharedBudget - now)
            return false;
    } while (!reserved.compare_exchange_weak(now, now + bytes));
    return true;
}

// Must be given the amount that was reserved, or the shared total drifts.
void AnimationReader::release(qint64 bytes)
{
    reserved.fetch_sub(bytes);
}

qint64 AnimationReader::reservedBytes()
{
    return reserved.load();
}

qint64 AnimationReader::framesDecoded() const
{
    std::lock_guard lock(m_mutex);
    return m_framesDecoded;
}

QImage AnimationReader::frame(int index) const
{
    if (index < 0 || index >= frameCount())
        return {};
    // Held while composing too, so concurrent requests to one reader take turns. An empty result
    // is remembered like a picture.
    std::lock_guard lock(m_mutex);
    if (index == m_lastIndex)
        return m_lastFrame;
    QImage result = compose(index);
    m_lastIndex = index;
    m_lastFrame = result;
    return result;
}

// Expects a valid index and the mutex held, since it changes the kept canvases.
QImage AnimationReader::compose(int index) const
{
    if (m_canvas.isEmpty() || !ImageSource::acceptsPixelSize(m_canvas))
        return {};

    // Start from the closest known canvas at or before the frame.
    int start = 0;
    QImage base;
    for (int c = index / m_interval; c >= 0; --c) {
        if (!m_checkpoints[size_t(c)].isNull()) {
            start = c * m_interval;
            base = m_checkpoints[size_t(c)];
            break;
        }
    }
    // The cursor wins only when it is later than the checkpoint. With interval 10 and index 37, a
    // checkpoint at 30 means decoding 8 frames, a cursor at 35 only 3.
    if (m_cursor >= 0 && m_cursor <= index && m_cursor > start && !m_cursorCanvas.isNull()) {
        start = m_cursor;
        base = m_cursorCanvas;
    }
    if (base.isNull()) {
        start = 0;
        base = QImage(m_canvas, QImage::Format_ARGB32_Premultiplied);
        if (base.isNull())
            return {};
        base.fill(Qt::transparent);
    }

    QImage result;
    // A canvas kept from before holds what the frames before it drew.
    bool drawnAny = start > 0;
    for (int i = start; i <= index; ++i) {
        // Stored before frame i is drawn, as a checkpoint holds the canvas that frame starts from.
        // The pixels are shared until the painter below writes, which then makes a copy.
        if (i % m_interval == 0 && m_checkpoints[size_t(i / m_interval)].isNull())
            m_checkpoints[size_t(i / m_interval)] = base;
        const FrameInfo& info = m_frames[size_t(i)];
        QImage pixels = decodeFrame(i);
        ++m_framesDecoded;
        // Only a frame restored to the previous canvas needs that canvas afterwards; otherwise
        // the frame is drawn onto it in place, without a copy.
        const bool keepBase = info.disposal == Disposal::previous;
        QImage drawn = keepBase ? base : std::move(base);
        // A frame that does not decode leaves the canvas as it was: playing on, the frames
        // before it stay up for its time and later frames still show. Only a canvas no frame
        // has drawn on is no picture.
        if (!pixels.isNull()) {
            // The painter's scope ends before the canvas is moved on, so it never outlives the
            // image it paints.
            QPainter painter(&drawn);
            painter.setCompositionMode(info.blend == Blend::source ? QPainter::CompositionMode_Source
                                                                   : QPainter::CompositionMode_SourceOver);
            painter.drawImage(info.rect.topLeft(), pixels);
            drawnAny = true;
        }
        if (i == index) {
            if (!drawnAny)
                return {};
            // Taken before disposal, which prepares the canvas for the next frame and must not
            // alter this one.
            result = drawn;
        }
        // The canvas the next frame is drawn on.
        switch (info.disposal) {
        case Disposal::none:
            base = std::move(drawn);
            break;
        case Disposal::background: {
            base = std::move(drawn);
            QPainter painter(&base);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillRect(info.rect, Qt::transparent);
            break;
        }
        // The canvas from before this frame is still in `base`, so nothing needs restoring.
        case Disposal::previous:
            break;
        }
    }
    // Playing forward, the next request starts at the cursor and decodes one frame. The last frame
    // has no successor, so the old cursor stays.
    if (index + 1 < frameCount()) {
        m_cursor = index + 1;
        m_cursorCanvas = base;
        if (m_cursor % m_interval == 0 && m_checkpoints[size_t(m_cursor / m_interval)].isNull())
            m_checkpoints[size_t(m_cursor / m_interval)] = base;
    }
    return result;
}

} // namespace mosaro
