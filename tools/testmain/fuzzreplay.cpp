// The main of a fuzz target in the test build: instead of libFuzzer, it hands every input of the
// target's corpus to LLVMFuzzerTestOneInput once, under the test build's sanitizers, so every
// seed and every input that once crashed a target is checked on each test run without clang.
//
// Usage: <target> [--seeds LIST]... [FILE | FOLDER]...
//   LIST    a <folder>/fuzz/<target>.seeds file: one glob a line, relative to <folder> (the folder
//           of the library the target exercises), blank lines and lines starting with # skipped;
//           read at each run, so a file added where a line points is replayed without a rebuild
//   FOLDER  every regular file in it and its subfolders
// Exit status 0 when every input ran; 1 when the corpus is empty or an input could not be read
// (a crash ends the program with the sanitizer's report, named after the input being run).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <glob.h>

#include "testmain/testhome.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional in a target, as with libFuzzer.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

// The system font library keeps caches for the life of the process by design (as in the tests).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

namespace fs = std::filesystem;

void addFile(const fs::path& path, std::vector<std::string>& inputs)
{
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        inputs.push_back(path.string());
        return;
    }
    if (!fs::is_directory(path, error))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(path, error))
        if (entry.is_regular_file(error))
            inputs.push_back(entry.path().string());
}

// The files a seeds list names. Returns false when the list cannot be read.
bool addSeeds(const fs::path& list, std::vector<std::string>& inputs)
{
    std::ifstream lines(list);
    if (!lines)
        return false;
    const fs::path folder = list.parent_path().parent_path();
    std::string pattern;
    while (std::getline(lines, pattern)) {
        while (!pattern.empty() && (pattern.back() == '\r' || pattern.back() == ' '))
            pattern.pop_back();
        if (pattern.empty() || pattern.front() == '#')
            continue;
        glob_t found{};
        if (::glob((folder / pattern).c_str(), 0, nullptr, &found) == 0)
            for (size_t i = 0; i < found.gl_pathc; ++i)
                addFile(found.gl_pathv[i], inputs);
        ::globfree(&found);
    }
    return true;
}

// The whole file in a buffer of exactly its size, so a read past the input's end is reported.
bool readWhole(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

int main(int argc, char** argv)
{
    const suite_testing::TemporaryHome home;
    home.restartInside(argv);

    std::vector<std::string> inputs;
    bool unreadable = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc) {
            if (!addSeeds(argv[++i], inputs)) {
                std::fprintf(stderr, "cannot read the seeds list %s\n", argv[i]);
                unreadable = true;
            }
        } else {
            addFile(argv[i], inputs);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }

    if (LLVMFuzzerInitialize) {
        int initArgc = 1;
        char** initArgv = argv;
        LLVMFuzzerInitialize(&initArgc, &initArgv);
    }
    for (const std::string& input : inputs) {
        std::vector<uint8_t> bytes;
        if (!readWhole(input, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            unreadable = true;
            continue;
        }
        // Named first, so a sanitizer's report follows the input that caused it.
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), bytes.size());
        const auto copy = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), copy.get());
        LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return unreadable ? 1 : 0;
}
