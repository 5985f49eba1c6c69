#pragma once

#include <QString>
#include <cstring>

namespace mosaro {

// Why a file could not be written: the system's error number and its description for the person
// ("No space left on device").
struct FileFailure
{
    int code = 0;
    QString reason;

    static FileFailure fromErrorNumber(int code)
    {
        return FileFailure{code, QString::fromLocal8Bit(std::strerror(code))};
    }
};

} // namespace mosaro
