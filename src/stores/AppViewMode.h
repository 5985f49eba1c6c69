#pragma once

#include <optional>

namespace mosaro {

// The two presentations of a board window. The raw value is what a scene document stores as its
// view mode.
enum class AppViewMode { board = 1, focus = 2 };

inline std::optional<AppViewMode> appViewModeFromRaw(long long raw)
{
    if (raw == 1)
        return AppViewMode::board;
    if (raw == 2)
        return AppViewMode::focus;
    return std::nullopt;
}

inline int rawValue(AppViewMode mode)
{
    return static_cast<int>(mode);
}

inline bool isBoard(AppViewMode mode)
{
    return mode == AppViewMode::board;
}

inline bool isFocus(AppViewMode mode)
{
    return mode == AppViewMode::focus;
}

} // namespace mosaro
