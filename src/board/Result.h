/*
 * Both constructors are implicit, so a function can return either a T or a MosaroError directly,
 * and its caller tests ok() before reading.
 */
#pragma once

#include "board/MosaroError.h"

#include <utility>
#include <variant>

namespace mosaro {

// A value or the error that kept it from being made.
template <class T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(MosaroError error) : m_state(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    // std::get throws std::bad_variant_access when the error is held instead.
    T& value() & { return std::get<T>(m_state); }
    const T& value() const& { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const MosaroError& error() const { return std::get<MosaroError>(m_state); }

private:
    // T cannot be MosaroError itself: the constructors would clash and access by type would be
    // ambiguous.
    std::variant<T, MosaroError> m_state;
};

} // namespace mosaro
