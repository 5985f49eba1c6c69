/*
 * Gives the camera check one camera it must accept and five it must refuse, each named in the
 * failure message.
 */
#include "board/Camera.h"
#include "selfcheck/SelfTestGroups.h"

#include <gtest/gtest.h>
#include <limits>

using namespace mosaro;

TEST(SelfTestCameraCheck, PassesOnlyForTheFiniteExpectedShift)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        Camera camera;
        bool passes;
    };
    // The last two cameras are finite, so testing for finiteness alone would let them pass. NaN
    // makes every ordered comparison false, so "difference above tolerance" would miss it.
    const Case cases[] = {
        {"the check's camera", Camera{{42, -17}, 1.75}, true},
        {"infinite centre", Camera{{inf, -17}, 1.75}, false},
        {"zoom 0 makes x infinite", Camera{{42, -17}, 0}, false},
        {"NaN centre", Camera{{nan, -17}, 1.75}, false},
        {"another zoom shifts by another amount", Camera{{42, -17}, 1}, false},
        {"another centre", Camera{{41, -17}, 1.75}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelfTestGroups::cameraShiftIsSound(c.camera), c.passes) << c.name;
}
