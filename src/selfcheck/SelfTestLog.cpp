/*
 * Turns check results into output lines and an exit status. Failed names collect in one list,
 * which finish reads, so it belongs after the last check; everything printed goes through the
 * writer given at construction.
 */
#include "selfcheck/SelfTestLog.h"

#include <cstdio>

namespace mosaro {

SelfTestLog::Writer SelfTestLog::standardOutput()
{
    return [](const QByteArray& line) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

SelfTestLog::SelfTestLog(Writer writer)
    : m_writer(std::move(writer))
{
}

void SelfTestLog::check(bool condition, const QString& name)
{
    if (condition) {
        print(QStringLiteral("PASS  ") + name);
        return;
    }
    m_failures.append(name);
    print(QStringLiteral("FAIL  ") + name);
}

void SelfTestLog::checkLive(const std::function<bool()>& condition, const QString& name)
{
    // Both answers count: a line never says PASS for a check whose failure was recorded.
    const bool first = condition();
    // Stored before the test below, so the second call happens even when the first answer was
    // false; joining the calls with && would skip it.
    const bool second = condition();
    if (first && second) {
        print(QStringLiteral("PASS  ") + name);
        return;
    }
    m_failures.append(name);
    print(QStringLiteral("FAIL  ") + name);
}

void SelfTestLog::record(const QString& failure)
{
    m_failures.append(failure);
}

void SelfTestLog::print(const QString& line)
{
    m_writer(line.toUtf8());
}

int SelfTestLog::finish()
{
    if (m_failures.isEmpty()) {
        print(QStringLiteral("SELFTEST OK"));
        return 0;
    }
    // Two failures print "SELFTEST FAILED: 2", yet the status is still 1, not the count.
    print(QStringLiteral("SELFTEST FAILED: ") + QString::number(m_failures.size()));
    return 1;
}

} // namespace mosaro
