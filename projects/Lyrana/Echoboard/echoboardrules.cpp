// The stage screen's command line, block display, menu states and status text.
#include "echoboardrules.h"

#include <FollowerCore/leaderstatus.h>

#include <cstring>

namespace echoboard {

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    // The tokens of the command line as one text split at blanks, tabs and line breaks.
    std::vector<std::string> tokens;
    for (const std::string& argument : arguments) {
        size_t start = 0;
        while (start < argument.size()) {
            const size_t begin = argument.find_first_not_of(" \t\r\n", start);
            if (begin == std::string::npos)
                break;
            const size_t end = argument.find_first_of(" \t\r\n", begin);
            tokens.push_back(argument.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
            start = end == std::string::npos ? argument.size() : end;
        }
    }
    CommandLine options;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (token == "--profile" && i + 1 < tokens.size())
            options.profileName = vell::VLString(tokens[++i]);
        else if (token == "--highlight-blocks")
            options.highlightBlocks = true;
        else if (token == "--no-highlight-blocks")
            options.highlightBlocks = false;
        else if (token == "--trace-state" && i + 1 < tokens.size())
            options.tracePath = tokens[++i];
        else if (token == "--help" || token == "-h")
            options.help = true;
    }
    return options;
}

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return parseCommandLine(arguments);
}

const char* usageText()
{
    return "Usage: Echoboard [--profile NAME] [--highlight-blocks | --no-highlight-blocks]\n"
           "                 [--trace-state FILE] [--help]\n\n"
           "The stage screen: one song window that follows the leader found on the local network.\n\n"
           "  --profile NAME         the display profile to use (else the stored one)\n"
           "  --highlight-blocks     highlight the block the leader selects, for this run\n"
           "  --no-highlight-blocks  do not, for this run\n"
           "  --trace-state FILE     write one line per leader message with the resulting state\n"
           "  --help                 show this text\n"
           "Other words are ignored.\n";
}

int blockForNewSong(bool blockMode, bool leaderBlockMode) noexcept
{
    return blockMode && leaderBlockMode ? kNoBlockYet : -1;
}

MenuState menuState(bool blockMode, bool blockHighlights, bool leadersKnown) noexcept
{
    MenuState state;
    state.selectLeaderEnabled = leadersKnown;
    state.blockModeChecked = blockMode;
    state.highlightsChecked = blockHighlights;
    state.highlightsEnabled = !blockMode;
    return state;
}

vell::VLString statusText(bool connected, bool loading, int32_t refusal)
{
    return followercore::statusText(connected, loading, refusal);
}

} // namespace echoboard
