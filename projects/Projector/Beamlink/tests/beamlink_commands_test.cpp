// Every command of the client against the stub projector: the request it sends (id and
// fields in protocol order), what the projector then shows, the filter and images.
#include "beamlinktestsupport.h"

#include <Beamcore/projectorrequests.h>

using namespace beamcore;
using beamtest::BeamlinkTest;
using beamtest::fieldNumbers;
using vell::VLMsg;
using vell::VLString;

namespace {

// One row of the table: a client call and the request it must produce. The command is the bare
// number, which the test passes through requestId before comparing, and the fields list repeated
// numbers as often as they occur.
struct CommandCase {
    const char* name;
    // The folder is passed in so that the image rows can create the file they send; the other rows
    // ignore it.
    std::function<bool(Beamlink&, const beamtest::TempFolder&)> call;
    uint32_t command;
    std::vector<uint32_t> fields;
};

// Rows that pass this transition expect 39 and 40 at the end of their fields, while the same kinds
// of call without it expect neither.
const DisplayTransition kFade(TRANSITION_FADE, 400);

} // namespace

// Runs the rows one after the other over a single connection, so each row meets the projector as
// the rows before it left it.
TEST_F(BeamlinkTest, EveryCommandSendsItsFieldsInProtocolOrder)
{
    // Three texts travel as three 163, 20 pairs in one request, not as three requests. An image
    // name of "none" or an empty one turns the call into the clear command, which has no fields. A
    // new client command needs a row here.
    const std::vector<CommandCase> cases = {
        {"setText 3", [](Beamlink& c, auto&) { return c.setText(VLString("b"), VLString("h"), VLString("f")); },
         CMD_SET_TEXT, {163, 20, 163, 20, 163, 20}},
        {"setText region", [](Beamlink& c, auto&) { return c.setText(VLString("x"), 2, &kFade); }, CMD_SET_TEXT,
         {163, 20, 39, 40}},
        {"showAlert", [](Beamlink& c, auto&) { return c.showAlert(VLString("a"), 1000); }, CMD_SHOW_ALERT, {20, 164}},
        {"setHAlign", [](Beamlink& c, auto&) { return c.setHAlign(1, 2, &kFade); }, CMD_SET_HALIGN, {163, 14, 39, 40}},
        {"setVAlign", [](Beamlink& c, auto&) { return c.setVAlign(0, 1); }, CMD_SET_VALIGN, {163, 14}},
        {"setTextColor", [](Beamlink& c, auto&) { return c.setTextColor(1, 0xFF); }, CMD_SET_TEXT_COLOR, {163, 14}},
        {"setTextStyle", [](Beamlink& c, auto&) { return c.setTextStyle(0, VLString("F"), 0x1000, 10, 20); },
         CMD_SET_TEXT_STYLE, {163, 24, 25, 26, 27}},
        {"setBackgroundColor", [](Beamlink& c, auto&) { return c.setBackgroundColor(0x123456); },
         CMD_SET_BACKGROUND_COLOR, {14}},
        {"setDisplayActive", [](Beamlink& c, auto&) { return c.setDisplayActive(false); }, CMD_SET_ACTIVE, {14}},
        {"setDisplayBlack", [](Beamlink& c, auto&) { return c.setDisplayBlack(true, &kFade); }, CMD_SET_BLACK,
         {14, 39, 40}},
        {"setDisplayFreeze", [](Beamlink& c, auto&) { return c.setDisplayFreeze(true); }, CMD_SET_FREEZE, {14}},
        {"setTransistion", [](Beamlink& c, auto&) { return c.setTransistion(1, 400); }, CMD_SET_TRANSITION,
         {39, 40, 17}},
        {"setNextDisplayTransition", [](Beamlink& c, auto&) { return c.setNextDisplayTransition(kFade); },
         CMD_SET_TRANSITION, {39, 40, 17}},
        {"clear background", [](Beamlink& c, auto&) { return c.setBackgroundImage(VLString("none"), 0); },
         CMD_CLEAR_BACKGROUND_IMAGE, {}},
        {"clear foreground", [](Beamlink& c, auto&) { return c.setForegroundImage(VLString(), 0); },
         CMD_CLEAR_FOREGROUND_IMAGE, {}},
        {"background image",
         [](Beamlink& c, auto& f) { return c.setBackgroundImage(f.file("bg.png", "PNGDATA"), IMAGE_FIT, &kFade); },
         CMD_SET_BACKGROUND_IMAGE, {21, 22, 23, 172, 39, 40}},
        {"foreground image", [](Beamlink& c, auto& f) { return c.setForegroundImage(f.file("logo.gif", "GIF"), 0); },
         CMD_SET_FOREGROUND_IMAGE, {21, 22, 23, 172}},
        {"local background", [](Beamlink& c, auto& f) { return c.setLocalBackgroundImage(f.file("l.jpg", "J"), &kFade); },
         CMD_SET_LOCAL_BACKGROUND_IMAGE, {21, 39, 40}},
        {"mediaPlay", [](Beamlink& c, auto&) { return c.mediaPlay(); }, CMD_MEDIA_COMMAND, {13, 14}},
        {"mediaSetVolume", [](Beamlink& c, auto&) { return c.mediaSetVolume(40); }, CMD_MEDIA_COMMAND, {13, 14}},
        {"mediaOpen", [](Beamlink& c, auto&) { return c.mediaOpen(VLString("song.mp3")); }, CMD_MEDIA_OPEN, {14}},
        {"pptOpen", [](Beamlink& c, auto&) { return c.pptOpen(VLString("talk.odp")); }, CMD_PPT_COMMAND, {13, 14}},
        {"pptClose", [](Beamlink& c, auto&) { return c.pptClose(); }, CMD_PPT_COMMAND, {13}},
        {"browserOpen", [](Beamlink& c, auto&) { return c.browserOpen(VLString("https://example.org")); },
         CMD_BROWSER_COMMAND, {13, 14}},
        {"browserClose", [](Beamlink& c, auto&) { return c.browserClose(); }, CMD_BROWSER_COMMAND, {13}},
        {"shutdown", [](Beamlink& c, auto&) { return c.shutdown(); }, CMD_SHUTDOWN, {}},
        {"updateDisplayStatus", [](Beamlink& c, auto&) { return c.updateDisplayStatus(); }, CMD_GET_STATUS, {}},
        {"getDisplaySettings", [](Beamlink& c, auto&) { DisplayStatus s; return c.getDisplaySettings(s); },
         CMD_GET_SETTINGS, {}},
    };
    // Requests are numbered from 1, hence the increment before use. The pairing holds only while
    // each call sends exactly one request: a call that sent two would shift every later row.
    size_t count = 0;
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed expectation does not stop the loop, so one run reports all rows that differ;
        // the trace names the row and the status is printed in hex.
        EXPECT_TRUE(c.call(client, folder)) << std::hex << client.status();
        const VLMsg request = requestNumber(++count);
        EXPECT_EQ(request.id(), requestId(c.command));
        // Comparing the whole list catches a missing, extra, repeated or misplaced field alike.
        EXPECT_EQ(fieldNumbers(request), c.fields);
    }
    // The shutdown row is followed by two more requests, so this also shows that the stub notes a
    // shutdown but goes on answering on the same connection.
    EXPECT_TRUE(stub.shutdownRequested());
    EXPECT_TRUE(client.isConnected());
}

