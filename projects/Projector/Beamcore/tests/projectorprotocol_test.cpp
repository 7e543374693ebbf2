// The projector command protocol: id tables, each builder read back by its parser, the
// checks on values from the network, transactions, the reply form, filter kinds and the
// peer rules of the projectors' server.
#include <Beamcore/displaystatus.h>
#include <Beamcore/projectoraccess.h>
#include <Beamcore/projectorrequests.h>

#include <vellrt/vlmsgcodec.h>

#include <gtest/gtest.h>

using namespace beamcore;
using vell::VLIPAddress;
using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

TEST(ProjectorProtocolTest, RequestAndReplyIds)
{
    const struct {
        uint32_t command, request, reply;
    } cases[] = {
        {CMD_GET_VERSION, 0x20000100, 0x10000100}, {CMD_SHUTDOWN, 0x20000101, 0x10000101},
        {CMD_TRANSACTION, 0x2000010D, 0x1000010D}, {CMD_SET_TEXT, 0x20000200, 0x10000200},
        {CMD_SET_SETTINGS, 0x20000212, 0x10000212}, {CMD_BROWSER_COMMAND, 0x20000228, 0x10000228},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(requestId(c.command), c.request);
        EXPECT_EQ(replyId(c.command), c.reply);
        EXPECT_EQ(commandOf(c.request), c.command);
        EXPECT_TRUE(isReplyIdFor(c.reply, c.command));
        EXPECT_FALSE(isReplyIdFor(c.request, c.command));
        EXPECT_FALSE(isReplyIdFor(c.reply + 1, c.command));
        EXPECT_FALSE(isReplyIdFor(0x30000000 | c.command, c.command));
    }
    EXPECT_TRUE(isReplyIdFor(0x1FFFFFFF, 0x0FFFFFFF));
}

TEST(ProjectorProtocolTest, SetTextPairsAndRegionsOutsideTheFour)
{
    VLMsg request;
    buildSetText(request, {{0, VLString("a")}, {2, VLString("b")}});
    ASSERT_EQ(request.getFieldCount(), 4);
    EXPECT_EQ(request.getField(0).number, FLD_REGION);
    EXPECT_EQ(request.getField(1).number, FLD_TEXT);

    VLMsg mixed;
    mixed.add(FLD_TEXT, VLString("a")).add(FLD_REGION, int32_t(2)).add(FLD_TEXT, VLString("b"));
    mixed.add(FLD_REGION, int32_t(9)).add(FLD_TEXT, VLString("lost")).add(FLD_REGION, int32_t(1));
    mixed.add(FLD_TEXT, VLString("c"));
    std::vector<RegionText> texts;
    bool outOfRange = false;
    ASSERT_TRUE(parseSetText(mixed, texts, &outOfRange));
    EXPECT_TRUE(outOfRange);
    const std::vector<RegionText> expected{{0, VLString("a")}, {2, VLString("b")}, {1, VLString("c")}};
    EXPECT_EQ(texts, expected);
    EXPECT_FALSE(parseSetText(VLMsg(), texts));
}

