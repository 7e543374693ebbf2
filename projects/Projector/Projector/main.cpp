// The Projector program.
#include "projectormain.h"

int main(int argc, char** argv)
{
    return projector::projectorMain(argc, argv);
}
