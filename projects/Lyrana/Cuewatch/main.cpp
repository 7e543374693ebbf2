// The traffic monitor's entry point.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("Usage: Cuewatch [--help]");
        return 0;
    }
    std::fputs("Cuewatch: the monitor window is not part of this build yet.\n", stderr);
    return 1;
}
