// The leader program. Until its windows exist it only prints its usage.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool help = argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    std::fputs("Usage: Cuecaller [song set file]\n"
               "Leads the musicians' screens through a song set: selects songs and blocks, "
               "transposes and sends every change to the followers.\n",
               help ? stdout : stderr);
    return help ? 0 : 1;
}
