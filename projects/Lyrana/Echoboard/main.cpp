// The stage screen.
#include "echoboardapp.h"

#include <desktop/poolthreads.h>
#include <vellrt/vlstdstreams.h>

int main(int argc, char** argv)
{
    // Before anything is written, the usage and option errors included: no output can end or
    // hold the program.
    vell::protectStandardStreams();
    // Every thread has ended before the leak checker looks at the process.
    return desktop::endOfMain(echoboard::echoboardMain(argc, argv));
}