TEST(ProjectorProtocolTest, BuildersReadBackThroughTheParsers)
{
    VLMsg colour;
    buildRegionValue(colour, 3, int32_t(0xFF00FF));
    int32_t region = -1, value = -1;
    ASSERT_TRUE(parseRegionValue(colour, region, value));
    EXPECT_EQ(region, 3);
    EXPECT_EQ(value, 0xFF00FF);

    VLMsg image;
    buildImage(image, VLString("/pics/cross.PNG"), vell::VLBytes{1, 2, 3, 4}, IMAGE_TILE);
    appendTransition(image, DisplayTransition(1, 300));
    EXPECT_EQ(image.getField(1).value.type(), VLValue::Type::UInt); // 22: byte count
    ImageRequest parsed;
    ASSERT_TRUE(parseImage(image, parsed));
    EXPECT_EQ(parsed.bytes, (vell::VLBytes{1, 2, 3, 4}));
    EXPECT_EQ(parsed.mode, IMAGE_TILE);
    EXPECT_EQ(readTransition(image), DisplayTransition(1, 300));

    VLMsg style;
    buildTextStyle(style, 1, VLString("Liberation Sans"), 0x3000, 12.0, 40.0);
    TextStyleRequest textStyle;
    ASSERT_TRUE(parseTextStyle(style, textStyle));
    EXPECT_EQ(textStyle.face.toUtf8(), "Liberation Sans");
    EXPECT_EQ(textStyle.style, 0x3000u);
    EXPECT_EQ(textStyle.size, 40.0);

    VLMsg transition;
    buildSetTransition(transition, DisplayTransition(1, 500), TRANSITION_KIND_NEXT);
    EXPECT_EQ(transition.getField(2).number, FLD_TYPE);
    DisplayTransition t;
    int32_t kind = -1;
    ASSERT_TRUE(parseSetTransition(transition, t, kind));
    EXPECT_EQ(kind, TRANSITION_KIND_NEXT);
    EXPECT_EQ(t, DisplayTransition(1, 500));

    VLMsg alert;
    buildAlert(alert, VLString("Car BX-12"), 5000);
    AlertRequest parsedAlert;
    ASSERT_TRUE(parseAlert(alert, parsedAlert));
    EXPECT_EQ(parsedAlert.text->toUtf8(), "Car BX-12");
    EXPECT_EQ(parsedAlert.displayMs, 5000);

    VLMsg ppt;
    buildSubcommand(ppt, PPT_OPEN, VLValue(VLString("talk.odp")));
    int32_t sub = 0;
    VLValue pptValue;
    ASSERT_TRUE(parseSubcommand(ppt, sub, pptValue));
    EXPECT_EQ(sub, PPT_OPEN);
    EXPECT_EQ(pptValue.toString().toUtf8(), "talk.odp");
}

TEST(ProjectorProtocolTest, ParsersRefuseWhatTheCommandCannotUse)
{
    int32_t region = 0, value = 0;
    VLMsg badRegion;
    badRegion.add(FLD_REGION, int32_t(4)).add(FLD_VALUE, int32_t(1));
    EXPECT_FALSE(parseRegionValue(badRegion, region, value));
    VLMsg onlyRegion;
    onlyRegion.add(FLD_REGION, int32_t(1));
    EXPECT_FALSE(parseRegionValue(onlyRegion, region, value));

    // A byte count larger than the bytes never reads past them; a smaller one cuts them.
    ImageRequest image;
    VLMsg overclaim;
    overclaim.add(FLD_IMAGE_PATH, VLString("a.png")).add(FLD_IMAGE_SIZE, uint64_t(1) << 40);
    overclaim.add(FLD_IMAGE_DATA, VLValue(vell::VLBytes{9, 9}));
    ASSERT_TRUE(parseImage(overclaim, image));
    EXPECT_EQ(image.bytes.size(), 2u);
    EXPECT_EQ(image.mode, IMAGE_STRETCH);
    VLMsg underclaim;
    underclaim.add(FLD_IMAGE_PATH, VLString("a.png")).add(FLD_IMAGE_SIZE, int32_t(1));
    underclaim.add(FLD_IMAGE_DATA, VLValue(vell::VLBytes{7, 8, 9}));
    ASSERT_TRUE(parseImage(underclaim, image));
    EXPECT_EQ(image.bytes, vell::VLBytes{7});

    DisplayTransition t;
    int32_t kind = 0;
    VLMsg single;
    single.add(FLD_TRANSITION_TYPE, int32_t(1));
    EXPECT_FALSE(parseSetTransition(single, t, kind));
    TextStyleRequest style;
    VLMsg styleBadRegion;
    buildTextStyle(styleBadRegion, -1, VLString("x"), 0, 0, 10);
    EXPECT_FALSE(parseTextStyle(styleBadRegion, style));
    AlertRequest alert;
    EXPECT_FALSE(parseAlert(VLMsg(), alert));

    VLMsg negative;
    negative.add(FLD_TRANSITION_TYPE, int32_t(-1)).add(FLD_TRANSITION_DURATION, int32_t(300));
    EXPECT_FALSE(readTransition(negative).has_value());
    VLMsg noDuration;
    noDuration.add(FLD_TRANSITION_TYPE, int32_t(1)).add(FLD_TRANSITION_DURATION, int32_t(-5));
    EXPECT_EQ(readTransition(noDuration), DisplayTransition(1, 0));
}

