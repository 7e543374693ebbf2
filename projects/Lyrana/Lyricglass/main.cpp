// The song viewer.
#include "lyricglassapp.h"

int main(int argc, char** argv)
{
    return lyricglass::lyricglassMain(argc, argv);
}
