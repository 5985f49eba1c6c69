/*
 * Recognises HEIF and AVIF files by their leading box and decodes their primary image into a
 * QImage through libheif. Questions about the type need only the parsed brands. Header and pixels
 * both go through readPrimary, which checks brands, available decoders and stream sizes before it
 * lets libheif open the bytes. Decoding then applies the pixel size limits, asks for eight-bit
 * RGBA and wraps the result without copying it. Failures come back as an empty optional or a null
 * image, with no reason given.
 */
#include "platform/HeifReader.h"

#include "platform/HeifStreams.h"
#include "platform/ImageSource.h"

#include <QColorSpace>
#include <QPointF>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <libheif/heif.h>
#include <memory>
#include <mutex>
#include <vector>

namespace mosaro::HeifReader {

namespace {

using Brand = std::array<char, 4>;

Brand brand(const char* text)
{
    return {text[0], text[1], text[2], text[3]};
}

// Brands of single images, which name the image codec where they can.
const Brand stillBrands[] = {
    brand("heic"), brand("heix"), brand("heim"), brand("heis"), brand("mif1"), brand("mif2"), brand("avif")};
// Brands of image sequences (animations and bursts), which are not read.
const Brand sequenceBrands[]
    = {brand("msf1"), brand("hevc"), brand("hevx"), brand("hevm"), brand("hevs"), brand("avis")};
// Brands of HEIF files coded in ways libheif does not decode here.
const Brand otherBrands[] = {brand("vvic"), brand("vvis"), brand("evbi"), brand("evbs"), brand("jpeg")};
// The still brands that tell the codec is HEVC; "mif1" and "mif2" leave it open.
const Brand hevcBrands[] = {brand("heic"), brand("heix"), brand("heim"), brand("heis")};
const Brand av1Brand = brand("avif");

template <std::size_t N> bool contains(const Brand (&set)[N], const Brand& b)
{
    return std::find(std::begin(set), std::end(set), b) != std::end(set);
}

// The brands of the file's leading "ftyp" box; nothing without a whole one.
struct FileType
{
    Brand major{};
    std::vector<Brand> compatible;

