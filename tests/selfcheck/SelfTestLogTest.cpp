/*
 * Pins the text, the failure list and the exit status of the self-test log. Lines are caught
 * through the print function handed to the log, so each test can compare what was printed with
 * what failures() lists. A check prints a line and a record does not, but both count in the
 * closing line.
 */
#include "selfcheck/SelfTestLog.h"

#include <gtest/gtest.h>

using namespace mosaro;

namespace {

// The log's print function holds this object's address, so a Captured must stay where it was made.
// The lines are declared before the log and therefore exist before it and outlive it.
struct Captured
{
    QList<QByteArray> lines;
    SelfTestLog log{[this](const QByteArray& line) { lines.append(line); }};
};

} // namespace

TEST(SelfTestLog, PrintsPassAndFailWithTwoBlanks)
{
    Captured out;
    out.log.check(true, QStringLiteral("first"));
    out.log.check(false, QStringLiteral("second"));
    ASSERT_EQ(out.lines.size(), 2);
    EXPECT_EQ(out.lines[0], "PASS  first");
    EXPECT_EQ(out.lines[1], "FAIL  second");
    EXPECT_EQ(out.log.failures(), QStringList{QStringLiteral("second")});
}

TEST(SelfTestLog, FailureIsListedBeforeItsLineIsPrinted)
{
    QStringList seenAtPrint;
    SelfTestLog* logPointer = nullptr;
    SelfTestLog log([&](const QByteArray&) { seenAtPrint = logPointer->failures(); });
    // Set once the log exists, because the print function reads the list through this pointer; a
    // line printed during construction would find it null.
    logPointer = &log;
    log.check(false, QStringLiteral("broken"));
    EXPECT_EQ(seenAtPrint, QStringList{QStringLiteral("broken")});
}

TEST(SelfTestLog, ClosingLineCountsChecksAndRecords)
{
    struct Case
    {
        const char* name;
        int failedChecks;
        int records;
        QByteArray last;
        int status;
    };
    // The number is failed checks plus records, 2 + 1 = 3 in the third case, while the status
    // stays 1 however many failed.
    const Case cases[] = {
        {"all pass", 0, 0, "SELFTEST OK", 0},
        {"one silent record", 0, 1, "SELFTEST FAILED: 1", 1},
        {"two checks and a record", 2, 1, "SELFTEST FAILED: 3", 1},
        {"twelve checks", 12, 0, "SELFTEST FAILED: 12", 1},
    };
    for (const Case& c : cases) {
        Captured out;
        out.log.check(true, QStringLiteral("passing"));
        for (int i = 0; i < c.failedChecks; ++i)
            out.log.check(false, QStringLiteral("failing"));
        for (int i = 0; i < c.records; ++i)
            out.log.record(QStringLiteral("record"));
        // Counted before finish() adds its own line. The 1 is the passing check: with two failed
        // checks there are 3 lines here and 4 afterwards.
        const qsizetype linesBefore = out.lines.size();
        EXPECT_EQ(linesBefore, 1 + c.failedChecks) << c.name << ": a record prints no line";
        EXPECT_EQ(out.log.finish(), c.status) << c.name;
        ASSERT_EQ(out.lines.size(), linesBefore + 1) << c.name;
        EXPECT_EQ(out.lines.last(), c.last) << c.name;
    }
}

// A live condition is asked twice and passes only when both answers held, so a PASS line never
// stands for a listed failure; a repeated failing message is listed each time.
TEST(SelfTestLog, LiveCheckAsksTwiceAndKeepsRepeats)
{
    struct Case
    {
        bool first;
        bool second;
        QByteArray line;
        bool listed;
    };
    const Case cases[] = {
        {true, true, "PASS  m", false},
        {false, false, "FAIL  m", true},
        {false, true, "FAIL  m", true},
        {true, false, "FAIL  m", true},
    };
    for (const Case& c : cases) {
        Captured out;
        int calls = 0;
        // The first call gets one answer and any later call the other; the count below catches a
        // third.
        out.log.checkLive([&] { return ++calls == 1 ? c.first : c.second; }, QStringLiteral("m"));
        EXPECT_EQ(calls, 2);
        ASSERT_EQ(out.lines.size(), 1);
        EXPECT_EQ(out.lines[0], c.line);
        EXPECT_EQ(out.log.failures().size(), c.listed ? 1 : 0);
    }
    Captured out;
    out.log.checkLive([] { return false; }, QStringLiteral("again"));
    out.log.checkLive([] { return false; }, QStringLiteral("again"));
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(out.log.failures(), (QStringList{QStringLiteral("again"), QStringLiteral("again")}));
}
