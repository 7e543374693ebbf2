// A program that makes its standard streams safe, writes numbered lines straight into the
// descriptor of standard error (as std::cerr or a library does) and then ends as its one argument
// says: "exit" (status 3), "abort", or "signal" (SIGILL, which ends it at once).
#include <vellrt/vlstdstreams.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    // An abnormal end writes no core file where the test runs.
    const rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    vell::protectStandardStreams();
    const int lines = std::atoi(argv[2]);
    for (int line = 0; line < lines; ++line) {
        const std::string text = "line " + std::to_string(line) + " before the end\n";
        if (::write(STDERR_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return 4;
    }
    if (std::strcmp(argv[1], "exit") == 0)
        std::exit(3);
    if (std::strcmp(argv[1], "abort") == 0)
        std::abort();
    if (std::strcmp(argv[1], "signal") == 0)
        ::raise(SIGILL);
    return 5;
}
