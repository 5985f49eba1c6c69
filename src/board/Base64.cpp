#include "board/Base64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace mosaro::Base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit value, so three input bytes take two lookups.
struct EncodeTable {
    std::array<uint16_t, 4096> pairs{};
    constexpr EncodeTable()
    {
        for (int v = 0; v < 4096; ++v) {
            const auto hi = static_cast<uint8_t>(alphabet[v >> 6]);
            const auto lo = static_cast<uint8_t>(alphabet[v & 63]);
            pairs[v] = static_cast<uint16_t>(hi | (lo << 8)); // little-endian: first character first
        }
    }
};

// One table per position in a quad, each holding its character's bits already shifted to their
// place in the three output bytes (little-endian word). A character outside the alphabet sets
// bit 24, which survives the OR of the four lookups and marks the quad invalid.
constexpr uint32_t invalid = 0x01FFFFFF;

struct DecodeTables {
    std::array<uint32_t, 256> d0{}, d1{}, d2{}, d3{};
    constexpr DecodeTables()
    {
        for (int c = 0; c < 256; ++c) {
            d0[c] = d1[c] = d2[c] = d3[c] = invalid;
        }
        for (uint32_t v = 0; v < 64; ++v) {
            const auto c = static_cast<uint8_t>(alphabet[v]);
            d0[c] = v << 2;
            d1[c] = (v >> 4) | ((v & 0x0F) << 12);
            d2[c] = ((v >> 2) << 8) | ((v & 0x03) << 22);
            d3[c] = v << 16;
        }
    }
};

constexpr EncodeTable encodeTable;
constexpr DecodeTables decodeTables;

inline uint32_t quad(const uint8_t* s)
{
    return decodeTables.d0[s[0]] | decodeTables.d1[s[1]] | decodeTables.d2[s[2]] | decodeTables.d3[s[3]];
}

} // namespace

void encode(const char* data, size_t size, char* out)
{
    const auto* in = reinterpret_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        const uint16_t a = encodeTable.pairs[v >> 12];
        const uint16_t b = encodeTable.pairs[v & 0xFFF];
        std::memcpy(out, &a, 2);
        std::memcpy(out + 2, &b, 2);
        out += 4;
    }
    const size_t rest = size - i;
    if (rest == 1) {
        const uint32_t v = uint32_t(in[i]) << 16;
        out[0] = alphabet[v >> 18];
        out[1] = alphabet[(v >> 12) & 63];
        out[2] = '=';
        out[3] = '=';
    } else if (rest == 2) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        out[0] = alphabet[v >> 18];
        out[1] = alphabet[(v >> 12) & 63];
        out[2] = alphabet[(v >> 6) & 63];
        out[3] = '=';
    }
}

QByteArray encode(QByteArrayView data)
{
    QByteArray out(qsizetype(encodedLength(size_t(data.size()))), Qt::Uninitialized);
    encode(data.data(), size_t(data.size()), out.data());
    return out;
}

std::optional<QByteArray> decode(std::string_view text)
{
    const size_t n = text.size();
    if (n % 4 != 0)
        return std::nullopt;
    if (n == 0)
        return QByteArray();
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    size_t padding = 0;
    if (s[n - 1] == '=')
        padding = s[n - 2] == '=' ? 2 : 1;
    const size_t outSize = n / 4 * 3 - padding;
    QByteArray out(qsizetype(outSize), Qt::Uninitialized);
    auto* o = reinterpret_cast<uint8_t*>(out.data());

    // Every quad but the last is written as a whole 32-bit word (one byte too many, overwritten by
    // the next quad), which is why the last quad is done separately.
    const size_t fullQuads = n / 4 - 1;
    uint32_t bad = 0;
    for (size_t q = 0; q < fullQuads; ++q) {
        const uint32_t w = quad(s + 4 * q);
        bad |= w;
        std::memcpy(o + 3 * q, &w, 4);
    }
    if (bad & 0x01000000)
        return std::nullopt;

    const uint8_t* last = s + 4 * fullQuads;
    uint8_t tail[4] = {last[0], last[1], last[2], last[3]};
    if (padding >= 1)
        tail[3] = 'A';
    if (padding == 2)
        tail[2] = 'A';
    const uint32_t w = quad(tail);
    if (w & 0x01000000)
        return std::nullopt;
    uint8_t bytes[4];
    std::memcpy(bytes, &w, 4);
    std::memcpy(o + 3 * fullQuads, bytes, 3 - padding);
    return out;
}

} // namespace mosaro::Base64