// Looks at each change from both sides: what the stub holds, and what the client cached without
// asking for the status again.
TEST_F(BeamlinkTest, CommandsChangeTheProjectorAndTheCachedStatus)
{
    // Black is switched on first so that the text below has something to end: the flag must be
    // gone after setText, although no command switched it off.
    ASSERT_TRUE(client.setDisplayBlack(true));
    EXPECT_TRUE(client.displayStatus().isFlagSet(DS_BLACK)); // updated from the reply
    ASSERT_TRUE(client.setText(VLString("Body"), VLString("Head"), VLString("Foot")));
    EXPECT_EQ(stub.regionText(REGION_HEADER).toUtf8(), "Head");
    EXPECT_FALSE(client.displayStatus().isFlagSet(DS_BLACK));
    EXPECT_EQ(client.displayStatus().text().toUtf8(), "Body");
    ASSERT_TRUE(client.setTextColor(REGION_FOOTER, 0x00FF00));
    ASSERT_TRUE(client.setHAlign(REGION_BODY, 1));
    // A colour with all 32 bits set would show up a value cut short or changed on its way through
    // the message.
    ASSERT_TRUE(client.setBackgroundColor(0xFFFFFFFF));
    // The last argument is the size, read back as 48.0 below.
    ASSERT_TRUE(client.setTextStyle(REGION_HEADER, VLString("Liberation Serif"), 0x3000, 0, 48));
    ASSERT_TRUE(client.setDisplayActive(false));
    ASSERT_TRUE(client.mediaSetVolume(35));

    // Fetched after the last command, so these checks also show that no later command undid an
    // earlier one.
    const DisplayStatus shown = stub.status();
    EXPECT_EQ(shown.colorText(REGION_FOOTER), 0x00FF00u);
    EXPECT_EQ(shown.displayFont(REGION_BODY).hAlign(), 1);
    EXPECT_EQ(shown.colorPageBackground(), 0xFFFFFFFFu);
    EXPECT_EQ(shown.displayFont(REGION_HEADER).name().toUtf8(), "Liberation Serif");
    // The flag is the reverse of the argument: setDisplayActive(false) sets DS_INACTIVE.
    EXPECT_TRUE(shown.isFlagSet(DS_INACTIVE));

    DisplayFont font;
    // The start values differ from the expected results, so the checks pass only if the getters
    // really write to their arguments.
    int align = -1, volume = -1;
    Color page = 0;
    EXPECT_TRUE(client.getDisplayFont(REGION_HEADER, font));
    EXPECT_EQ(font.size(), 48.0);
    // A region number that does not exist makes the getter return false instead of handing out
    // some other region's font.
    EXPECT_FALSE(client.getDisplayFont(7, font));
    EXPECT_TRUE(client.getHAlign(REGION_BODY, align));
    EXPECT_EQ(align, 1);
    EXPECT_TRUE(client.getBackgroundColor(page));
    EXPECT_EQ(page, 0xFFFFFFFFu);
    EXPECT_TRUE(client.mediaGetVolume(volume));
    EXPECT_EQ(volume, 35);
}

