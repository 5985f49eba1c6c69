#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mosaro {

// The white space between the tokens of JSON text. A run of it means only that two tokens are
// apart, so the readers keep each run as one space: a document padded with gigabytes of it then
// costs no more than the structure it carries. Strings are copied as they stand.
namespace JsonSpace {

constexpr bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Passes text from outside strings to `out(const char*, size_t)` with each run of white space
// as one space, or as nothing when `afterSpace` says the output already ends in one (a run that
// goes on across two calls). Returns whether the output now ends in a space.
template <class Emit> bool squeeze(const char* p, size_t n, bool afterSpace, Emit&& out)
{
    static constexpr uint64_t eightSpaces = 0x2020202020202020ull;
    size_t i = 0;
    while (i < n) {
        size_t j = i;
        if (isSpace(p[i])) {
            // Padding is mostly spaces, passed eight at a time.
            uint64_t word = 0;
            while (j + 8 <= n && (std::memcpy(&word, p + j, 8), word == eightSpaces))
                j += 8;
            while (j < n && isSpace(p[j]))
                ++j;
            if (!afterSpace)
                out(" ", 1);
            afterSpace = true;
        } else {
            while (j < n && !isSpace(p[j]))
                ++j;
            out(p + i, j - i);
            afterSpace = false;
        }
        i = j;
    }
    return afterSpace;
}

// Whether a string that opens right after `before` is the value of a key written exactly
// "imageData": the strings that hold pictures.
bool opensImageString(std::string_view before);

// The position of the quote that closes the string opened at `quote`, or the text's size when
// the text ends first.
size_t stringEnd(std::string_view text, size_t quote);

// Copies JSON text to `out` with its white space squeezed, or only measures it when `out` is
// null. Returns the length of the copy; `structure` gets how much of it lies outside image
// strings (their quotes counted with them).
size_t squeezedCopy(std::string_view text, char* out, size_t& structure);

} // namespace JsonSpace
} // namespace mosaro
