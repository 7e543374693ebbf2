// The song database program.
#include "hymnarium.h"

int main(int argc, char** argv)
{
    return hymnariumMain(argc, argv);
}
