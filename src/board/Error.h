#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace mosaro {

// A failure the user may be shown: the domain it comes from, a code within the domain and a
// readable description for an alert. `detail` says what exactly was wrong, for logs and tests.
// The program's own failures use the domain "Mosaro".
struct Error
{
    static inline const QString mosaroDomain = QStringLiteral("Mosaro");

    // Codes of the "Mosaro" domain; 3 to 8 belong to the board export.
    enum Code : int {
        notAScene = 1,
        unwritableNumber = 2,
        textTooLong = 9,
        documentTooLarge = 10,
    };

    QString domain;
    int code = 0;
    QString message;
    QString detail;

    static Error mosaro(int code, QString message, QString detail = {})
    {
        return Error{mosaroDomain, code, std::move(message), std::move(detail)};
    }

    // The one error for every document or clipboard content that is not a readable scene.
    static Error notASceneError(QString detail = {})
    {
        return mosaro(notAScene, QStringLiteral("This is not a Mosaro scene."), std::move(detail));
    }

    // A number that JSON cannot hold (infinite or NaN) was met while writing.
    static Error unwritableNumberError(QString detail = {})
    {
        return mosaro(unwritableNumber, QStringLiteral("The board holds a number that cannot be saved."),
            std::move(detail));
    }

    // A text longer than a scene document may hold was met while writing.
    static Error textTooLongError(QString detail = {})
    {
        return mosaro(textTooLong,
            QStringLiteral("A note or name on the board is longer than 16 MB and cannot be saved."),
            std::move(detail));
    }

    // A board holding more outside its pictures than a scene document may hold was written.
    static Error documentTooLargeError(QString detail = {})
    {
        return mosaro(documentTooLarge,
            QStringLiteral("The board holds more than 256 MB besides its pictures and cannot be saved."),
            std::move(detail));
    }

    // A file-system failure, passed on with the system's own description.
    static Error fileError(int code, QString message)
    {
        return Error{QStringLiteral("File"), code, std::move(message), {}};
    }

    friend bool operator==(const Error&, const Error&) = default;
};

// A value or the error that prevented it.
template <class T> class Result
{
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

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
