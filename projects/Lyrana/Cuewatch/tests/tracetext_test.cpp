// The trace table of leader messages and the discovery lines.
#include <Cuewatch/tracetext.h>

#include <Hearth/advert.h>
#include <LeaderSync/leaderprotocol.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace cuewatch;
using vell::VLString;

namespace {

// One message and the lines it must give. An empty optional means the field is left out of the
// message altogether, which is not the same as sending 0 or -1: blackout with value 0 traces
// CLEAR, without a value it traces nothing.
struct Case {
    std::optional<int32_t> action, index, value;
    bool text = false, file = false;
    std::vector<std::string> lines;
};

// Adds only the fields the case sets. The song text and the file bytes are mere fillers, because
// the trace looks at whether those fields exist and never at their contents.
vell::VLMsg messageOf(const Case& c)
{
    vell::VLMsg message(leadersync::kLeaderMessageId);
    if (c.action)
        message.add(leadersync::kFieldAction, vell::VLValue(*c.action));
    if (c.index)
        message.add(leadersync::kFieldSongIndex, vell::VLValue(*c.index));
    if (c.value)
        message.add(leadersync::kFieldValue, vell::VLValue(*c.value));
    if (c.text)
        message.add(leadersync::kFieldSongText, vell::VLValue(VLString("<song/>")));
    if (c.file)
        message.add(leadersync::kFieldSongFileData, vell::VLValue(vell::VLBytes{1, 2, 3}));
    return message;
}

} // namespace

TEST(TraceText, OneTableForEveryLeaderMessage)
{
    // Columns are action, index, value, text, file and expected lines. Rows come in pairs where a
    // missing field matters: selecting with index 0 and value 5 reports 5, while index 5 without a
    // value reports nothing, since selection reads the value field. Removing without an index
    // still gives a line, with -1 in it.
    const std::vector<Case> cases = {
        {1, {}, 2, true, false, {"Adding song from text", "Transposing added song by 2"}},
        {1, {}, {}, false, true, {"Adding song from file"}},
        {1, {}, {}, false, false, {"Adding song (other)"}},
        {2, 4, {}, false, false, {"Removing song at index 4"}},
        {2, {}, {}, false, false, {"Removing song at index -1"}},
        {3, 0, 5, false, false, {"Selecting song at index 5"}},
        {3, 5, {}, false, false, {}},
        {4, 1, -3, false, false, {"Transposing song at index 1 by -3"}},
        {4, 1, {}, false, false, {}},
        {5, {}, {}, false, false, {"Clear song set"}},
        {6, {}, 2, false, false, {"Selecting song block 2"}},
        {7, {}, {}, false, false, {"Loading song set..."}},
        {8, {}, {}, false, false, {"Finished loading song set..."}},
        {11, {}, {}, false, false, {"Got heartbeat"}},
        {12, 3, {}, false, false, {"Moving song from 3 to -1"}},
        {13, {}, 1, false, false, {"Blackout: SET"}},
        {13, {}, 0, false, false, {"Blackout: CLEAR"}},
        {13, {}, {}, false, false, {}},
        {14, {}, 1, false, false, {"Leader mode: 1"}},
        {19, 2, {}, true, false, {"Updating song at index 2"}},
        {20, 2, 120, false, false, {"Setting song tempo at index 2 to 120"}},
        {20, {}, 120, false, false, {}},
        {17, {}, {}, false, false, {"Got other message with ID 17"}},
        {99, {}, {}, false, false, {"Got other message with ID 99"}},
        {{}, 1, 1, false, false, {"Got message without action code"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        for (const VLString& line : leaderMessageLines(messageOf(c)))
            lines.push_back(line.toUtf8());
        // The action is printed on failure to tell the rows apart; -1 there marks the row without
        // an action code.
        EXPECT_EQ(lines, c.lines) << "action " << c.action.value_or(-1);
    }
}

TEST(TraceText, DiscoveryAndListenerLines)
{
    util::VLAdvert advert;
    advert.title(VLString("Stage laptop"));
    // Host and port in the expected lines come out of this one string: "tcp:stage:10700" gives
    // stage and 10700.
    advert.set(VLString("connection"), vell::VLValue(VLString("tcp:stage:10700")));
    EXPECT_EQ(serviceAddedLine(advert).toUtf8(), "MSG_SERVICE_ADDED: Stage laptop on stage port 10700");
    EXPECT_EQ(serviceRemovedLine(advert).toUtf8(), "MSG_SERVICE_REMOVED: Stage laptop on stage port 10700");
    EXPECT_EQ(listenerLine(VLString("starting")).toUtf8(), "CuecallerListener - starting");
}
