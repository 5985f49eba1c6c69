#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace mosaro {

// A question or message with buttons, run modally. The answer is the button's response:
// firstButton for the first, firstButton + 1 for the second, and so on, as the program's
// logic counts them. Escape, and closing the alert without a button, answer with its dismissing
// button.
struct Alert
{
    // plain shows no icon and leaves no room for one.
    enum class Style { informational, warning, critical, plain };
    static constexpr int firstButton = 1000;

    Style style = Style::warning;
    QString message;
    QString informativeText;
    QStringList buttons; // empty means one "OK" button
    int defaultButton = 0; // index into buttons, the answer in the check modes

    // The button titles shown: the buttons, or one "OK".
    QStringList buttonTitles() const;
    // The index of the button that dismisses the alert: "Cancel", else "Close", else "OK", else
    // the last one.
    int dismissingButton() const;

    // Runs the alert over a window (window-modal) or on its own (application-modal) when the
    // parent is null. In the check modes returns the default answer without showing anything.
    int run(QWidget* parent = nullptr) const;
    // Runs the alert application-modal for what happened in `owner`'s window: it is held above
    // that window while the window is shown (else above the window in front), at its level, and
    // above every shown window of the program that is kept on top, since it stops them all.
    int runApplicationModal(const QWidget* owner) const;

    // The message of the last alert run, for the check modes.
    static QString lastMessageForTesting();
    static void clearLastMessageForTesting();
    // Answers every alert with this function's response (a button's) until it is cleared.
    static void setAnswerForTesting(std::function<int(const Alert&)> answer);
    // Answers, when set, the alerts that would be shown because no answer above is set: the test
    // programs fail the test there, as no one is at the screen to press a button. Unset, such an
    // alert is shown, for a test that presses its buttons itself.
    static void setUnansweredForTesting(std::function<int(const Alert&)> answer);
    static std::function<int(const Alert&)> unansweredForTesting();

private:
    int runModal(QWidget* parent, const QWidget* owner) const;
};

} // namespace mosaro
