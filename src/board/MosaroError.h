#pragma once

#include <QString>

namespace mosaro {

// An error the user is shown: a domain, a code within it and a readable message. `detail` says
// what exactly was wrong, for logs and tests; the message is what an alert shows.
struct MosaroError {
    static constexpr const char* domainName = "Mosaro";

    // Codes of the "Mosaro" domain. 3 to 8 belong to the board export.
    enum Code : int {
        notAScene = 1,
        unwritableNumber = 2,
    };

    QString domain = QString::fromLatin1(domainName);
    int code = 0;
    QString message;
    QString detail;

    // The one error for every document or clipboard content that is not a readable scene.
    static MosaroError notASceneError(QString detail = {})
    {
        return {QString::fromLatin1(domainName), notAScene, QStringLiteral("This is not a Mosaro scene."),
                std::move(detail)};
    }

    // A number that JSON cannot hold (infinite or NaN) was met while writing.
    static MosaroError unwritableNumberError(QString detail = {})
    {
        return {QString::fromLatin1(domainName), unwritableNumber,
                QStringLiteral("The board holds a number that cannot be saved."), std::move(detail)};
    }

    // A file-system failure, passed on with the system's own description.
    static MosaroError fileError(int code, QString message)
    {
        return {QStringLiteral("File"), code, std::move(message), {}};
    }
};

} // namespace mosaro
