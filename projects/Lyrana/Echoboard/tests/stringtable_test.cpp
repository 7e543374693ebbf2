// The stage screen's string table holds the prompts of both choosers it opens.
#include "../../Stanzaview/tests/stringtablecheck.h"

#include <Stanzaview/leaderlistwnd.h>
#include <Stanzaview/profilelistwnd.h>

TEST(EchoboardStringTable, EveryLookedUpTextIsShipped)
{
    stringtabletest::expectEveryTextShipped("Echoboard",
                                            {{"prompts", stanzaview::ProfileListWnd::kPromptKey},
                                             {"prompts", stanzaview::LeaderListWnd::kPromptKey}});
}
