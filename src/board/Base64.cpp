#include "board/Base64.h"

#include "platform/MemoryHints.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MOSARO_BASE64_AVX2 1
#endif

namespace mosaro::Base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters for every 12-bit value, so three input bytes take two lookups.
struct EncodeTable
{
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

struct DecodeTables
{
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
// Outputs from this size on are faulted in with one call before they are filled.
constexpr size_t largeOutput = size_t(1) << 20;
constexpr DecodeTables decodeTables;

inline uint32_t quad(const uint8_t* s)
{
    return decodeTables.d0[s[0]] | decodeTables.d1[s[1]] | decodeTables.d2[s[2]] | decodeTables.d3[s[3]];
}

#ifdef MOSARO_BASE64_AVX2
// Decodes 32 characters at a time with AVX2 (nibble lookups validate and translate, two
// multiply-adds pack the 6-bit values), leaving the last quads to the table loop. Returns the
// number of characters consumed, or nothing when a character outside the alphabet was met.
__attribute__((target("avx2"))) std::optional<size_t> decodeAVX2(const uint8_t* s, size_t n, uint8_t* o)
{
    // Bit sets keyed by the low and the high nibble of a character: a valid character shares no bit.
    const __m256i lutLo = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13,
        0x1A, 0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
        0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i lutHi = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
        0x10, 0x10, 0x10, 0x10);
    // What to add to a character to get its value, by high nibble ("/" is told apart from "+").
    const __m256i lutRoll = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16,
        19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i slash = _mm256_set1_epi8(0x2F);
    const __m256i packPairs = _mm256_set1_epi32(0x01400140);
    const __m256i packQuads = _mm256_set1_epi32(0x00011000);
    const __m256i gather = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0,
        6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);

    size_t i = 0;
    // The last quad (it may hold padding) and enough room for the 8 bytes each store writes past
    // its 24 stay for the table loop.
    while (i + 32 + 16 <= n) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i hiNibbles = _mm256_and_si256(_mm256_srli_epi32(in, 4), nibble);
        const __m256i loNibbles = _mm256_and_si256(in, nibble);
        const __m256i hi = _mm256_shuffle_epi8(lutHi, hiNibbles);
        const __m256i lo = _mm256_shuffle_epi8(lutLo, loNibbles);
        if (!_mm256_testz_si256(lo, hi))
            return std::nullopt;
        const __m256i isSlash = _mm256_cmpeq_epi8(in, slash);
        const __m256i roll = _mm256_shuffle_epi8(lutRoll, _mm256_add_epi8(isSlash, hiNibbles));
        const __m256i values = _mm256_add_epi8(in, roll);
        const __m256i pairs = _mm256_maddubs_epi16(values, packPairs);
        const __m256i quads = _mm256_madd_epi16(pairs, packQuads);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(quads, gather), lanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i / 4 * 3), bytes);
        i += 32;
    }
    return i;
}

bool haveAVX2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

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
    if (size_t(out.size()) >= largeOutput)
        MemoryHints::populateForWriting(out.data(), size_t(out.size()));
    encode(data.data(), size_t(data.size()), out.data());
    return out;
}

size_t decodedLength(std::string_view text)
{
    const size_t n = text.size();
    if (n < 4)
        return 0;
    const size_t padding = text[n - 1] != '=' ? 0 : text[n - 2] == '=' ? 2 : 1;
    return n / 4 * 3 - padding;
}

bool decodeInto(std::string_view text, char* out)
{
    const size_t n = text.size();
    if (n % 4 != 0)
        return false;
    if (n == 0)
        return true;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t padding = s[n - 1] != '=' ? 0 : s[n - 2] == '=' ? 2 : 1;
    auto* o = reinterpret_cast<uint8_t*>(out);

    // Every quad but the last is written as a whole 32-bit word (one byte too many, overwritten by
    // the next quad), which is why the last quad is done separately.
    const size_t fullQuads = n / 4 - 1;
    size_t firstQuad = 0;
#ifdef MOSARO_BASE64_AVX2
    if (haveAVX2()) {
        const auto done = decodeAVX2(s, n, o);
        if (!done)
            return false;
        firstQuad = *done / 4;
    }
#endif
    uint32_t bad = 0;
    for (size_t q = firstQuad; q < fullQuads; ++q) {
        const uint32_t w = quad(s + 4 * q);
        bad |= w;
        std::memcpy(o + 3 * q, &w, 4);
    }
    if (bad & 0x01000000)
        return false;

    const uint8_t* last = s + 4 * fullQuads;
    uint8_t tail[4] = {last[0], last[1], last[2], last[3]};
    if (padding >= 1)
        tail[3] = 'A';
    if (padding == 2)
        tail[2] = 'A';
    const uint32_t w = quad(tail);
    if (w & 0x01000000)
        return false;
    uint8_t bytes[4];
    std::memcpy(bytes, &w, 4);
    std::memcpy(o + 3 * fullQuads, bytes, 3 - padding);
    return true;
}

std::optional<QByteArray> decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    const size_t outSize = decodedLength(text);
    QByteArray out(qsizetype(outSize), Qt::Uninitialized);
    if (outSize >= largeOutput)
        MemoryHints::populateForWriting(out.data(), outSize);
    if (!decodeInto(text, out.data()))
        return std::nullopt;
    return out;
}

std::optional<QByteArray> decodeSkippingBreaks(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text)
        if (c != '\r' && c != '\n' && c != ' ')
            compact.push_back(c);
    return decode(compact);
}

} // namespace mosaro::Base64
