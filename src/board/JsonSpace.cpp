/*
 * Copies or measures JSON text by hopping from quote to quote: what lies between strings is
 * squeezed, and strings go through verbatim. Each string is also classed by looking back at the
 * text before it, so that picture data can be counted apart from structure. Measuring and copying
 * take the same walk, so a measured length fits the later copy of the same text.
 */
#include "board/JsonSpace.h"

#include <algorithm>

namespace mosaro::JsonSpace {

// Reads backwards: from { "imageData" : it strips the colon, then the key, and accepts because a
// brace remains.
bool opensImageString(std::string_view before)
{
    static constexpr std::string_view key = "\"imageData\"";
    auto skipSpace = [&] {
        while (!before.empty() && isSpace(before.back()))
            before.remove_suffix(1);
    };
    skipSpace();
    if (before.empty() || before.back() != ':')
        return false;
    before.remove_suffix(1);
    skipSpace();
    if (!before.ends_with(key))
        return false;
    // The key's quote opens it, when a key can start there, and is no escaped quote of a string.
    before.remove_suffix(key.size());
    skipSpace();
    return !before.empty() && (before.back() == '{' || before.back() == ',');
}

size_t stringEnd(std::string_view text, size_t quote)
{
    size_t from = quote + 1;
    while (from < text.size()) {
        const auto* found
            = static_cast<const char*>(std::memchr(text.data() + from, '"', text.size() - from));
        if (!found)
            break;
        const size_t at = size_t(found - text.data());
        // Escaped when an odd number of backslashes stands before it.
        size_t backslashes = 0;
        // Two backslashes before a quote are one escaped backslash, so the quote closes the
        // string; with three it is escaped. The bound stops the count at the opening quote.
        while (at - backslashes > quote + 1 && text[at - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return at;
        from = at + 1;
    }
    return text.size();
}

size_t squeezedCopy(std::string_view text, char* out, size_t& structure)
{
    size_t length = 0;
    size_t imageBytes = 0;
    auto append = [&](const char* p, size_t n) {
        if (out)
            std::memcpy(out + length, p, n);
        length += n;
    };
    bool afterSpace = false;
    size_t i = 0;
    while (i < text.size()) {
        const auto* found = static_cast<const char*>(std::memchr(text.data() + i, '"', text.size() - i));
        const size_t quote = found ? size_t(found - text.data()) : text.size();
        afterSpace = squeeze(text.data() + i, quote - i, afterSpace, append);
        if (!found)
            break;
        // An unterminated string runs to the end, where the parser reports it.
        const size_t end = std::min(stringEnd(text, quote) + 1, text.size());
        append(text.data() + quote, end - quote);
        if (opensImageString(text.substr(0, quote)))
            imageBytes += end - quote;
        // The output now ends in a quote, so white space after the string must give a space of its
        // own, even if one stood before the string.
        afterSpace = false;
        i = end;
    }
    // For { "imageData": "abcd" } the length is 23 and the picture string takes 6, leaving 17.
    structure = length - imageBytes;
    return length;
}

} // namespace mosaro::JsonSpace
