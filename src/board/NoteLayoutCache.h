#pragma once

#include "board/NoteText.h"
#include "board/NoteTextLayout.h"

#include <memory>

namespace mosaro {

// Laid-out note texts kept between frames, keyed by everything a layout depends on: the text,
// its style and the width it wraps at. A board of thousands of notes then lays each note out
// once, not on every frame; editing a note's text, style or width simply asks for another key.
namespace NoteLayoutCache {

// Entries are charged roughly their memory; the cache keeps the most recently drawn.
inline constexpr qint64 costLimit = 64 << 20;

std::shared_ptr<const NoteTextLayout> layout(const NoteText& text, double width);
// The layout when one is kept, without making it; null otherwise.
std::shared_ptr<const NoteTextLayout> cached(const NoteText& text, double width);

} // namespace NoteLayoutCache

} // namespace mosaro
