// The leader sync monitor.
#include <Cuewatch/cuewatchapp.h>

int main(int argc, char** argv)
{
    return cuewatch::cuewatchMain(argc, argv);
}
