#pragma once

#include "platform/AnimationReader.h"

#include <utility>

namespace mosaro {

// Animated PNG frames: a small demuxer over the acTL/fcTL/fdAT chunks that hands each frame to
// Qt's PNG decoder as a standalone PNG (the file's header with the frame's size, the chunks that
// precede the image data, the frame's data, an end chunk). A frame control that is malformed or
// reaches outside the canvas ends the list of frames there. A PNG without a valid animation
// control gives no reader, so still images go to Qt directly.
class ApngReader : public AnimationReader
{
public:
    // Nothing for a canvas over the caps (see AnimationReader::make).
    static std::unique_ptr<ApngReader> make(const QByteArray& data, bool* canvasRefused = nullptr);

    // The standalone PNG of one frame; tests and the fuzzer read it.
    QByteArray framePng(int index) const;

protected:
    QImage decodeFrame(int index) const override;

private:
    ApngReader() = default;

    struct Segment
    {
        qint64 offset; // of the chunk's data
        qint64 length;
        bool sequenced; // fdAT: the data starts with a 4-byte sequence number
    };
    QByteArray m_header; // IHDR data
    QByteArray m_prefix; // whole chunks between IHDR and the first image data (PLTE, tRNS, ...)
    std::vector<std::vector<Segment>> m_segments;
};

} // namespace mosaro
