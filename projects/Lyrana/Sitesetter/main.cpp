// The site setup program.
#include "sitesetter.h"

int main(int argc, char** argv)
{
    return sitesetterMain(argc, argv);
}
