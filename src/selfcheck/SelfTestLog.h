#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace mosaro {

// The output and the failure list of one self-check run. Every failed check and every failure
// record (a failure that prints no line of its own) adds one entry; the closing line reports how
// many there are and the run's status follows from it.
class SelfTestLog
{
public:
    // Receives each output line without its terminator.
    using Writer = std::function<void(const QByteArray& line)>;

    // Writes to standard output, flushed line by line so a hung run still shows how far it got.
    static Writer standardOutput();

    explicit SelfTestLog(Writer writer = standardOutput());

    // Prints "PASS  name" when the condition held; otherwise adds the name to the failures first
    // and then prints "FAIL  name".
    void check(bool condition, const QString& name);
    // For conditions that read a live window (some reads refresh state, such as a menu item's
    // check mark): asks twice, and the check passes only when both answers held.
    void checkLive(const std::function<bool()>& condition, const QString& name);
    // A failure that prints nothing but counts in the closing total.
    void record(const QString& failure);
    // Any other line ("WROTE …").
    void print(const QString& line);

    const QStringList& failures() const { return m_failures; }

    // Prints "SELFTEST OK" or "SELFTEST FAILED: n" and returns the exit status 0 or 1.
    int finish();

private:
    Writer m_writer;
    QStringList m_failures;
};

} // namespace mosaro
