#include <cstdio>

// The board window and the check modes join here as they are built.
int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "mosaro: the board window is not built yet\n");
    return 1;
}
