// The song editing program. Until its windows exist it only answers --help.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("Usage: Versewright [--exclusive] [song file ...]\n"
                      "Edits songs: lyrics with their chords, sections, play sequence and song "
                      "information.");
            return 0;
        }
    }
    std::fputs("Versewright: the editor windows are not available in this build; see --help.\n", stderr);
    return 1;
}
