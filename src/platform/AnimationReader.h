#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace mosaro {

// Reads the frames of a multi-frame file (GIF, animated PNG, animated WebP) and composites them
// onto the canvas with each frame's disposal and blending. Any frame can be asked for in any
// order: the canvases before some frames are kept as checkpoints (within a memory budget) and the
// canvas after the last request is kept too, so going forward or jumping back never starts over
// from the first frame. Safe to use from several threads; requests are serialised.
class AnimationReader
{
public:
    enum class Disposal { none, background, previous };
    enum class Blend { source, over };

    struct FrameInfo
    {
        QRect rect;
        Disposal disposal = Disposal::none;
        Blend blend = Blend::over;
        std::optional<double> delay; // seconds, as stored in the file
    };

    virtual ~AnimationReader();

    // The reader for bytes of a format with animation support, when they hold at least one
    // frame; nothing for other formats or unreadable bytes, and nothing for a canvas over the
    // caps, which `canvasRefused` then tells (such a file is not to be read as a still either).
    static std::unique_ptr<AnimationReader> make(const QByteArray& data, bool* canvasRefused = nullptr);

    QSize canvasSize() const { return m_canvas; }
    int frameCount() const { return int(m_frames.size()); }
    const FrameInfo& frameInfo(int index) const { return m_frames[size_t(index)]; }

    // Frame `index` composited on the canvas (ARGB32 premultiplied); null when it does not decode.
    QImage frame(int index) const;

    // Total bytes that the kept canvases of one animation may take.
    static constexpr qint64 checkpointBudget = 48ll << 20;
    // The largest canvas (in pixels) of a file with two or more frames: 4096 x 4096, 64 MiB a
    // canvas. A larger one costs several such canvases for as long as it plays, whatever its
    // frames hold (a 132-byte GIF can declare 11500 x 11500), so no reader reads it at all. A
    // single frame is a still, held to the image source's pixel cap.
    static constexpr qint64 maxAnimatedCanvasPixels = qint64(1) << 24;
    // What the canvases of all playing animations of the program may hold together.
    static constexpr qint64 sharedBudget = 512ll << 20;

    // The most this reader keeps between requests: its checkpoints, the canvas where reading
    // continues and the last frame.
    qint64 heldBytes() const;
    // Takes bytes from the shared budget; false (and nothing taken) when they do not fit.
    static bool reserve(qint64 bytes);
    static void release(qint64 bytes);
    static qint64 reservedBytes();

    // How many frames decode with no checkpoint closer than them; a measure for benchmarks.
    qint64 framesDecoded() const;

protected:
    AnimationReader() = default;
    // Called once the frames are known: fixes the canvas and the checkpoint spacing. False, and
    // `canvasRefused` set when given, when the canvas is over the caps: the reader must not be
    // given out then.
    [[nodiscard]] bool setUp(QSize canvas, std::vector<FrameInfo> frames, bool* canvasRefused);
    // The pixels of frame `index` alone, sized as its rect, premultiplied or straight ARGB32.
    virtual QImage decodeFrame(int index) const = 0;

    QByteArray m_data;

private:
    QImage compose(int index) const;

    QSize m_canvas;
    std::vector<FrameInfo> m_frames;
    int m_interval = 1;

    mutable std::mutex m_mutex;
    // The canvas before frame i is drawn, kept for every i that is a multiple of m_interval.
    mutable std::vector<QImage> m_checkpoints;
    // The canvas before frame m_cursor is drawn: where sequential reading continues.
    mutable int m_cursor = -1;
    mutable QImage m_cursorCanvas;
    mutable int m_lastIndex = -1;
    mutable QImage m_lastFrame;
    mutable qint64 m_framesDecoded = 0;
};

} // namespace mosaro
