// The discovery service program.
#include "commandline.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    return tessel::tesselMain(std::vector<std::string>(argv, argv + argc));
}
