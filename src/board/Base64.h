#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <optional>
#include <string_view>

namespace mosaro {

// Standard base64 (RFC 4648 alphabet, with padding, no line breaks) coded by lookup tables, a few
// times faster than QByteArray's coder; scene documents carry hundreds of megabytes of it.
namespace Base64 {

constexpr size_t encodedLength(size_t byteCount)
{
    return (byteCount + 2) / 3 * 4;
}

// Writes exactly encodedLength(size) characters to out.
void encode(const char* data, size_t size, char* out);
QByteArray encode(QByteArrayView data);

// Strict decoding: the length is a multiple of 4, every character is in the alphabet, and "=" only
// pads the end (one or two). Anything else, line breaks and spaces included, gives nothing.
std::optional<QByteArray> decode(std::string_view text);

// Base64 broken into lines, as mail writes it, or spaced out: carriage returns, line feeds and
// spaces are skipped and the rest decoded strictly. It copies the text, so it is the fallback for
// when decode() refused it, never the first try.
std::optional<QByteArray> decodeSkippingBreaks(std::string_view text);

// The size of the bytes `text` holds when it is valid: three per quad, less its padding.
size_t decodedLength(std::string_view text);
// Strict decoding into `out`, which has room for exactly decodedLength(text) bytes and is
// written nowhere else; false when the text is not valid base64.
bool decodeInto(std::string_view text, char* out);

} // namespace Base64
} // namespace mosaro
