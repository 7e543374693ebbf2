// The advert monitor program.
#include "beaconwatch.h"

#include <desktop/poolthreads.h>

int main(int argc, char** argv)
{
    // Every thread has ended before the leak checker looks at the process.
    return desktop::endOfMain(beaconwatch::beaconwatchMain(argc, argv));
}
