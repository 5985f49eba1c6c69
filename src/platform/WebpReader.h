#pragma once

#include "platform/AnimationReader.h"

namespace mosaro {

// Animated WebP frames through libwebpdemux: the demuxer lists the frames with their offsets,
// durations, disposal and blending; each frame's bitstream is decoded by libwebp when asked for.
// A WebP without the animation flag gives no reader, so stills go to Qt.
class WebpReader : public AnimationReader
{
public:
    // Nothing for a canvas over the caps (see AnimationReader::make).
    static std::unique_ptr<WebpReader> make(const QByteArray& data, bool* canvasRefused = nullptr);

protected:
    QImage decodeFrame(int index) const override;

private:
    WebpReader() = default;

    struct Fragment
    {
        qint64 offset;
        qint64 length;
    };
    std::vector<Fragment> m_fragments;
};

} // namespace mosaro