TEST(ProjectorProtocolTest, TransactionItemsTravelWholeAndBadItemsAreSkipped)
{
    VLMsg text;
    buildSetText(text, {{1, VLString("Header")}});
    VLMsg transaction;
    appendTransactionItem(transaction, text, CMD_SET_TEXT);
    transaction.add(FLD_TRANSACTION_ITEM, VLValue(vell::VLBytes{1, 2, 3})); // not a frame
    VLMsg encodedItem(CMD_SET_BLACK);
    encodedItem.add(FLD_VALUE, int32_t(1));
    transaction.add(FLD_TRANSACTION_ITEM, VLValue(vell::VLMsgCodec::encode(encodedItem)));

    // The whole transaction survives the byte form.
    VLMsg received;
    ASSERT_EQ(vell::VLMsgCodec::decode(vell::VLMsgCodec::encode(transaction), received), VL_STATUS_SUCCESS);
    const std::vector<VLMsg> items = parseTransaction(received);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id(), CMD_SET_TEXT);
    EXPECT_EQ(items[0].getString(FLD_TEXT).toUtf8(), "Header");
    EXPECT_EQ(items[1], encodedItem);
}

TEST(ProjectorProtocolTest, ReplyKeepsResultZeroAndCarriesTheOutcomeAndStatus)
{
    DisplayStatus status;
    status.name(VLString("P1"));
    const VLMsg reply = buildReply(0x30000212, status, OUTCOME_FILTERED);
    EXPECT_EQ(reply.id(), 0x10000212u);
    ASSERT_EQ(reply.getFieldCount(), 2 + DisplayStatus::kMessageFieldCount);
    EXPECT_EQ(reply.getField(0).number, FLD_RESULT);
    EXPECT_EQ(reply.getInt(FLD_RESULT, -1), 0);
    EXPECT_EQ(reply.getField(1).number, FLD_OUTCOME);
    EXPECT_EQ(reply.getInt(FLD_OUTCOME), OUTCOME_FILTERED);
    DisplayStatus back;
    back.readFromMsg(reply);
    EXPECT_EQ(back.name().toUtf8(), "P1");
    EXPECT_EQ(readOutcomeReason(reply), VLString()) << "a reply without a reason, as older projectors send";
}

