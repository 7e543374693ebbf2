// Runs a shell command line in the tests and collects what it prints.
#ifndef PROJECTOR_TESTS_COMMANDRUN_H
#define PROJECTOR_TESTS_COMMANDRUN_H

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace projectortest {

// The command's exit status (-1 when it could not run); its output goes to output.
inline int runCommand(const std::string& command, std::string& output)
{
    output.clear();
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace projectortest

#endif