TEST_F(BeamlinkTest, VersionTextsAreJoinedByOneBlank)
{
    VLString version;
    ASSERT_TRUE(client.getVersionInfo(version));
    // Without version texts the result is empty, not a lone blank, and the request still counts as
    // successful.
    EXPECT_TRUE(version.isEmpty());
    stub.setVersionTexts(VLString("Projector"), VLString("1.0.5"));
    ASSERT_TRUE(client.getVersionInfo(version));
    EXPECT_EQ(version.toUtf8(), "Projector 1.0.5");
}

TEST_F(BeamlinkTest, FilteredKindsSendNothingAndKeepTheStatus)
{
    // A set bit holds back its kind. Headers, footers and alerts are left out because their bits
    // change or empty a request instead of suppressing it, which the next test covers.
    client.setFilter(FILTER_ALL & ~(FILTER_HEADERS | FILTER_FOOTERS | FILTER_ALERTS));
    EXPECT_TRUE(client.setHAlign(0, 1));
    EXPECT_TRUE(client.setTextColor(0, 1));
    EXPECT_TRUE(client.setBackgroundColor(1));
    // The file does not exist and the call still succeeds, so the filter must be applied before
    // the file is looked for. Unfiltered, a missing file fails with VL_STATUS_NOT_FOUND.
    EXPECT_TRUE(client.setBackgroundImage(VLString("/no/such/file.png"), 0));
    EXPECT_TRUE(client.setTransistion(1, 100));
    EXPECT_TRUE(client.setForegroundImage(VLString("none"), 0));
    EXPECT_TRUE(client.mediaPlay());
    EXPECT_TRUE(client.browserClose());
    // A filtered call returns true like one that was carried out, so only the stub's count shows
    // that nothing was sent.
    EXPECT_EQ(stub.requestCount(), 0u);

    // Transitions filtered: no request carries 39 or 40.
    ASSERT_TRUE(client.setText(VLString("t"), 0, &kFade));
    EXPECT_EQ(fieldNumbers(requestNumber(1)), (std::vector<uint32_t>{163, 20}));
}

