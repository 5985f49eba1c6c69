#pragma once

#include <QString>

namespace mosaro {

// One drag gesture armed by holding a key or a modifier: its id, its title for people and its
// built-in binding.
struct GestureSpec
{
    QString id;
    QString title;
    QString defaultBinding;

    friend bool operator==(const GestureSpec&, const GestureSpec&) = default;
};

} // namespace mosaro
