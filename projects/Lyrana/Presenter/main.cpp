// The Presenter's entry point. The program's windows come later; until then it only says so.
#include <cstdio>

int main()
{
    std::fputs("Presenter: the operator's windows are not part of this build yet.\n", stderr);
    return 1;
}