TEST_F(BeamlinkTest, HeaderFooterAndAlertBitsShapeTheirRequests)
{
    client.setFilter(FILTER_HEADERS);
    ASSERT_TRUE(client.setText(VLString("body"), VLString("head"), VLString("foot")));
    const VLMsg text = requestNumber(1);
    // Only the header's pair is gone; body and footer keep their order, which makes four fields
    // instead of six.
    EXPECT_EQ(fieldNumbers(text), (std::vector<uint32_t>{163, 20, 163, 20}));
    // getField counts from 0: fields 0 and 1 belong to the body, 2 is the footer's region number
    // and 3 its text.
    EXPECT_EQ(text.getField(2).value.toInt(), REGION_FOOTER);
    EXPECT_EQ(text.getField(3).value.toString().toUtf8(), "foot");

    client.setFilter(FILTER_ALERTS);
    EXPECT_TRUE(client.showAlert(VLString("Car BX-12"), 5000));
    // Unlike the kinds in the test before, a filtered alert still goes out, but without any
    // fields. That is why this is request number 2 and why there is an outcome to read.
    EXPECT_EQ(requestNumber(2).getFieldCount(), 0);
    EXPECT_EQ(client.lastOutcome(), OUTCOME_IGNORED); // answered, nothing applied
}

