/*
 * Turns images into an in-memory GIF. The write function opens a giflib encoder whose output
 * callback appends to a byte array, puts the screen and loop records, then codes the frames one
 * after another, each with a colour table of its own. A first pass over a frame's pixels builds
 * that table and a second looks up the index of each pixel in it. One ok flag carries a failure
 * past the remaining steps to the close, which has to run either way.
 */
#include "platform/GifWriter.h"

#include <QColor>
#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace mosaro::GifWriter {

namespace {

// giflib hands back the pointer given to EGifOpen as UserData, here the output array; returning
// less than length would count as a write error.
int writeOutput(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

// Last of the 256 table entries, never given to an opaque colour: exact tables use 0 to 254, the
// cube 0 to 251.
constexpr int transparentIndex = 255;

struct Palette
{
    std::vector<GifColorType> colors;
    std::map<QRgb, int> exact;
    bool cube = false;

    // Only for pixels of the image the table was built from, since at() throws on an unknown
    // colour.
    int index(QRgb c) const
    {
        if (qAlpha(c) < 128)
            return transparentIndex;
        if (!cube)
            return exact.at(c | 0xff000000u);
        // Rounds to the nearest level: red 200 gives 1127 / 255 = 4, which the table shows as 204.
        const int r = (qRed(c) * 5 + 127) / 255;
        const int g = (qGreen(c) * 6 + 127) / 255;
        const int b = (qBlue(c) * 5 + 127) / 255;
        return (r * 7 + g) * 6 + b;
    }
};

Palette paletteFor(const QImage& image)
{
    Palette p;
    for (int y = 0; y < image.height() && !p.cube; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) < 128)
                continue;
            const QRgb c = row[x] | 0xff000000u;
            if (p.exact.count(c))
                continue;
            // A 256th colour would need the transparent index, so the whole frame falls back to
            // the cube and the scan ends.
            if (p.exact.size() == 255) {
                p.cube = true;
                break;
            }
            p.exact.emplace(c, int(p.exact.size()));
        }
    }
    // giflib takes only power-of-two table sizes; entries without a colour stay black.
    p.colors.assign(256, GifColorType{0, 0, 0});
    if (p.cube) {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 7; ++g)
                for (int b = 0; b < 6; ++b)
                    p.colors[size_t((r * 7 + g) * 6 + b)] = GifColorType{
                        GifByteType(r * 255 / 5), GifByteType(g * 255 / 6), GifByteType(b * 255 / 5)};
    } else {
        for (const auto& [c, i] : p.exact)
            p.colors[size_t(i)]
                = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    return p;
}

} // namespace

std::optional<QByteArray> write(const std::vector<Frame>& frames, QSize canvas)
{
    if (frames.empty() || frames.front().image.isNull())
        return std::nullopt;
    if (canvas.isEmpty())
        canvas = frames.front().image.size();
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeOutput, &error);
    if (!gif)
        return std::nullopt;
    bool ok = true;
    EGifSetGifVersion(gif, true);
    ok = ok && EGifPutScreenDesc(gif, canvas.width(), canvas.height(), 8, 0, nullptr) != GIF_ERROR;
    if (ok && frames.size() > 1) {
        // Loop forever.
        static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};
        ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR
            && EGifPutExtensionBlock(gif, sizeof app, app) != GIF_ERROR
            && EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_ERROR
            && EGifPutExtensionTrailer(gif) != GIF_ERROR;
    }
    for (const Frame& frame : frames) {
        if (!ok)
            break;
        const QImage image = frame.image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            ok = false;
            break;
        }
        const Palette palette = paletteFor(image);
        GraphicsControlBlock control{};
        control.DisposalMode = frame.disposal;
        control.UserInputFlag = false;
        // Negative delays become 0; 0.125 s is stored as 13.
        control.DelayTime = int(std::lround(std::max(0.0, frame.delay) * 100));
        control.TransparentColor = transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ColorMapObject* map = GifMakeMapObject(256, palette.colors.data());
        ok = map && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) != GIF_ERROR
            && EGifPutImageDesc(
                   gif, frame.offset.x(), frame.offset.y(), image.width(), image.height(), false, map)
                != GIF_ERROR;
        // EGifPutImageDesc keeps its own copy of the table, so this one can go.
        GifFreeMapObject(map);
        std::vector<GifPixelType> line(size_t(image.width()));
        for (int y = 0; ok && y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[size_t(x)] = GifPixelType(palette.index(row[x]));
            ok = EGifPutLine(gif, line.data(), image.width()) != GIF_ERROR;
        }
    }
    // Closing writes the trailer and frees the encoder, so the output is complete only after it.
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        ok = false;
    if (!ok)
        return std::nullopt;
    return out;
}

// An empty list or an empty size gives nothing, since write refuses a missing or null first image.
std::optional<QByteArray> solidFrames(QSize size, const std::vector<QColor>& colors, double delay)
{
    std::vector<Frame> frames;
    for (const QColor& c : colors) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(c);
        frames.push_back(Frame{image, delay, {0, 0}, 1});
    }
    return write(frames, size);
}

} // namespace mosaro::GifWriter
