// The Reelcast program.
#include "reelcastmain.h"

int main(int argc, char** argv)
{
    return reelcast::reelcastMain(argc, argv);
}
