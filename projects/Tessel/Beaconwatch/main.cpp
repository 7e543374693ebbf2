// The advert monitor program.
#include "beaconwatch.h"

int main(int argc, char** argv)
{
    return beaconwatch::beaconwatchMain(argc, argv);
}
