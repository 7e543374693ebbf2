// The user setup program.
#include "usersetter.h"

int main(int argc, char** argv)
{
    return usersetterMain(argc, argv);
}
