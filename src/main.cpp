#include "selfcheck/SelfTest.h"

#include <cstdio>
#include <cstring>

namespace {

bool hasArgument(int argc, char** argv, const char* argument)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], argument) == 0)
            return true;
    }
    return false;
}

} // namespace

// The board window joins here as it is built.
int main(int argc, char** argv)
{
    // The self check wins when both check modes are asked for.
    if (hasArgument(argc, argv, "--selftest"))
        return mosaro::SelfTest::run();
    std::fprintf(stderr, "mosaro: the board window is not built yet\n");
    return 1;
}
