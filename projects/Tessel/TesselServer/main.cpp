// The discovery service program.
#include "commandline.h"

#include <vellrt/vlstdstreams.h>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Before anything is written, the usage and option errors included: no output can end or
    // hold the program.
    vell::protectStandardStreams();
    return tessel::tesselMain(std::vector<std::string>(argv, argv + argc));
}
