// Hiding the programs' own options from the windowing toolkit's command-line parsing.
#include "toolkitoptions.h"

#include <cstring>

namespace trellis::internal {

namespace {

// The suite's options whose double-dash form the toolkit also reads: "--display" is the
// Projector's monitor (and what the Presenter passes to the Projectors it starts).
constexpr const char* kProgramOptions[] = {"--display"};

// What the toolkit sees instead: it leaves words it does not know where they are.
char kStandIn[] = "--suite-program-option";

bool isProgramOption(const char* word)
{
    for (const char* option : kProgramOptions) {
        if (std::strcmp(word, option) == 0)
            return true;
    }
    return false;
}

} // namespace

std::vector<char*> hideProgramOptions(std::vector<char*>& words)
{
    std::vector<char*> hidden;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] && isProgramOption(words[i])) {
            hidden.push_back(words[i]);
            words[i] = kStandIn;
        }
    }
    return hidden;
}

void restoreProgramOptions(char** words, int count, const std::vector<char*>& hidden)
{
    size_t next = 0;
    for (int i = 0; i < count && next < hidden.size(); ++i) {
        if (words[i] == kStandIn)
            words[i] = hidden[next++];
    }
}

} // namespace trellis::internal
