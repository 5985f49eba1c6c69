#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace mosaro {

// A failure the user may be shown: the domain it comes from, a code within the domain and a
// readable description. The program's own failures use the domain "Mosaro".
struct Error {
    static inline const QString mosaroDomain = QStringLiteral("Mosaro");

    QString domain;
    int code = 0;
    QString message;

    static Error mosaro(int code, QString message) { return Error{mosaroDomain, code, std::move(message)}; }
    friend bool operator==(const Error&, const Error&) = default;
};

// A value or the error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, Error> m_state;
};

} // namespace mosaro
