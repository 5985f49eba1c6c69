#include "platform/GifReader.h"

#include "platform/ImageSource.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace mosaro {

namespace {

struct Input
{
    const QByteArray* data;
    qint64 position;
};

int readInput(GifFileType* gif, GifByteType* buffer, int length)
{
    auto* in = static_cast<Input*>(gif->UserData);
    const qint64 available = std::max<qint64>(0, in->data->size() - in->position);
    const int n = int(std::min<qint64>(length, available));
    if (n > 0)
        std::memcpy(buffer, in->data->constData() + in->position, size_t(n));
    in->position += n;
    return n;
}

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

GifHandle open(Input& input)
{
    int error = 0;
    return GifHandle(DGifOpen(&input, readInput, &error));
}

AnimationReader::Disposal disposalOf(int mode)
{
    switch (mode) {
    case DISPOSE_BACKGROUND:
        return AnimationReader::Disposal::background;
    case DISPOSE_PREVIOUS:
        return AnimationReader::Disposal::previous;
    default:
        return AnimationReader::Disposal::none;
    }
}

} // namespace

std::unique_ptr<GifReader> GifReader::make(const QByteArray& data, bool* canvasRefused)
{
    std::unique_ptr<GifReader> reader(new GifReader);
    reader->m_data = data;
    Input input{&reader->m_data, 0};
    GifHandle gif = open(input);
    if (!gif)
        return nullptr;

    std::vector<FrameInfo> frames;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    bool hasControl = false;
    QRect extent;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            break;
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                break;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                DGifExtensionToGCB(block[0], block + 1, &control);
                hasControl = true;
            }
            bool broken = false;
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                    broken = true;
                    break;
                }
            }
            if (broken)
                break;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            break;
        const qint64 offset = input.position;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            break;
        // giflib files a record of every image it reads, growing its list one by one and copying
        // each local colour table; the frames are kept here instead, so its record is dropped at
        // once: a GIF of many frames costs no more to probe than a short one.
        GifFreeSavedImages(gif.get());
        gif->ImageCount = 0;
        const GifImageDesc& desc = gif->Image;
        // Skip the compressed pixels without decompressing them.
        int codeSize = 0;
        GifByteType* code = nullptr;
        bool broken = DGifGetCode(gif.get(), &codeSize, &code) == GIF_ERROR;
        while (!broken && code) {
            if (DGifGetCodeNext(gif.get(), &code) == GIF_ERROR)
                broken = true;
        }
        FrameInfo info;
        info.rect = QRect(desc.Left, desc.Top, desc.Width, desc.Height);
        info.blend = Blend::over;
        if (hasControl) {
            info.disposal = disposalOf(control.DisposalMode);
            info.delay = control.DelayTime / 100.0;
        }
        reader->m_records.push_back({offset, hasControl ? control.TransparentColor : NO_TRANSPARENT_COLOR});
        frames.push_back(info);
        extent = extent.united(info.rect);
        control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        hasControl = false;
        if (broken)
            break; // a truncated image still counts; it decodes as far as its pixels go
    }
    if (frames.empty())
        return nullptr;
    QSize canvas(gif->SWidth, gif->SHeight);
    // Some writers leave the logical screen empty; the frames then say how large the picture is.
    if (canvas.isEmpty())
        canvas = QSize(extent.right() + 1, extent.bottom() + 1);
    if (!reader->setUp(canvas, std::move(frames), canvasRefused))
        return nullptr;
    return reader;
}

QImage GifReader::decodeFrame(int index) const
{
    const FrameInfo& info = frameInfo(index);
    const QSize size = info.rect.size();
    if (size.isEmpty() || !ImageSource::acceptsPixelSize(size))
        return {};
    Input input{&m_data, 0};
    GifHandle gif = open(input);
    if (!gif)
        return {};
    input.position = m_records[size_t(index)].offset;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
        return {};
    const GifImageDesc& desc = gif->Image;
    if (desc.Width != size.width() || desc.Height != size.height())
        return {};
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || !map->Colors)
        return {};

    const int width = size.width();
    const int height = size.height();
    std::vector<GifPixelType> line(static_cast<size_t>(width));
    // Every pixel is either opaque or fully transparent, so straight and premultiplied agree.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    const int transparent = m_records[size_t(index)].transparent;

    auto storeRow = [&](int y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int c = line[size_t(x)];
            // Indices past the colour table show nothing rather than reading past it.
            if (c == transparent || c >= map->ColorCount)
                out[x] = 0;
            else
                out[x] = qRgb(map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue);
        }
    };

    // A stream that breaks part way keeps the rows read so far, as browsers show them; one that
    // gives no row at all is no picture.
    int rows = 0;
    if (desc.Interlace) {
        static constexpr int starts[] = {0, 4, 2, 1};
        static constexpr int steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = starts[pass]; y < height; y += steps[pass]) {
                if (DGifGetLine(gif.get(), line.data(), width) == GIF_ERROR)
                    return rows > 0 ? image : QImage();
                storeRow(y);
                ++rows;
            }
        }
    } else {
        for (int y = 0; y < height; ++y) {
            if (DGifGetLine(gif.get(), line.data(), width) == GIF_ERROR)
                return rows > 0 ? image : QImage();
            storeRow(y);
            ++rows;
        }
    }
    return image;
}

} // namespace mosaro
