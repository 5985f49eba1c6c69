#pragma once

#include "platform/AnimationReader.h"

namespace mosaro {

// GIF frames through giflib. Making the reader walks the records once without decompressing any
// pixels, noting where each image starts, its rectangle, disposal, transparent index and delay;
// a frame is decompressed when it is asked for. A broken record ends the list of frames there.
class GifReader : public AnimationReader
{
public:
    // Nothing for a canvas over the caps (see AnimationReader::make).
    static std::unique_ptr<GifReader> make(const QByteArray& data, bool* canvasRefused = nullptr);

protected:
    QImage decodeFrame(int index) const override;

private:
    GifReader() = default;

    struct Record
    {
        qint64 offset = 0; // just past the image separator
        int transparent = -1;
    };
    std::vector<Record> m_records;
};

} // namespace mosaro
