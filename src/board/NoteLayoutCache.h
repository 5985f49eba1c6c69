#pragma once

#include "board/NoteText.h"
#include "board/NoteTextLayout.h"

#include <memory>

namespace mosaro {

// Laid-out note texts kept between frames, keyed by everything a layout depends on: the text,
// its style and the width it wraps at. A board of thousands of notes then lays each note out
// once, not on every frame; editing a note's text, style or width simply asks for another key.
// A layout reaches down as far as it was asked to (see NoteTextLayout); one asked for further
// down replaces it, reaching at least twice as far, so scrolling down a tall note lays it out a
// few times, not on every frame.
namespace NoteLayoutCache {

// Entries are charged roughly their memory; the cache keeps the most recently drawn.
inline constexpr qint64 costLimit = 64 << 20;

// A layout of the text wrapped at `width` whose lines reach down to `height` board points at
// least (or to the end of the text).
std::shared_ptr<const NoteTextLayout> layout(
    const NoteText& text, double width, double height = NoteTextLayout::unlimitedHeight);
// The layout when one reaching down to `height` is kept, without making it; null otherwise.
std::shared_ptr<const NoteTextLayout> cached(
    const NoteText& text, double width, double height = NoteTextLayout::unlimitedHeight);

} // namespace NoteLayoutCache

} // namespace mosaro
