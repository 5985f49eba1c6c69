#pragma once

#include <QtGlobal>

namespace mosaro {

// One choice made in the note format bar: a font size in board points, or a text alignment as the
// raw value a note stores (0 left, 1 right, 2 centre, 3 justified).
struct NoteFormatAction
{
    enum class Kind { fontSize, alignment };

    Kind kind = Kind::fontSize;
    double fontSize = 0;
    qint64 alignment = 0;

    static NoteFormatAction size(double value) { return {Kind::fontSize, value, 0}; }
    static NoteFormatAction align(qint64 value) { return {Kind::alignment, 0, value}; }

    friend bool operator==(const NoteFormatAction&, const NoteFormatAction&) = default;
};

// The raw alignment values of the format bar's rows.
namespace NoteAlignment {
inline constexpr qint64 left = 0;
inline constexpr qint64 right = 1;
inline constexpr qint64 center = 2;
inline constexpr qint64 justified = 3;
} // namespace NoteAlignment

} // namespace mosaro
