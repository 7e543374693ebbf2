// The stage screen.
#include "echoboardapp.h"

#include <desktop/poolthreads.h>

int main(int argc, char** argv)
{
    // Every thread has ended before the leak checker looks at the process.
    return desktop::endOfMain(echoboard::echoboardMain(argc, argv));
}
