// The leader program's string table holds every caption and question the program looks up.
#include "../../Stanzaview/tests/stringtablecheck.h"

#include <Cuecaller/controllers/leadercontroller.h>
#include <Cuecaller/windows/controlwnd.h>

#include <Stanzaview/profilelistwnd.h>

// Collects the string-table section and key of the texts the leader looks up and has the shared
// checker test them against the "Cuecaller" table. The keys come from the program's own functions
// and constants, so a key renamed there is followed here.
TEST(CuecallerStringTable, EveryLookedUpTextIsShipped)
{
    std::vector<stringtabletest::Lookup> lookups;
    for (const cuecaller::ControlButtonSpec& spec : cuecaller::controlButtons())
        lookups.push_back({"buttons", spec.captionKey});
    for (cuecaller::SwitchButton button :
         {cuecaller::SwitchButton::Updates, cuecaller::SwitchButton::Mode, cuecaller::SwitchButton::Sequence}) {
        // The button table holds one caption key for each switch button; both states are asked for
        // here.
        for (bool on : {false, true})
            lookups.push_back({"buttons", cuecaller::switchLook(button, on).captionKey});
    }
    lookups.push_back({"prompts", cuecaller::kSongSetNotSavedKey});
    lookups.push_back({"prompts", stanzaview::ProfileListWnd::kPromptKey});
    stringtabletest::expectEveryTextShipped("Cuecaller", lookups);
}
