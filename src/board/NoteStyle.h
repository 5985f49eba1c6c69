#pragma once

namespace mosaro {

// Note constants and text helpers.
namespace NoteStyle {

inline constexpr double defaultFontSize = 16;

} // namespace NoteStyle
} // namespace mosaro
