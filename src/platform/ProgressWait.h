#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace mosaro {

// Waits for work that goes on elsewhere (files read on other threads) while events are handled.
// Once the wait has lasted a moment it says how far the work has come, in a box over the window
// with a progress bar and a Cancel button; the box holds the window's input while it is up, and
// before it shows the input waits.
struct ProgressWait
{
    struct Progress
    {
        int done = 0;
        int total = 0;
        // "Reading 120 of 400 pictures…"
        QString text;
    };

    QString title;
    // Asked again and again while the wait runs; the wait ends once it says true.
    std::function<bool()> finished;
    std::function<Progress()> progress;

    // True once the work has finished; false when the person cancelled the wait (Cancel, Escape
    // or closing the box) or the application quit meanwhile.
    bool run(QWidget* parent) const;

    // A wait shorter than this shows nothing.
    static constexpr int showAfterMs = 300;
    static constexpr int pollIntervalMs = 40;
};

} // namespace mosaro
