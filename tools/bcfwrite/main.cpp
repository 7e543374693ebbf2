// bcfwrite OUTPUT [INPUT]: writes a binary configuration file from name=value lines read from
// INPUT or standard input.
#include "bcflines.h"

#include <vellrt/vlfile.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

// Reads the whole input into memory, parses it into a VLConfigFile and saves only after parseLines
// has succeeded, so a bad line ends the run before save is called for OUTPUT. The exit status is 2
// for a wrong argument count, 1 when opening the input, parsing or saving fails, and 0 once the
// file is saved.
int main(int argc, char** argv)
{
    // argc counts the program name too, so 2 means OUTPUT alone and 3 means OUTPUT and INPUT.
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: %s OUTPUT [INPUT]\n"
                             "  lines: NAME=value or NAME:int|uint|double|string=value\n", argv[0]);
        return 2;
    }
    std::string text;
    if (argc == 3)
    {
        std::ifstream input(argv[2], std::ios::binary);
        if (!input)
        {
            std::fprintf(stderr, "bcfwrite: cannot read %s\n", argv[2]);
            return 1;
        }
        text.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    }
    else
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());

    vell::VLConfigFile file;
    std::string error;
    if (!bcfwrite::parseLines(text, file, error))
    {
        std::fprintf(stderr, "bcfwrite: %s\n", error.c_str());
        return 1;
    }
    vl_status status = file.save(vell::VLString(argv[1]));
    if (status != VL_STATUS_SUCCESS)
    {
        std::fprintf(stderr, "bcfwrite: cannot write %s: %s\n", argv[1], vl_status_getText(status));
        return 1;
    }
    return 0;
}
