#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <optional>
#include <vector>

namespace mosaro {

// Writes GIF files through giflib, for test fixtures and the self check's animated samples.
// Colours are kept exactly when a frame uses at most 255 of them, otherwise mapped onto a fixed
// 252-colour cube; pixels under half opacity become transparent.
namespace GifWriter {

struct Frame
{
    QImage image;
    double delay = 0.1; // seconds, stored in hundredths
    QPoint offset{0, 0}; // of the frame on the canvas
    int disposal = 0; // 0 unspecified, 1 keep, 2 restore background, 3 restore previous
};

// The GIF bytes of the frames on a canvas of the given size (the first frame's size when empty),
// looping forever when there is more than one frame; nothing when giflib fails.
std::optional<QByteArray> write(const std::vector<Frame>& frames, QSize canvas = {});

// Frames of one size with the same delay each, filled with the given colours in turn.
std::optional<QByteArray> solidFrames(QSize size, const std::vector<QColor>& colors, double delay = 0.1);

} // namespace GifWriter
} // namespace mosaro
