#include "selfcheck/SelfTest.h"

#include "selfcheck/CheckApplication.h"
#include "selfcheck/SelfTestContext.h"
#include "selfcheck/SelfTestFixtures.h"
#include "selfcheck/SelfTestGroups.h"

namespace mosaro::SelfTest {

int run()
{
    const auto application = CheckApplication::create();

    SelfTestLog log;
    SelfTestContext context(log);
    context.arrow = SelfTestFixtures::makeArrowImage(400, 300);
    context.checker = SelfTestFixtures::makeCheckerImage();

    SelfTestGroups::cameraPinningAndNotePresets(context);
    return log.finish();
}

} // namespace mosaro::SelfTest
