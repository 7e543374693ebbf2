// The display profile program.
#include "stylewright.h"

int main(int argc, char** argv)
{
    return stylewrightMain(argc, argv);
}