TEST_F(BeamlinkTest, ImagesAreSentWholeOrRefusedBeforeSending)
{
    // The length is given because the data holds a zero byte: without it the string would end
    // after 8 of the 11 bytes, and the test would miss an image cut off at that point.
    const std::string bytes("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
    ASSERT_TRUE(client.setBackgroundImage(folder.file("cross.png", bytes), IMAGE_TILE));
    const VLMsg request = requestNumber(1);
    EXPECT_EQ(request.getUInt64(FLD_IMAGE_SIZE), bytes.size());
    EXPECT_EQ(request.getBytes(FLD_IMAGE_DATA), vell::VLBytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(request.getInt(FLD_IMAGE_MODE), IMAGE_TILE);
    EXPECT_EQ(stub.lastImageBytes(), bytes.size());

    // "None" is a file name like any other: without such a file nothing is sent.
    EXPECT_FALSE(client.setBackgroundImage(folder.path("None"), 0));
    EXPECT_EQ(client.status(), VL_STATUS_NOT_FOUND);
    EXPECT_FALSE(client.setForegroundImage(folder.path(""), 0)); // a folder, not a file
    EXPECT_EQ(client.status(), VL_STATUS_NOT_FOUND);
    // The client checks for the file here too, although this command sends only its name and no
    // image data.
    EXPECT_FALSE(client.setLocalBackgroundImage(folder.path("missing.jpg")));
    EXPECT_EQ(client.status(), VL_STATUS_NOT_FOUND);

    // Larger than one frame can carry: refused with its own status, connection kept.
    const VLString huge = folder.file("huge.png", std::string(), 17u * 1024u * 1024u);
    EXPECT_FALSE(client.setForegroundImage(huge, 0));
    EXPECT_EQ(client.status(), VL_STATUS_TOO_LARGE);
    EXPECT_TRUE(client.isConnected());
    // Only cross.png was sent: none of the four refused calls reached the projector.
    EXPECT_EQ(stub.requestCount(), 1u);

    // The projector's refusal is readable although field 1 stays 0.
    EXPECT_TRUE(client.setBackgroundImage(folder.file("run.sh", "#!/bin/sh"), 0));
    EXPECT_EQ(client.lastOutcome(), OUTCOME_REFUSED_UNSAFE);
    EXPECT_TRUE(client.mediaOpen(VLString("song.mp3")));
    EXPECT_EQ(client.lastOutcome(), OUTCOME_COMPONENT_MISSING);
}

// Sends the same settings under four filters and checks, part by part, whether the request carries
// the given value or the cached one.
TEST_F(BeamlinkTest, DisplaySettingsMergeAsTheFilterAllows)
{
    ASSERT_TRUE(client.updateDisplayStatus());
    // A copy, because the client's cached status changes with the replies in the loop, while every
    // row compares with the starting state.
    const DisplayStatus cached = client.displayStatus();
    DisplayStatus given = cached;
    // Each region gets the given font, so the one region checked below differs from the cache in
    // both face and colours.
    for (int r = 0; r < REGION_COUNT; ++r) {
        DisplayFont font;
        font.name(VLString("Given"));
        font.colorText(0x0000AA);
        font.colorBackground(0x00AA00);
        given.setDisplayFont(r, font);
    }
    given.flags(DS_FROZEN);
    given.colorPageBackground(0x222222);
    given.setDisplayTransition(kFade);

    // A set bit keeps the cached value, a clear one lets the given value through. With only
    // FILTER_TEXT_STYLES the face stays Arial and the colour becomes 0x0000AA. The frozen flag
    // follows the text style bit, not the colour bit.
    const struct {
        int32_t filter;
        const char* face;
        Color text;
        bool frozen;
    } cases[] = {
        {FILTER_TEXT_STYLES | FILTER_TEXT_COLORS, "Arial", cached.colorText(0), false},
        {FILTER_TEXT_STYLES, "Arial", 0x0000AA, false},
        {FILTER_TEXT_COLORS, "Given", cached.colorText(0), true},
        {0, "Given", 0x0000AA, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // The filter is cleared before restoring, or it would hold back parts of the restore and
        // leave the row before in place. The status is then read again so that the merge starts
        // from the restored values.
        client.setFilter(0);
        ASSERT_TRUE(client.setDisplaySettings(cached)); // the projector as it was
        ASSERT_TRUE(client.updateDisplayStatus());
        client.setFilter(c.filter);
        // The restore sends requests of its own, so the row counts from here: the settings are the
        // first request after this point.
        const size_t before = stub.requestCount();
        EXPECT_TRUE(client.setDisplaySettings(given));
        EXPECT_TRUE(client.isDisplayStatusValid());
        DisplayStatus sent;
        // Reads the message itself instead of the stub's status, so the check is on what the
        // client merged, not on what the stub made of it.
        sent.readFromMsg(requestNumber(before + 1));
        EXPECT_EQ(sent.displayFont(3).name().toUtf8(), c.face);
        EXPECT_EQ(sent.colorText(3), c.text);
        EXPECT_EQ(sent.isFlagSet(DS_FROZEN), c.frozen);
        // The page colour comes from the given settings in all four rows; neither of the two bits
        // used here holds it back.
        EXPECT_EQ(sent.colorPageBackground(), 0x222222u);
        EXPECT_EQ(sent.name(), cached.name()); // identity always from the cache
    }
}

TEST_F(BeamlinkTest, FontAndTransitionGoThroughTheSettings)
{
    DisplayFont font;
    font.name(VLString("DejaVu Sans"));
    font.size(60);
    ASSERT_TRUE(client.setDisplayFont(REGION_ALERT, font));
    ASSERT_TRUE(client.setDisplayTransition(kFade));
    const DisplayStatus shown = stub.status();
    // The transition was set after the font, and both arrive as whole settings, so this also
    // checks that the second call did not put the old font back.
    EXPECT_EQ(shown.displayFont(REGION_ALERT), font);
    DisplayTransition transition;
    shown.getDisplayTransition(transition);
    EXPECT_EQ(transition, kFade);
    const std::vector<VLMsg> requests = stub.requests();
    // Two calls with a read and a write each make four requests. The check is an ASSERT because
    // the index size() - 2 below needs at least two.
    ASSERT_GE(requests.size(), 4u);
    // The current settings are fetched before the changed ones are sent, so the parts the call
    // does not touch come from the projector's present state.
    EXPECT_EQ(commandOf(requests[requests.size() - 2].id()), CMD_GET_SETTINGS);
    EXPECT_EQ(commandOf(requests.back().id()), CMD_SET_SETTINGS);
}
