// The words follower.
#include <Stagemirror/stagemirrorapp.h>

int main(int argc, char** argv)
{
    return stagemirror::stagemirrorMain(argc, argv);
}
