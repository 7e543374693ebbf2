// The musicians' screen's string table holds every caption and prompt the program looks up.
#include "../../Stanzaview/tests/stringtablecheck.h"

#include <Cuetaker/panes.h>

#include <Stanzaview/leaderlistwnd.h>
#include <Stanzaview/profilelistwnd.h>

// Collects the keys that the bar buttons, the updates caption and the two list windows give for
// their texts, then checks them together against Cuetaker's string table.
TEST(CuetakerStringTable, EveryLookedUpTextIsShipped)
{
    std::vector<stringtabletest::Lookup> lookups;
    for (const cuetaker::BarButton& button : cuetaker::barButtons())
        lookups.push_back({"buttons", button.key});
    // The caption's key depends on whether the leader is followed, so both states are looked up.
    for (bool followLeader : {false, true})
        lookups.push_back({"buttons", cuetaker::updatesCaptionKey(followLeader)});
    lookups.push_back({"prompts", stanzaview::ProfileListWnd::kPromptKey});
    lookups.push_back({"prompts", stanzaview::LeaderListWnd::kPromptKey});
    stringtabletest::expectEveryTextShipped("Cuetaker", lookups);
}
