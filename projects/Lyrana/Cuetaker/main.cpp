// The musicians' screen.
#include "cuetakerapp.h"

int main(int argc, char** argv)
{
    return cuetaker::cuetakerMain(argc, argv);
}
