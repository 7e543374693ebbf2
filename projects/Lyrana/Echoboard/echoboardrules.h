/* The stage screen's rules as pure functions: the command line, the block a newly shown song
 * starts with, the context menu's states and the status text drawn instead of the song. */
#ifndef ECHOBOARD_ECHOBOARDRULES_H
#define ECHOBOARD_ECHOBOARDRULES_H

#include <vellrt/vlstring.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace echoboard {

/* The command line. The arguments are taken as the program's command line split at blanks,
 * tabs and line breaks. */
struct CommandLine {
    // The name after "--profile"; none when it is the last token.
    std::optional<vell::VLString> profileName;
    // "--highlight-blocks" / "--no-highlight-blocks" for this run (the last one wins).
    std::optional<bool> highlightBlocks;
    bool help = false;
    std::string tracePath;   // "--trace-state FILE"
};
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
CommandLine parseCommandLine(int argc, const char* const* argv);
const char* usageText();

/* The block a shown song starts with: 9999 (none until the leader selects one) while the block
 * mode option and the leader's block mode are both on, else -1 (the whole song). */
inline constexpr int kNoBlockYet = 9999;
int blockForNewSong(bool blockMode, bool leaderBlockMode) noexcept;

/* Context menu 310. */
enum MenuCommand : int {
    kCmdSelectProfile = 32773,
    kCmdBlockMode = 32775,
    kCmdShowBlockHighlights = 32777,
    kCmdSelectLeader = 32778,
    kCmdExit = 57665,
    kCmdBlackout = 18,
};
struct MenuState {
    bool selectLeaderEnabled = false;
    bool blockModeChecked = false;
    bool highlightsChecked = false;
    bool highlightsEnabled = true;
    bool operator==(const MenuState&) const = default;
};
MenuState menuState(bool blockMode, bool blockHighlights, bool leadersKnown) noexcept;

/* followercore::statusText: the leader's refusal or "Waiting for connection to leader..."
 * while not connected, else "Loading Song Set..." while a set is loading, else empty (the song
 * is drawn). */
vell::VLString statusText(bool connected, bool loading, int32_t refusal = 0);

} // namespace echoboard

#endif