// The reason of a refusal travels in field 5 after the outcome, only with a refusal. A peer that
// does not know the field reads the rest of the reply as before; one that does reads at most
// kMaxReasonChars of it, on one line.
TEST(ProjectorProtocolTest, ARefusalsReasonTravelsInAFieldOlderPeersSkip)
{
    DisplayStatus status;
    status.name(VLString("P1"));
    status.text(VLString("Welcome"));
    const VLString reason("the browser engine needs OpenGL, which this display does not offer");
    const VLMsg refused = buildReply(requestId(CMD_BROWSER_COMMAND), status, OUTCOME_COMPONENT_MISSING, reason);
    ASSERT_EQ(refused.getFieldCount(), 3 + DisplayStatus::kMessageFieldCount);
    EXPECT_EQ(refused.getField(2).number, FLD_OUTCOME_REASON);
    VLMsg received;
    ASSERT_EQ(vell::VLMsgCodec::decode(vell::VLMsgCodec::encode(refused), received), VL_STATUS_SUCCESS);
    EXPECT_EQ(readOutcomeReason(received), reason);
    // What an older peer reads: field 1, field 2 and the status, all as without the reason.
    EXPECT_EQ(received.getInt(FLD_RESULT, -1), 0);
    EXPECT_EQ(received.getInt(FLD_OUTCOME), OUTCOME_COMPONENT_MISSING);
    DisplayStatus back;
    back.readFromMsg(received);
    EXPECT_EQ(back.name().toUtf8(), "P1");
    EXPECT_EQ(back.text().toUtf8(), "Welcome");

    EXPECT_FALSE(buildReply(requestId(CMD_SET_TEXT), status, OUTCOME_APPLIED, reason).hasField(FLD_OUTCOME_REASON))
        << "an applied request has nothing to explain";

    const auto replyWith = [](const VLValue& value) {
        VLMsg reply(replyId(CMD_BROWSER_COMMAND));
        reply.add(FLD_RESULT, int32_t(0)).add(FLD_OUTCOME, int32_t(OUTCOME_COMPONENT_MISSING));
        reply.add(FLD_OUTCOME_REASON, value);
        return reply;
    };
    const std::u16string emoji = u"\U0001F600";
    const struct {
        const char* what;
        VLValue sent;
        VLString read;
    } cases[] = {
        {"line breaks and controls", VLValue(VLString("no\nOpenGL\there\x1b")), VLString("no OpenGL here ")},
        {"a long text", VLValue(VLString(std::string(100000, 'x'))), VLString(std::string(kMaxReasonChars, 'x'))},
        {"a character cut in half at the limit",
         VLValue(VLString(std::u16string(kMaxReasonChars - 1, u'x') + emoji)),
         VLString(std::u16string(kMaxReasonChars - 1, u'x'))},
        {"no text", VLValue(int32_t(7)), VLString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readOutcomeReason(replyWith(c.sent)), c.read) << c.what;
}

// What the content told travels in fields 6 and 7, with any outcome; a peer that does not know
// them reads the reply as before, one that does reads them as it reads field 5.
TEST(ProjectorProtocolTest, ContentNotesTravelInFieldsOlderPeersSkip)
{
    DisplayStatus status;
    status.text(VLString("Welcome"));
    const ContentNotes notes{VLString("the page could not be loaded:\nrefused"), VLString("the page said: one")};
    VLMsg received;
    ASSERT_EQ(vell::VLMsgCodec::decode(vell::VLMsgCodec::encode(buildReply(requestId(CMD_GET_STATUS), status,
                                                                           OUTCOME_APPLIED, VLString(), notes)),
                                       received),
              VL_STATUS_SUCCESS);
    EXPECT_EQ(readContentNotes(received).failure, VLString("the page could not be loaded: refused"));
    EXPECT_EQ(readContentNotes(received).message, notes.message);
    EXPECT_EQ(received.getInt(FLD_RESULT, -1), 0);
    EXPECT_EQ(received.getInt(FLD_OUTCOME, -1), OUTCOME_APPLIED);
    DisplayStatus back;
    back.readFromMsg(received);
    EXPECT_EQ(back.text().toUtf8(), "Welcome");

    const VLMsg quiet = buildReply(requestId(CMD_GET_STATUS), status, OUTCOME_APPLIED);
    EXPECT_EQ(quiet.getFieldCount(), 2 + DisplayStatus::kMessageFieldCount) << "nothing told, nothing sent";
    EXPECT_TRUE(readContentNotes(quiet).failure.isEmpty());
    EXPECT_TRUE(readContentNotes(quiet).message.isEmpty());
}

// A text over the limits is told with the limit it passes and by how much.
TEST(ProjectorProtocolTest, ATextOverTheLimitsSaysWhichAndByHowMuch)
{
    const struct {
        VLString text;
        const char* told;
    } cases[] = {
        {VLString(std::string(size_t(kMaxTextChars), 'x')), ""},
        {VLString(std::string(size_t(kMaxTextLines - 1), '\n')), ""},
        {VLString(std::string(1000000, 'x')), "too long for the display: 1,000,000 characters, at most 131,072"},
        {VLString(std::string(4999, '\n')), "too long for the display: 5,000 lines, at most 4,096"},
        // Too many lines and too many characters: the lines are told.
        {VLString(std::string(200000, '\n')), "too long for the display: 200,001 lines, at most 4,096"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOverLimits(c.text).toUtf8(), c.told) << c.text.length();
}

TEST(ProjectorProtocolTest, FilterKindsAndTheProjectorsAcceptFilter)
{
    EXPECT_EQ(filterKindName(FILTER_TEXT_COLORS).toUtf8(), "Text Colours");
    EXPECT_EQ(filterKindName(FILTER_IMAGES).toUtf8(), "Images and Logos");
    EXPECT_EQ(filterKindName(FILTER_ALERTS).toUtf8(), "Alerts");
    EXPECT_TRUE(filterKindName(0x3).isEmpty());
    for (uint32_t refused : {513u, 514u, 515u, 516u, 518u, 519u, 520u, 521u, 523u, 524u})
        EXPECT_FALSE(isCommandAccepted(refused, 0)) << refused;
    for (uint32_t passes : {512u, 517u, 522u, 532u, 533u, 534u, 535u, 540u, 257u})
        EXPECT_TRUE(isCommandAccepted(passes, 0)) << passes;
    EXPECT_TRUE(isCommandAccepted(CMD_SET_TRANSITION, FILTER_TRANSITIONS));
}

TEST(ProjectorAccessTest, PeersAndShutdownFollowTheRules)
{
    const VLIPAddress local(0x7F000001), otherLocal(0x7F000105), lan(0xC0A8010A), stranger(0xC0A80163);
    const ProjectorAccess started = ProjectorAccess::fromSettings(true, VLString());
    EXPECT_EQ(started.listenHost().toUtf8(), "127.0.0.1");
    EXPECT_TRUE(started.isPeerAllowed(otherLocal));
    EXPECT_FALSE(started.isPeerAllowed(lan));

    const ProjectorAccess open = ProjectorAccess::fromSettings(false, VLString());
    EXPECT_TRUE(open.listenHost().isEmpty());
    EXPECT_TRUE(open.isPeerAllowed(stranger));

    const ProjectorAccess listed = ProjectorAccess::fromSettings(false, VLString("192.168.1.10; 10.0.0.5"));
    EXPECT_TRUE(listed.isPeerAllowed(lan));
    EXPECT_TRUE(listed.isPeerAllowed(local));
    EXPECT_FALSE(listed.isPeerAllowed(stranger));

    const ProjectorAccess broken = ProjectorAccess::fromSettings(false, VLString("192.168.1.10, everyone"));
    EXPECT_FALSE(broken.isPeerAllowed(lan));
    EXPECT_TRUE(broken.isPeerAllowed(local));

    EXPECT_TRUE(ProjectorAccess::isCommandAllowedFrom(CMD_SHUTDOWN, local));
    EXPECT_FALSE(ProjectorAccess::isCommandAllowedFrom(CMD_SHUTDOWN, lan));
    EXPECT_FALSE(ProjectorAccess::isCommandAllowedFrom(requestId(CMD_SHUTDOWN), lan));
    EXPECT_TRUE(ProjectorAccess::isCommandAllowedFrom(CMD_SET_TEXT, lan));
}

TEST(ProjectorAccessTest, AllowListTakesAddressesAndRanges)
{
    const struct {
        const char* list;
        const char* peer;
        const char* local;
        bool allowed;
    } cases[] = {
        {"10.0.4.0/24", "10.0.4.77", "10.0.9.1", true},
        {"10.0.4.0/24", "10.0.5.1", "10.0.9.1", false},
        {"10.0.4.0/24 192.168.1.10", "192.168.1.10", "10.0.9.1", true},
        {"0.0.0.0/0", "203.0.113.9", "10.0.9.1", true},
        {"172.16.0.0/12", "172.31.255.1", "10.0.9.1", true},
        {"172.16.0.0/12", "172.32.0.1", "10.0.9.1", false},
        {"10.0.4.0/24", "127.0.0.9", "127.0.0.1", true},   // loopback always passes
        {"10.0.4.0/24", "192.168.1.50", "192.168.1.50", true}, // this host through its own address
        {"10.0.4.0/33", "10.0.4.1", "10.0.9.1", false},    // a broken list: the local host only
        {"10.0.4.0/", "10.0.4.1", "10.0.9.1", false},
        {"10.0.4.0/2x", "10.0.4.1", "10.0.9.1", false},
        {"", "198.51.100.7", "10.0.9.1", true},
    };
    for (const auto& c : cases) {
        const ProjectorAccess access = ProjectorAccess::fromSettings(false, VLString(c.list));
        EXPECT_EQ(access.isPeerAllowed(VLIPAddress(VLString(c.peer)), VLIPAddress(VLString(c.local))), c.allowed)
            << c.list << " " << c.peer;
    }
}

TEST(ProjectorAccessTest, ImageExtensionsComeFromTheAllowList)
{
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        {"C:\\Pics\\Cross.JPG", "jpg"}, {"/home/a/b.png", "png"}, {"x.tiff", "tiff"},
        {"evil.sh", ""},                {"noextension", ""},      {"dir.png/file", ""},
        {"../../etc/passwd", ""},       {"a.png.desktop", ""},    {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allowedImageExtension(VLString(c.path)).toUtf8(), c.extension) << c.path;
}

TEST(ProjectorAccessTest, ImageTypesAreToldByTheirFirstBytes)
{
    const struct {
        const char* what;
        std::string bytes;
        const char* extension;
    } cases[] = {
        {"JPEG (JFIF)", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "jpg"},
        {"JPEG (EXIF)", std::string("\xFF\xD8\xFF\xE1\x00\x20", 6), "jpg"},
        {"PNG", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), "png"},
        {"GIF", "GIF89a\x01\x00", "gif"},
        {"BMP", "BM\x36\x00", "bmp"},
        {"TIFF", std::string("II*\0\x08\0\0\0", 8), "tif"},
        {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
        {"a script", "#!/bin/sh\n", ""},
        {"a PNG cut before its signature ends", "\x89PNG", ""},
        {"RIFF of a sound", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), ""},
        {"nothing", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageContentExtension(vell::VLBytes(c.bytes.begin(), c.bytes.end())).toUtf8(), c.extension) << c.what;
}
