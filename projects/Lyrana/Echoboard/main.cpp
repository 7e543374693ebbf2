// The stage screen.
#include "echoboardapp.h"

int main(int argc, char** argv)
{
    return echoboard::echoboardMain(argc, argv);
}
