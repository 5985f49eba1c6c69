#pragma once

#include "platform/Alert.h"

#include <functional>

namespace mosaro::fixtures {

// For a test that presses an alert's buttons on screen as a person would: while one lives, an
// alert without a test answer is shown instead of failing the test (see TestMain.cpp).
class ShownAlerts
{
public:
    ShownAlerts()
        : m_kept(Alert::unansweredForTesting())
    {
        Alert::setUnansweredForTesting({});
    }
    ~ShownAlerts() { Alert::setUnansweredForTesting(std::move(m_kept)); }
    ShownAlerts(const ShownAlerts&) = delete;
    ShownAlerts& operator=(const ShownAlerts&) = delete;

private:
    std::function<int(const Alert&)> m_kept;
};

} // namespace mosaro::fixtures
