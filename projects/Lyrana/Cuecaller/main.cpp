// The leader program: "--help" prints the usage; otherwise the leader starts (or hands its
// song set file to the one already running on this desktop).
#include <Cuecaller/app/cuecallerapp.h>

int main(int argc, char** argv)
{
    return cuecaller::cuecallerMain(argc, argv);
}