    bool names(const Brand& b) const
    {
        return major == b || std::find(compatible.begin(), compatible.end(), b) != compatible.end();
    }
    template <std::size_t N> bool namesAny(const Brand (&set)[N]) const
    {
        return std::any_of(std::begin(set), std::end(set), [this](const Brand& b) { return names(b); });
    }
};

// The box holds its size at byte 0, "ftyp" at 4, the major brand at 8, a minor version at 12 and
// compatible brands from 16 on. A size of 24 thus gives two of them, at 16 and 20.
std::optional<FileType> fileType(const QByteArray& data)
{
    if (data.size() < 16 || data.mid(4, 4) != "ftyp")
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint32 size = qFromBigEndian<quint32>(bytes);
    if (size < 16 || size > quint64(data.size()))
        return std::nullopt;
    FileType type;
    std::copy_n(data.constData() + 8, 4, type.major.begin());
    // A real list holds a handful; a hostile one is not read to its end.
    for (quint32 at = 16; at + 4 <= size && type.compatible.size() < 64; at += 4) {
        Brand b;
        std::copy_n(data.constData() + at, 4, b.begin());
        type.compatible.push_back(b);
    }
    return type;
}

// The other brands count only as the major one, so a file that merely lists "jpeg" as compatible
// is not taken for HEIF.
bool isHeifType(const FileType& type)
{
    return contains(stillBrands, type.major) || contains(sequenceBrands, type.major)
        || contains(otherBrands, type.major) || type.namesAny(stillBrands) || type.namesAny(sequenceBrands);
}

// Cheap to repeat, so code that needs the decoders calls it first; call_once also holds back
// threads that arrive while the first is still registering.
void initialize()
{
    static std::once_flag once;
    // Registers the decoders; the library stays initialised for the life of the process.
    std::call_once(once, [] { heif_init(nullptr); });
}

struct FreeContext
{
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ReleaseHandle
{
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct FreeOptions
{
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
struct FreeNclx
{
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

// The file read by libheif with its primary image; the bytes must outlive it.
struct Primary
{
    // Members are destroyed in reverse order, so the handle is released before its context.
    std::unique_ptr<heif_context, FreeContext> context;
    std::unique_ptr<heif_image_handle, ReleaseHandle> handle;
    Header header;
};

// Cheap checks come first and each may refuse the file; a Primary that comes back has a context, a
// handle and a size that is not empty.
std::optional<Primary> readPrimary(const QByteArray& data)
{
    const std::optional<FileType> type = fileType(data);
    if (!type || !isHeifType(*type))
        return std::nullopt;
    // Sequences and other codings are claimed as HEIF but end here, even when they list a still
    // brand as compatible.
    if (!contains(stillBrands, type->major))
        return std::nullopt;
    // An AV1 decoder is required when "avif" is named, otherwise an HEVC one when one of its
    // brands is. A file naming neither, such as plain "mif1", is left to libheif to accept or
    // refuse.
    if (type->names(av1Brand) ? !decodes(Codec::av1) : type->namesAny(hevcBrands) && !decodes(Codec::hevc))
        return std::nullopt;

    // The decoder allocates what the streams and canvases declare, not what the boxes do.
    const std::optional<HeifStreams::Sizes> streams = HeifStreams::read(data);
    if (!streams || !HeifStreams::streamsFitImages(*streams))
        return std::nullopt;

    initialize();
    Primary primary;
    primary.context.reset(heif_context_alloc());
    if (!primary.context)
        return std::nullopt;
    if (heif_context_read_from_memory_without_copy(
            primary.context.get(), data.constData(), size_t(data.size()), nullptr)
            .code
        != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(primary.context.get(), &handle).code != heif_error_Ok
        || !handle)
        return std::nullopt;
    primary.handle.reset(handle);
    // The shown size comes after rotation and cropping, the coded size before: a picture stored as
    // 4000 by 3000 with a quarter turn has size 3000 by 4000.
    primary.header.size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    primary.header.codedSize
        = QSize(heif_image_handle_get_ispe_width(handle), heif_image_handle_get_ispe_height(handle));
    if (primary.header.size.isEmpty())
        return std::nullopt;
    if (primary.header.codedSize.isEmpty())
        primary.header.codedSize = primary.header.size;
    // Each side takes its own maximum: 4000 by 3000 with a largest decoded size of 512 by 4096
    // gives 4000 by 4096, so decode checks its limit against both.
    primary.header.codedSize = primary.header.codedSize.expandedTo(streams->largestDecoded);
    primary.header.format = type->names(av1Brand) ? "avif" : type->namesAny(hevcBrands) ? "heic" : "heif";
    return primary;
}

// The colour space a colour profile box names; an invalid one for sRGB and for what Qt cannot
// represent (HDR transfer curves), which are then shown as sRGB.
QColorSpace colorSpaceOf(const heif_image_handle* handle)
{
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    // An embedded ICC profile wins; if it cannot be read, the nclx values are not tried instead.
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        QByteArray icc(qsizetype(heif_image_handle_get_raw_color_profile_size(handle)), Qt::Uninitialized);
        if (icc.isEmpty()
            || heif_image_handle_get_raw_color_profile(handle, icc.data()).code != heif_error_Ok)
            return {};
        return QColorSpace::fromIccProfile(icc);
    }
    heif_color_profile_nclx* raw = nullptr;
    const heif_error read = heif_image_handle_get_nclx_color_profile(handle, &raw);
    // Freed even when the read reports an error after making it.
    const std::unique_ptr<heif_color_profile_nclx, FreeNclx> nclx(raw);
    if (read.code != heif_error_Ok || !nclx)
        return {};
    const int primaries = nclx->color_primaries;
    if (primaries == heif_color_primaries_ITU_R_BT_709_5 || primaries == heif_color_primaries_unspecified)
        return {};
    QColorSpace::TransferFunction transfer;
    float gamma = 0;
    switch (nclx->transfer_characteristics) {
    // The video curves are treated as sRGB's, as is a file that names none.
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_IEC_61966_2_1:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
    case heif_transfer_characteristic_unspecified:
        transfer = QColorSpace::TransferFunction::SRgb;
        break;
    case heif_transfer_characteristic_linear:
        transfer = QColorSpace::TransferFunction::Linear;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.2f;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        transfer = QColorSpace::TransferFunction::Gamma;
        gamma = 2.8f;
        break;
    // PQ and HLG end up here.
    default:
        return {};
    }
    // libheif has already turned the code for the primaries into chromaticities, so no table is
    // needed here.
    const QColorSpace space(QPointF(nclx->color_primary_white_x, nclx->color_primary_white_y),
        QPointF(nclx->color_primary_red_x, nclx->color_primary_red_y),
        QPointF(nclx->color_primary_green_x, nclx->color_primary_green_y),
        QPointF(nclx->color_primary_blue_x, nclx->color_primary_blue_y), transfer, gamma);
    return space.isValid() ? space : QColorSpace();
}

// QImage calls this with the decoded image once the last copy sharing the pixels is gone.
void releaseImage(void* image)
{
    heif_image_release(static_cast<heif_image*>(image));
}

} // namespace

bool decodes(Codec codec)
{
    initialize();
    return heif_have_decoder_for_format(codec == Codec::av1 ? heif_compression_AV1 : heif_compression_HEVC);
}

// Looks at brands alone, so a claimed file may still have no readable header, as an image sequence
// does.
bool claims(const QByteArray& data)
{
    const std::optional<FileType> type = fileType(data);
    return type && isHeifType(*type);
}

// Needs no decoder. AVIF wins where both codecs are named, and a type naming neither, such as
// "msf1" alone, is just "heif".
QByteArray formatName(const QByteArray& data)
{
    const std::optional<FileType> type = fileType(data);
    if (!type || !isHeifType(*type))
        return {};
    return type->names(av1Brand) ? "avif" : type->namesAny(hevcBrands) ? "heic" : "heif";
}

std::optional<Header> readHeader(const QByteArray& data)
{
    std::optional<Primary> primary = readPrimary(data);
    if (!primary)
        return std::nullopt;
    return primary->header;
}

QImage decode(const QByteArray& data)
{
    const std::optional<Primary> primary = readPrimary(data);
    // Both sizes count, since a small shown picture can be cropped from a huge coded one.
    if (!primary || !ImageSource::acceptsPixelSize(primary->header.size)
        || !ImageSource::acceptsPixelSize(primary->header.codedSize))
        return {};
    const std::unique_ptr<heif_decoding_options, FreeOptions> options(heif_decoding_options_alloc());
    if (!options)
        return {};
    // Ten- and twelve-bit pictures are shown as eight-bit ones, as every other picture is.
    options->convert_hdr_to_8bit = 1;
    heif_image* decoded = nullptr;
    if (heif_decode_image(
            primary->handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get())
                .code
            != heif_error_Ok
        || !decoded)
        return {};
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    // Rows may be padded, so a stride over width * 4 is fine, but a smaller one would make rows
    // overlap. Until an image owns it, the decoded picture is released by hand on each way out.
    if (!plane || width < 1 || height < 1 || stride < width * 4) {
        heif_image_release(decoded);
        return {};
    }
    const QImage::Format format = heif_image_handle_is_premultiplied_alpha(primary->handle.get())
        ? QImage::Format_RGBA8888_Premultiplied
        : QImage::Format_RGBA8888;
    // The picture reads libheif's pixels in place and releases them when it goes.
    QImage image(plane, width, height, stride, format, releaseImage, decoded);
    // A null QImage never took the pixels over and will not call releaseImage.
    if (image.isNull()) {
        heif_image_release(decoded);
        return {};
    }
    if (const QColorSpace space = colorSpaceOf(primary->handle.get()); space.isValid())
        image.setColorSpace(space);
    // The image keeps the decoded pixels alive itself, so it outlives the context and handle freed
    // on return.
    return image;
}

} // namespace mosaro::HeifReader
