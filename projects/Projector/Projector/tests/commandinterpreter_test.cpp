// The command interpreter: every command's effect on the display status, its changed flag,
// outcome and trace lines; transactions, the filter at every depth, the nesting bound, the
// shutdown rule, received and local images, media refresh and the alert timer.
#include "projectortesting.h"

#include "../../../Lyrana/Trellis/tests/imagefiles.h"

#include <Beamcore/projectorrequests.h>
#include <vellrt/vlmsgcodec.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <optional>

using namespace beamcore;
using projector::CommandInterpreter;
using projector::RequestOrigin;
using projectortest::FakeContent;
using projectortest::InterpreterBench;
using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

namespace {

constexpr RequestOrigin kLocal{true};
constexpr RequestOrigin kRemote{false};

VLMsg request(uint32_t command) { return VLMsg(requestId(command)); }

VLMsg textRequest(std::vector<RegionText> texts, std::optional<DisplayTransition> transition = std::nullopt)
{
    VLMsg msg = request(CMD_SET_TEXT);
    buildSetText(msg, texts);
    if (transition)
        appendTransition(msg, *transition);
    return msg;
}

VLMsg regionValue(uint32_t command, int32_t region, int32_t value)
{
    VLMsg msg = request(command);
    buildRegionValue(msg, region, value);
    return msg;
}

VLMsg valueRequest(uint32_t command, const VLValue& value)
{
    VLMsg msg = request(command);
    buildValue(msg, value);
    return msg;
}

VLMsg transitionRequest(int32_t type, int32_t duration, int32_t kind)
{
    VLMsg msg = request(CMD_SET_TRANSITION);
    buildSetTransition(msg, DisplayTransition(type, duration), kind);
    return msg;
}

VLMsg textStyle(int32_t region, const char* face, uint32_t style, double size)
{
    VLMsg msg = request(CMD_SET_TEXT_STYLE);
    buildTextStyle(msg, region, VLString(face), style, size, size);
    return msg;
}

VLMsg alert(const char* text, int32_t ms)
{
    VLMsg msg = request(CMD_SHOW_ALERT);
    buildAlert(msg, VLString(text), ms);
    return msg;
}

VLMsg transactionOf(const std::vector<VLMsg>& items)
{
    VLMsg msg = request(CMD_TRANSACTION);
    for (const VLMsg& item : items)
        appendTransactionItem(msg, item, commandOf(item.id()));
    return msg;
}

VLMsg nestedTransactions(int levels, const VLMsg& innermost)
{
    VLMsg msg = innermost;
    for (int i = 0; i < levels; ++i)
        msg = transactionOf({msg});
    return msg;
}

VLMsg imageRequest(uint32_t command, const char* senderPath, vell::VLBytes bytes, uint64_t declared)
{
    VLMsg msg = request(command);
    msg.add(FLD_IMAGE_PATH, VLValue(VLString(senderPath)));
    msg.add(FLD_IMAGE_SIZE, VLValue(declared));
    msg.add(FLD_IMAGE_DATA, VLValue(std::move(bytes)));
    msg.add(FLD_IMAGE_MODE, VLValue(int32_t(IMAGE_STRETCH)));
    return msg;
}

vell::VLBytes imageBytes(int width, int height, QColor color, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p"));
    image.save(path, format);
    std::ifstream in(path.toStdString(), std::ios::binary);
    return vell::VLBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

vell::VLBytes pngBytes(int width, int height, QColor color) { return imageBytes(width, height, color, "PNG"); }

// Bytes that are no picture, whatever they are named.
vell::VLBytes scriptBytes()
{
    const std::string script = "#!/bin/sh\nrm -rf ~\n";
    return vell::VLBytes(script.begin(), script.end());
}

struct Case {
    const char* name;
    std::function<void(InterpreterBench&)> before; // may be empty
    VLMsg message;
    bool changed;
    RequestOutcome outcome;
    std::vector<std::string> trace; // after the "processing message id" line
    std::function<bool(const InterpreterBench&)> check;
};

const DisplayStatus& statusOf(const InterpreterBench& bench) { return bench.display.status(); }
VLString regionText(const InterpreterBench& bench, int region)
{
    VLString text;
    for (const TextLine& line : bench.display.region(region).block().lines())
        text += (text.isEmpty() ? VLString() : VLString("\n")) + line.text();
    return text;
}
void setBlack(InterpreterBench& bench) { bench.display.status().setFlag(DS_BLACK, true); }

std::vector<Case> commandCases()
{
    VLMsg textABC = request(CMD_SET_TEXT);
    textABC.add(FLD_REGION, VLValue(int32_t(1)));
    textABC.add(FLD_TEXT, VLValue(VLString("A")));
    textABC.add(FLD_TEXT, VLValue(VLString("B")));
    textABC.add(FLD_REGION, VLValue(int32_t(0)));
    textABC.add(FLD_TEXT, VLValue(VLString("C")));
    VLMsg onlyRegion = request(CMD_SET_TEXT);
    onlyRegion.add(FLD_REGION, VLValue(int32_t(2)));
    VLMsg settings = request(CMD_SET_SETTINGS);
    DisplayStatus wanted;
    wanted.colorPageBackground(0x123456);
    wanted.setDisplayTransition(DisplayTransition(1, 700));
    wanted.writeToMsg(settings);

    return {
        {"TextGoesToTheRegionOfTheLast163", setBlack, textABC, true, OUTCOME_APPLIED,
         {"SET TEXT - region = 1", "SET TEXT - region = 1", "SET TEXT - region = 0"},
         [](const InterpreterBench& b) {
             return regionText(b, 1) == VLString("B") && regionText(b, 0) == VLString("C") && !statusOf(b).isFlagSet(DS_BLACK);
         }},
        {"TextWithoutFieldsChangesNothing", setBlack, request(CMD_SET_TEXT), false, OUTCOME_IGNORED, {},
         [](const InterpreterBench& b) { return statusOf(b).isFlagSet(DS_BLACK); }},
        {"TextWithOnlyARegionClearsBlack", setBlack, onlyRegion, true, OUTCOME_APPLIED, {},
         [](const InterpreterBench& b) { return !statusOf(b).isFlagSet(DS_BLACK); }},
        {"TextWithARegionOutsideTheFourChangesNothing", setBlack, textRequest({{0, VLString("Y")}, {7, VLString("X")}}),
         false, OUTCOME_REFUSED_UNSAFE, {"SET TEXT - refused: a region outside 0..3"},
         [](const InterpreterBench& b) { return regionText(b, 0).isEmpty() && statusOf(b).isFlagSet(DS_BLACK); }},
        {"TextColor", {}, regionValue(CMD_SET_TEXT_COLOR, 2, 0x0000FF), true, OUTCOME_APPLIED,
         {"SET TEXT COLOR #ff0000 - region 2"},
         [](const InterpreterBench& b) { return statusOf(b).colorText(2) == 0x0000FFu; }},
        {"TextColorOutsideTheRegionsTouchesNothing", {}, regionValue(CMD_SET_TEXT_COLOR, 4, 0x0000FF), false,
         OUTCOME_REFUSED_UNSAFE, {}, [](const InterpreterBench&) { return true; }},
        {"BackgroundColor", {}, valueRequest(CMD_SET_BACKGROUND_COLOR, VLValue(uint32_t(0x00DC00))), true,
         OUTCOME_APPLIED, {"SET BACKGROUND COLOR #00dc00"},
         [](const InterpreterBench& b) { return statusOf(b).colorPageBackground() == 0x00DC00u; }},
        {"HAlign", {}, regionValue(CMD_SET_HALIGN, 0, 2), true, OUTCOME_APPLIED, {"SET HALIGN region=0 align=2"},
         [](const InterpreterBench& b) { return statusOf(b).displayFont(0).hAlign() == 2; }},
        {"VAlign", {}, regionValue(CMD_SET_VALIGN, 1, 1), true, OUTCOME_APPLIED, {"SET VALIGN region=1 align=1"},
         [](const InterpreterBench& b) { return statusOf(b).displayFont(1).vAlign() == 1; }},
        {"ActiveOff", {}, valueRequest(CMD_SET_ACTIVE, VLValue(int32_t(0))), true, OUTCOME_APPLIED, {"OFF"},
         [](const InterpreterBench& b) { return statusOf(b).isFlagSet(DS_INACTIVE); }},
        {"FreezeOn", {}, valueRequest(CMD_SET_FREEZE, VLValue(int32_t(1))), true, OUTCOME_APPLIED, {"FREEZE"},
         [](const InterpreterBench& b) { return statusOf(b).isFlagSet(DS_FROZEN); }},
        {"BlackOn", {}, valueRequest(CMD_SET_BLACK, VLValue(int32_t(1))), true, OUTCOME_APPLIED, {"SET BLACK"},
         [](const InterpreterBench& b) { return statusOf(b).isFlagSet(DS_BLACK); }},
        {"BlackOff", setBlack, valueRequest(CMD_SET_BLACK, VLValue(int32_t(0))), true, OUTCOME_APPLIED, {"CLEAR BLACK"},
         [](const InterpreterBench& b) { return !statusOf(b).isFlagSet(DS_BLACK); }},
        {"DefaultTransition", {}, transitionRequest(1, 500, TRANSITION_KIND_DEFAULT), true, OUTCOME_APPLIED,
         {"SET TRANSITION type=0 mode=1 duration=500"},
         [](const InterpreterBench& b) {
             DisplayTransition t;
             statusOf(b).getDisplayTransition(t);
             return t == DisplayTransition(1, 500);
         }},
        {"TransitionWithOneFieldChangesNothing", {}, [] {
             VLMsg m = request(CMD_SET_TRANSITION);
             m.add(FLD_TRANSITION_TYPE, VLValue(int32_t(1)));
             return m;
         }(), false, OUTCOME_IGNORED, {}, [](const InterpreterBench&) { return true; }},
        {"TextStyle", {}, textStyle(1, "Liberation Serif", 0x1000, 30.0), true, OUTCOME_APPLIED, {"SET TEXT STYLE"},
         [](const InterpreterBench& b) {
             return statusOf(b).displayFont(1).name() == VLString("Liberation Serif") && statusOf(b).displayFont(1).size() == 30.0;
         }},
        {"Settings", {}, settings, true, OUTCOME_APPLIED, {"SET DISPLAY SETTINGS"},
         [](const InterpreterBench& b) { return statusOf(b).colorPageBackground() == 0x123456u; }},
        {"AlertKeepsBlack", setBlack, alert("Car park full", 4000), true, OUTCOME_APPLIED, {"SHOW ALERT"},
         [](const InterpreterBench& b) {
             return regionText(b, REGION_ALERT) == VLString("Car park full") && statusOf(b).isFlagSet(DS_BLACK)
                    && b.host.alertTimerStarts == std::vector<int32_t>{4000};
         }},
        {"ClearBackgroundImage", {}, request(CMD_CLEAR_BACKGROUND_IMAGE), true, OUTCOME_APPLIED, {"CLEAR BACKGROUND IMAGE"},
         [](const InterpreterBench& b) { return !b.display.getBackgroundImage(); }},
        {"VersionIsAQuery", {}, request(CMD_GET_VERSION), false, OUTCOME_APPLIED, {}, [](const InterpreterBench&) { return true; }},
        {"UnknownCommandsDoNothing", {}, request(600), false, OUTCOME_IGNORED, {}, [](const InterpreterBench&) { return true; }},
        {"NoActionFor518", {}, regionValue(518, 0, 1), false, OUTCOME_IGNORED, {}, [](const InterpreterBench&) { return true; }},
        {"ShutdownFromThisHostCloses", {}, request(CMD_SHUTDOWN), false, OUTCOME_APPLIED, {},
         [](const InterpreterBench& b) { return b.host.closes == 1; }},
        {"MediaWithoutAPlayerIsReported", {}, valueRequest(CMD_MEDIA_OPEN, VLValue(VLString("https://media.example/v.mp4"))), false,
         OUTCOME_COMPONENT_MISSING, {}, [](const InterpreterBench&) { return true; }},
    };
}

} // namespace

class CommandInterpreterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { desktop::ensureOffscreenApplication(); }
};

TEST_F(CommandInterpreterTest, EachCommandChangesTheStatusAsItsRowSays)
{
    for (const Case& c : commandCases()) {
        InterpreterBench bench;
        if (c.before)
            c.before(bench);
        const VLMsg reply = bench.interpreter.handleRequest(c.message, kLocal);
        EXPECT_EQ(bench.host.refreshes, c.changed ? 1 : 0) << c.name;
        EXPECT_EQ(reply.getInt(FLD_RESULT, -1), 0) << c.name;
        EXPECT_EQ(reply.getInt(FLD_OUTCOME, -1), int(c.outcome)) << c.name;
        EXPECT_TRUE(isReplyIdFor(reply.id(), commandOf(c.message.id()))) << c.name;
        EXPECT_TRUE(c.check(bench)) << c.name;
        ASSERT_FALSE(bench.traceLines.empty()) << c.name;
        EXPECT_EQ(bench.traceLines.front(),
                  "MainWin: MainWin::processClientMessage - processing message id " + std::to_string(commandOf(c.message.id())))
            << c.name;
        std::vector<std::string> rest(bench.traceLines.begin() + 1, bench.traceLines.end());
        std::vector<std::string> expected;
        for (const std::string& line : c.trace)
            expected.push_back("MainWin: " + line);
        EXPECT_EQ(rest, expected) << c.name;
        // The reply carries the status as it stands after the request.
        DisplayStatus replied;
        replied.readFromMsg(reply);
        EXPECT_EQ(replied.flags(), bench.display.status().flags()) << c.name;
    }
}

TEST_F(CommandInterpreterTest, NoTraceWithoutTheSwitch)
{
    InterpreterBench bench;
    bench.interpreter.setTrace({});
    bench.interpreter.handleRequest(textRequest({{0, VLString("x")}}), kLocal);
    EXPECT_TRUE(bench.traceLines.empty());
}

TEST_F(CommandInterpreterTest, QueriesAndNonRequestsAreAnsweredWithoutBeingApplied)
{
    for (uint32_t id : {requestId(CMD_GET_STATUS), requestId(CMD_GET_SETTINGS), 0x10000000u | CMD_SET_BLACK,
                        0x30000000u | CMD_SET_BLACK}) {
        InterpreterBench bench;
        VLMsg message(id);
        buildValue(message, VLValue(int32_t(1)));
        const VLMsg reply = bench.interpreter.handleRequest(message, kLocal);
        EXPECT_EQ(reply.id(), 0x10000000u | commandOf(id)) << std::hex << id;
        EXPECT_FALSE(bench.display.status().isFlagSet(DS_BLACK)) << std::hex << id;
        EXPECT_TRUE(bench.traceLines.empty()) << std::hex << id;
        EXPECT_EQ(bench.host.refreshes, 0);
    }
}

// A medium goes on after the last command (it loads, plays on, ends): a status query tells it
// as it is at the query, not as it was at that command.
TEST_F(CommandInterpreterTest, AStatusQueryTellsTheMediumAsItIsNow)
{
    InterpreterBench bench;
    FakeContent content;
    bench.host.content = &content;
    content.playState = 6; // opening
    bench.interpreter.handleRequest(textRequest({{0, VLString("x")}}), kLocal);
    EXPECT_EQ(statusOf(bench).getMediaPlayState(), 6);
    content.playState = 1; // loaded, stopped
    bench.interpreter.handleRequest(VLMsg(requestId(CMD_GET_STATUS)), kLocal);
    EXPECT_EQ(statusOf(bench).getMediaPlayState(), 1);
}

TEST_F(CommandInterpreterTest, TransactionAppliesItsItemsAndRefreshesOnceWithTheOuterTransition)
{
    InterpreterBench bench;
    const VLMsg transaction = transactionOf({transitionRequest(1, 500, TRANSITION_KIND_NEXT), textRequest({{0, VLString("Verse")}}),
                                             regionValue(CMD_SET_TEXT_COLOR, 0, 0x00FFFF)});
    const VLMsg reply = bench.interpreter.handleRequest(transaction, kLocal);
    EXPECT_EQ(bench.host.refreshes, 1);
    EXPECT_EQ(reply.getInt(FLD_OUTCOME), int(OUTCOME_APPLIED));
    EXPECT_EQ(regionText(bench, 0), VLString("Verse"));
    EXPECT_EQ(bench.display.status().colorText(0), 0x00FFFFu);
    ASSERT_GE(bench.traceLines.size(), 3u);
    EXPECT_EQ(bench.traceLines[1], "MainWin: BEGIN TRANSACTION");
    EXPECT_EQ(bench.traceLines.back(), "MainWin: END TRANSACTION");

    InterpreterBench empty;
    empty.interpreter.handleRequest(request(CMD_TRANSACTION), kLocal);
    EXPECT_EQ(empty.host.refreshes, 0);
}

TEST_F(CommandInterpreterTest, TheFilterHoldsAtTheTopAndInsideTransactionsAtAnyDepth)
{
    const VLMsg color = regionValue(CMD_SET_TEXT_COLOR, 0, 0x0000FF);
    for (int depth : {0, 1, 3, 7}) { // 7 wraps the items' transaction in 8 levels
        InterpreterBench bench;
        bench.filter.setBits(0);
        const VLMsg message = nestedTransactions(depth, transactionOf({color, textRequest({{0, VLString("still shown")}})}));
        const VLMsg reply = bench.interpreter.handleRequest(depth == 0 ? color : message, kLocal);
        EXPECT_EQ(reply.getInt(FLD_OUTCOME), int(OUTCOME_FILTERED)) << depth;
        EXPECT_NE(bench.display.status().colorText(0), 0x0000FFu) << depth;
        if (depth > 0) {
            EXPECT_EQ(regionText(bench, 0), VLString("still shown")) << depth;
        }
    }
    // Filter 0 refuses exactly the five kinds; the rest still act.
    for (uint32_t refused : {513u, 514u, 515u, 516u, 518u, 519u, 520u, 521u, 523u, 524u}) {
        InterpreterBench bench;
        bench.filter.setBits(0);
        EXPECT_EQ(bench.interpreter.handleRequest(request(refused), kLocal).getInt(FLD_OUTCOME), int(OUTCOME_FILTERED)) << refused;
    }
    for (uint32_t passes : {512u, 517u, 522u, 533u, 534u, 535u, 540u}) {
        InterpreterBench bench;
        bench.filter.setBits(0);
        EXPECT_NE(bench.interpreter.handleRequest(request(passes), kLocal).getInt(FLD_OUTCOME), int(OUTCOME_FILTERED)) << passes;
    }
}

TEST_F(CommandInterpreterTest, TransactionsNestAtMostEightDeep)
{
    const VLMsg text = textRequest({{0, VLString("deep")}});
    for (const auto& [levels, applied] : std::vector<std::pair<int, bool>>{{1, true}, {8, true}, {9, false}, {40, false}}) {
        InterpreterBench bench;
        const VLMsg reply = bench.interpreter.handleRequest(nestedTransactions(levels, text), kLocal);
        EXPECT_EQ(regionText(bench, 0) == VLString("deep"), applied) << levels;
        EXPECT_EQ(reply.getInt(FLD_OUTCOME), int(applied ? OUTCOME_APPLIED : OUTCOME_REFUSED_UNSAFE)) << levels;
    }
}

TEST_F(CommandInterpreterTest, ShutdownOnlyFromThisHostEvenInsideATransaction)
{
    struct {
        RequestOrigin origin;
        bool wrapped;
        int closes;
    } cases[] = {{kLocal, false, 1}, {kLocal, true, 1}, {kRemote, false, 0}, {kRemote, true, 0}};
    for (const auto& c : cases) {
        InterpreterBench bench;
        const VLMsg message = c.wrapped ? transactionOf({request(CMD_SHUTDOWN)}) : request(CMD_SHUTDOWN);
        const VLMsg reply = bench.interpreter.handleRequest(message, c.origin);
        EXPECT_EQ(bench.host.closes, c.closes);
        EXPECT_EQ(reply.getInt(FLD_OUTCOME), int(c.closes ? OUTCOME_APPLIED : OUTCOME_REFUSED_UNSAFE));
        EXPECT_EQ(reply.getInt(FLD_RESULT, -1), 0);
    }
}

TEST_F(CommandInterpreterTest, ReceivedImagesAreStoredPrivatelyAndReplaced)
{
    QTemporaryDir parent;
    InterpreterBench bench(320, 240, parent.path().toStdString());
    const vell::VLBytes red = pngBytes(8, 8, Qt::red);
    const vell::VLBytes blue = pngBytes(8, 8, Qt::blue);
    const vell::VLBytes green = imageBytes(8, 8, Qt::green, "JPEG");
    const vell::VLBytes script = scriptBytes();

    // The byte count below the field cuts the bytes; above it never reads past them. A picture
    // is taken by its content and stored under its type's extension: the sender's name never
    // counts (a browser's ".jfif", a camera's file without an extension, a name that climbs).
    // It is decoded before it is answered: bytes that only start like a picture are refused.
    const char* const notTaken = "what was sent as a picture is no picture it takes";
    const char* const notRead = "what was sent as a picture is not a picture this suite reads (or its file is cut short)";
    struct {
        const char* path;
        vell::VLBytes bytes;
        uint64_t declared;
        RequestOutcome outcome;
        const char* extensionOrReason;
    } cases[] = {
        {"C:\\Pictures\\Red.PNG", red, red.size(), OUTCOME_APPLIED, ".png"},
        {"/home/op/blue.png", blue, blue.size() + 5000, OUTCOME_APPLIED, ".png"},
        {"cut.png", red, 10, OUTCOME_REFUSED_UNSAFE, notRead},
        {"download.jfif", green, green.size(), OUTCOME_APPLIED, ".jpg"},
        {"IMG_0001", green, green.size(), OUTCOME_APPLIED, ".jpg"},
        {"../../.bashrc", red, red.size(), OUTCOME_APPLIED, ".png"},
        {"run.png", script, script.size(), OUTCOME_REFUSED_UNSAFE, notTaken},
        {"evil.png/../../x.sh", script, script.size(), OUTCOME_REFUSED_UNSAFE, notTaken},
    };
    for (const auto& c : cases) {
        const VLString before = bench.interpreter.receivedBackgroundFile();
        const VLMsg reply = bench.interpreter.handleRequest(imageRequest(CMD_SET_BACKGROUND_IMAGE, c.path, c.bytes, c.declared), kLocal);
        EXPECT_EQ(reply.getInt(FLD_OUTCOME), int(c.outcome)) << c.path;
        const VLString file = bench.interpreter.receivedBackgroundFile();
        if (c.outcome != OUTCOME_APPLIED) {
            EXPECT_EQ(file, before) << c.path;
            EXPECT_EQ(readOutcomeReason(reply).toUtf8(), c.extensionOrReason) << c.path;
            EXPECT_EQ(QDir(QString::fromStdString(bench.images.folder())).entryList(QDir::Files).size(), 1)
                << "nothing is left of a refused picture";
            continue;
        }
        const std::string path = file.toUtf8();
        EXPECT_EQ(path.rfind(bench.images.folder() + "/tmp", 0), 0u) << path;
        EXPECT_EQ(path.substr(path.size() - 4), c.extensionOrReason) << c.path;
        EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), qint64(std::min<uint64_t>(c.declared, c.bytes.size())));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(before.toUtf8()))) << "the previous file is deleted";
        ASSERT_TRUE(bench.display.getBackgroundImage());
        EXPECT_FALSE(bench.display.getBackgroundImage()->image().isNull()) << c.path;
    }
    const QString folder = QString::fromStdString(bench.images.folder());
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "only the owner may open the folder";
    // Only the image shown is kept in memory; a new file never reuses an old name.
    EXPECT_LE(bench.images.cachedCount(), 1u);
    bench.interpreter.handleRequest(request(CMD_CLEAR_BACKGROUND_IMAGE), kLocal);
    EXPECT_TRUE(bench.interpreter.receivedBackgroundFile().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the folder goes with its last file";
    EXPECT_TRUE(bench.images.folder().empty());
    // The next image makes a folder again.
    bench.interpreter.handleRequest(imageRequest(CMD_SET_BACKGROUND_IMAGE, "again.png", red, red.size()), kLocal);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(bench.interpreter.receivedBackgroundFile().toUtf8())).isFile());
}

// A picture is decoded before "applied" is answered: one whose first bytes pass the check by
// content and whose rest cannot be read (cut short, garbage after a right start, a type no
// decoder here reads) is refused with the reason and leaves the screen as it was. Within a
// transaction it refuses the whole transaction, before any item is applied.
TEST_F(CommandInterpreterTest, APictureThatCannotBeDecodedIsRefusedBeforeAnythingIsApplied)
{
    QTemporaryDir parent;
    InterpreterBench bench(64, 64, parent.path().toStdString());
    const vell::VLBytes red = pngBytes(8, 8, Qt::red);
    const vell::VLBytes jpeg = imageBytes(40, 30, Qt::green, "JPEG");
    vell::VLBytes garbage(red.begin(), red.begin() + 8);
    garbage.resize(600, 0x5A);
    const vell::VLBytes cutJpeg(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2));
    const std::string tiffHead("II*\0\x08\0\0\0\0\0\0\0", 12);
    const vell::VLBytes tiff(tiffHead.begin(), tiffHead.end());
    ASSERT_EQ(bench.interpreter.handleRequest(textRequest({{0, VLString("Verse one")}}), kLocal).getInt(FLD_OUTCOME),
              int(OUTCOME_APPLIED));
    ASSERT_EQ(bench.interpreter.handleRequest(imageRequest(CMD_SET_BACKGROUND_IMAGE, "shown.png", red, red.size()), kLocal)
                  .getInt(FLD_OUTCOME),
              int(OUTCOME_APPLIED));
    const VLString shown = bench.interpreter.receivedBackgroundFile();

    const struct {
        const char* what;
        vell::VLBytes bytes;
    } cases[] = {{"a PNG signature before garbage", garbage}, {"a JPEG cut short", cutJpeg}, {"a TIFF header", tiff}};
    for (const auto& c : cases) {
        for (const bool wrapped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (wrapped ? ", in a transaction" : ""));
            const VLMsg picture = imageRequest(CMD_SET_BACKGROUND_IMAGE, "next.png", c.bytes, c.bytes.size());
            const VLMsg message =
                wrapped ? transactionOf({textRequest({{0, VLString("Verse two")}}), picture}) : picture;
            const VLMsg reply = bench.interpreter.handleRequest(message, kLocal);
            EXPECT_EQ(reply.getInt(FLD_OUTCOME), int(OUTCOME_REFUSED_UNSAFE));
            EXPECT_EQ(readOutcomeReason(reply).toUtf8(),
                      "what was sent as a picture is not a picture this suite reads (or its file is cut short)");
            EXPECT_EQ(bench.interpreter.receivedBackgroundFile(), shown);
            EXPECT_EQ(regionText(bench, 0), VLString("Verse one")) << "nothing of the transaction is applied";
            EXPECT_EQ(QDir(QString::fromStdString(bench.images.folder())).entryList(QDir::Files).size(), 1);
        }
    }
    // A transaction whose pictures all decode shows them, in their order.
    const VLMsg both = transactionOf({imageRequest(CMD_SET_BACKGROUND_IMAGE, "a.jpg", jpeg, jpeg.size()),
                                      textRequest({{0, VLString("Verse two")}}),
                                      imageRequest(CMD_SET_FOREGROUND_IMAGE, "b.png", red, red.size())});
    EXPECT_EQ(bench.interpreter.handleRequest(both, kLocal).getInt(FLD_OUTCOME), int(OUTCOME_APPLIED));
    EXPECT_EQ(regionText(bench, 0), VLString("Verse two"));
    ASSERT_TRUE(bench.display.getBackgroundImage() && bench.display.getForegroundImage());
    EXPECT_EQ(bench.display.getBackgroundImage()->image().size(), QSize(40, 30));
    EXPECT_EQ(bench.display.getForegroundImage()->image().size(), QSize(8, 8));
    EXPECT_TRUE(bench.interpreter.receivedBackgroundFile().toUtf8().ends_with(".jpg"));
    EXPECT_TRUE(bench.interpreter.receivedForegroundFile().toUtf8().ends_with(".png"));
}

// A phone's portrait photo sent as its file (stored on its side, EXIF orientation 6, named as a
// browser names it) is shown upright.
TEST_F(CommandInterpreterTest, AReceivedPhotoIsShownAsItsFileSaysItWasTaken)
{
    InterpreterBench bench(64, 64);
    const QImage stored = makeImage(60, 40, [](int x, int) { return x < 30 ? QColor(Qt::blue) : QColor(Qt::red); });
    const QByteArray jpeg = jpegWithOrientation(stored, 6);
    const VLMsg reply = bench.interpreter.handleRequest(
        imageRequest(CMD_SET_FOREGROUND_IMAGE, "portrait.jfif", vell::VLBytes(jpeg.begin(), jpeg.end()), jpeg.size()),
        kLocal);
    EXPECT_EQ(reply.getInt(FLD_OUTCOME, -1), int(OUTCOME_APPLIED));
    ASSERT_TRUE(bench.display.getForegroundImage());
    const QImage shown = bench.display.getForegroundImage()->image();
    ASSERT_EQ(shown.size(), QSize(40, 60));
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
    };
    EXPECT_TRUE(near(shown.pixelColor(20, 10), Qt::blue)) << shown.pixelColor(20, 10).name().toStdString();
    EXPECT_TRUE(near(shown.pixelColor(20, 50), Qt::red)) << shown.pixelColor(20, 50).name().toStdString();
}

TEST_F(CommandInterpreterTest, ANewImageIsNeverMistakenForAnOldOne)
{
    InterpreterBench bench(64, 64);
    bench.interpreter.handleRequest(imageRequest(CMD_SET_FOREGROUND_IMAGE, "a.png", pngBytes(4, 4, Qt::red), 1 << 20), kLocal);
    bench.interpreter.handleRequest(request(CMD_CLEAR_FOREGROUND_IMAGE), kLocal);
    bench.interpreter.handleRequest(imageRequest(CMD_SET_FOREGROUND_IMAGE, "a.png", pngBytes(4, 4, Qt::blue), 1 << 20), kLocal);
    ASSERT_TRUE(bench.display.getForegroundImage());
    const QImage shown = bench.display.getForegroundImage()->image();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(Qt::blue));
}

TEST_F(CommandInterpreterTest, LocalImageShowsOnlyAnExistingFileThatIsAPicture)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("local.png"));
    QImage(4, 4, QImage::Format_RGB32).save(picture, "PNG");
    // A file named as a picture that holds none is refused, not answered as shown.
    const QString notPicture = dir.filePath(QStringLiteral("notes.png"));
    QFile notes(notPicture);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("these are the notices, not a picture");
    notes.close();
    struct {
        QString path;
        RequestOutcome outcome;
    } cases[] = {
        {picture, OUTCOME_APPLIED},
        {notPicture, OUTCOME_REFUSED_UNSAFE},
        {dir.path(), OUTCOME_REFUSED_UNSAFE},
        {dir.filePath(QStringLiteral("missing.png")), OUTCOME_REFUSED_UNSAFE},
        {QStringLiteral("/dev/zero"), OUTCOME_REFUSED_UNSAFE},
    };
    for (const auto& c : cases) {
        InterpreterBench bench(64, 64);
        setBlack(bench);
        VLMsg message = request(CMD_SET_LOCAL_BACKGROUND_IMAGE);
        buildLocalImage(message, VLString(c.path.toStdU16String()));
        const VLMsg reply = bench.interpreter.handleRequest(message, kLocal);
        EXPECT_EQ(reply.getInt(FLD_OUTCOME), int(c.outcome)) << c.path.toStdString();
        EXPECT_EQ(bool(bench.display.getBackgroundImage()), c.outcome == OUTCOME_APPLIED) << c.path.toStdString();
        EXPECT_EQ(bench.display.status().isFlagSet(DS_BLACK), c.outcome != OUTCOME_APPLIED);
    }
}

TEST_F(CommandInterpreterTest, EveryAlertRestartsTheTimerWithItsOwnTime)
{
    InterpreterBench bench;
    bench.interpreter.handleRequest(alert("first", 10000), kLocal);
    bench.interpreter.handleRequest(alert("second", 2000), kLocal);
    bench.interpreter.handleRequest(alert("kept", 0), kLocal);
    EXPECT_EQ(bench.host.alertTimerStarts, (std::vector<int32_t>{10000, 2000}));
    EXPECT_EQ(regionText(bench, REGION_ALERT), VLString("kept"));
}

// A text of count code units: one word, or lines of one letter.
VLString longWord(int count) { return VLString(std::string(size_t(count), 'w')); }
VLString manyLines(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += i ? "\nl" : "l";
    return VLString(text);
}

TEST_F(CommandInterpreterTest, TextsAndNamesPastTheLimitsAreRefusedAndTheScreenStays)
{
    struct {
        const char* what;
        VLMsg message;
        RequestOutcome outcome;
        const char* reason; // reply field 5: what the operator reads
    } cases[] = {
        {"longest text", textRequest({{0, longWord(kMaxTextChars)}}), OUTCOME_APPLIED, ""},
        {"text one unit too long", textRequest({{0, longWord(kMaxTextChars + 1)}}), OUTCOME_REFUSED_UNSAFE,
         "too long for the display: 131,073 characters, at most 131,072"},
        {"a frame-sized word", textRequest({{0, longWord(16 * 1024 * 1024 - 200)}}), OUTCOME_REFUSED_UNSAFE,
         "too long for the display: 16,777,016 characters, at most 131,072"},
        {"most lines", textRequest({{0, manyLines(kMaxTextLines)}}), OUTCOME_APPLIED, ""},
        {"one line too many", textRequest({{0, manyLines(kMaxTextLines + 1)}}), OUTCOME_REFUSED_UNSAFE,
         "too long for the display: 4,097 lines, at most 4,096"},
        {"a million line feeds", textRequest({{0, VLString(std::string(1 << 20, '\n'))}}), OUTCOME_REFUSED_UNSAFE,
         "too long for the display: 1,048,577 lines, at most 4,096"},
        {"long footer beside a short body", textRequest({{0, VLString("ok")}, {2, longWord(kMaxTextChars + 1)}}),
         OUTCOME_REFUSED_UNSAFE, "too long for the display: 131,073 characters, at most 131,072"},
        {"inside a transaction", transactionOf({textRequest({{1, manyLines(kMaxTextLines + 1)}})}), OUTCOME_REFUSED_UNSAFE,
         "too long for the display: 4,097 lines, at most 4,096"},
        {"long alert", alert(std::string(size_t(kMaxTextChars + 1), 'a').c_str(), 1000), OUTCOME_REFUSED_UNSAFE,
         "too long for the display: 131,073 characters, at most 131,072"},
        {"longest face", textStyle(0, std::string(size_t(kMaxNameChars), 'f').c_str(), 0, 30.0), OUTCOME_APPLIED, ""},
        {"long face", textStyle(0, std::string(size_t(kMaxNameChars + 1), 'f').c_str(), 0, 30.0), OUTCOME_REFUSED_UNSAFE,
         ""},
        {"long face in the settings", [] {
             DisplayStatus wanted;
             DisplayFont font;
             font.name(VLString(std::string(1 << 20, 'f')));
             wanted.setDisplayFont(3, font);
             VLMsg msg = request(CMD_SET_SETTINGS);
             wanted.writeToMsg(msg);
             return msg;
         }(), OUTCOME_REFUSED_UNSAFE, ""},
    };
    for (const auto& c : cases) {
        InterpreterBench bench;
        bench.interpreter.handleRequest(textRequest({{0, VLString("Verse 1")}}), kLocal);
        bench.interpreter.handleRequest(valueRequest(CMD_SET_BLACK, VLValue(int32_t(1))), kLocal);
        const DisplayStatus before = bench.display.status();
        const VLMsg reply = bench.interpreter.handleRequest(c.message, kLocal);
        EXPECT_EQ(reply.getInt(FLD_OUTCOME, -1), int(c.outcome)) << c.what;
        EXPECT_EQ(reply.getInt(FLD_RESULT, -1), 0) << c.what;
        EXPECT_EQ(readOutcomeReason(reply).toUtf8(), c.reason) << c.what;
        // Every reply carries the status: it must always fit a frame.
        EXPECT_FALSE(vell::VLMsgCodec::encode(reply).empty()) << c.what;
        if (c.outcome == OUTCOME_APPLIED)
            continue;
        EXPECT_EQ(regionText(bench, 0), VLString("Verse 1")) << c.what;
        EXPECT_TRUE(regionText(bench, REGION_FOOTER).isEmpty()) << c.what;
        EXPECT_TRUE(regionText(bench, REGION_ALERT).isEmpty()) << c.what;
        EXPECT_TRUE(bench.display.status().isFlagSet(DS_BLACK)) << "black stays on, " << c.what;
        for (int region = 0; region < REGION_COUNT; ++region)
            EXPECT_EQ(bench.display.status().displayFont(region).name(), before.displayFont(region).name()) << c.what;
    }
}

// What the content told after it was opened goes with every reply while it holds, whatever the
// request and its outcome, so that a peer that only asks for the status learns it too.
TEST_F(CommandInterpreterTest, WhatTheContentToldGoesWithEveryReply)
{
    InterpreterBench bench;
    FakeContent content;
    bench.host.content = &content;
    const VLMsg quiet = bench.interpreter.handleRequest(request(CMD_GET_STATUS), kLocal);
    EXPECT_FALSE(quiet.hasField(FLD_CONTENT_FAILURE));
    EXPECT_FALSE(quiet.hasField(FLD_CONTENT_MESSAGE));

    content.failure = VLString("not a medium the display can play");
    content.message = VLString("the page said: one");
    const VLMsg requests[] = {request(CMD_GET_STATUS), textRequest({{0, VLString("Verse 1")}}),
                              textRequest({{0, manyLines(kMaxTextLines + 1)}}), request(0x12345)};
    for (const VLMsg& message : requests) {
        const ContentNotes notes = readContentNotes(bench.interpreter.handleRequest(message, kLocal));
        EXPECT_EQ(notes.failure, content.failure) << message.id();
        EXPECT_EQ(notes.message, content.message) << message.id();
    }
}

TEST_F(CommandInterpreterTest, ATransactionWithOneRefusedItemChangesNothing)
{
    const vell::VLBytes script = scriptBytes();
    const VLMsg badImage = imageRequest(CMD_SET_BACKGROUND_IMAGE, "picture.png", script, script.size());
    VLMsg missingLocal = request(CMD_SET_LOCAL_BACKGROUND_IMAGE);
    buildLocalImage(missingLocal, VLString("/nonexistent/folder/picture.png"));
    auto subcommand = [](uint32_t command, int32_t sub, const char* target) {
        VLMsg msg = request(command);
        buildSubcommand(msg, sub, VLValue(VLString(target)));
        return msg;
    };
    struct {
        const char* what;
        VLMsg item;
        RequestOrigin origin = kLocal;
    } cases[] = {
        {"text over the caps", textRequest({{0, longWord(kMaxTextChars + 1)}})},
        {"text for region 7", textRequest({{7, VLString("x")}})},
        {"text colour for region 4", regionValue(CMD_SET_TEXT_COLOR, 4, 0xFF)},
        {"alignment for region -1", regionValue(CMD_SET_HALIGN, -1, 1)},
        {"long face", textStyle(0, std::string(size_t(kMaxNameChars + 1), 'f').c_str(), 0, 30.0)},
        {"alert over the caps", alert(std::string(size_t(kMaxTextChars + 1), 'a').c_str(), 0)},
        {"image of a type not stored", badImage},
        {"local image that is not there", missingLocal},
        {"media from a file that is not there", valueRequest(CMD_MEDIA_OPEN, VLValue(VLString("/nonexistent/v.mp4")))},
        {"web page not over http", subcommand(CMD_BROWSER_COMMAND, BROWSER_OPEN, "file:///etc/passwd")},
        {"slide show that is not there", subcommand(CMD_PPT_COMMAND, PPT_OPEN, "/nonexistent/show.pptx")},
        {"shutdown from another host", request(CMD_SHUTDOWN), kRemote},
        {"nested too deep", nestedTransactions(CommandInterpreter::kMaxTransactionDepth, textRequest({{0, VLString("x")}}))},
        {"refused one level down", transactionOf({textRequest({{2, longWord(kMaxTextChars + 1)}})})},
    };
    for (const auto& c : cases) {
        InterpreterBench bench;
        bench.interpreter.handleRequest(textRequest({{0, VLString("Verse 1")}, {1, VLString("Hymn")}}), kLocal);
        const DisplayStatus before = bench.display.status();
        const int refreshes = bench.host.refreshes;
        // The refused item last: everything before it would be applied if items were not
        // checked first.
        const VLMsg transaction = transactionOf({valueRequest(CMD_SET_BACKGROUND_COLOR, VLValue(uint32_t(0x123456))),
                                                 textRequest({{0, VLString("New")}, {2, VLString("Footer")}}),
                                                 valueRequest(CMD_SET_BLACK, VLValue(int32_t(1))), c.item});
        const VLMsg reply = bench.interpreter.handleRequest(transaction, c.origin);
        EXPECT_EQ(reply.getInt(FLD_OUTCOME, -1), int(OUTCOME_REFUSED_UNSAFE)) << c.what;
        EXPECT_EQ(bench.display.status().colorPageBackground(), before.colorPageBackground()) << c.what;
        EXPECT_EQ(bench.display.status().flags(), before.flags()) << c.what;
        EXPECT_EQ(regionText(bench, 0), VLString("Verse 1")) << c.what;
        EXPECT_EQ(regionText(bench, REGION_HEADER), VLString("Hymn")) << c.what;
        EXPECT_TRUE(regionText(bench, REGION_FOOTER).isEmpty()) << c.what;
        EXPECT_EQ(bench.host.refreshes, refreshes) << c.what;
        EXPECT_EQ(bench.host.closes, 0) << c.what;
    }
    // The same transaction with an item that passes is applied whole.
    InterpreterBench bench;
    const VLMsg reply = bench.interpreter.handleRequest(
        transactionOf({valueRequest(CMD_SET_BACKGROUND_COLOR, VLValue(uint32_t(0x123456))),
                       textRequest({{0, VLString("New")}}), regionValue(CMD_SET_TEXT_COLOR, 3, 0xFF)}),
        kLocal);
    EXPECT_EQ(reply.getInt(FLD_OUTCOME, -1), int(OUTCOME_APPLIED));
    EXPECT_EQ(bench.display.status().colorPageBackground(), 0x123456u);
    EXPECT_EQ(regionText(bench, 0), VLString("New"));
}

// A medium whose file is not there (its drive pulled) is refused as before, and told as gone;
// a source of another kind that is not allowed is refused without a reason.
TEST_F(CommandInterpreterTest, AMediumWhoseFileIsNotThereIsToldAsGone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        VLString source;
        VLString reason;
    } cases[] = {
        {VLString("/media/stick/clip.mp4"), VLString("the file /media/stick/clip.mp4 is not there")},
        {VLString("file:///media/stick/clip.mp4"), VLString("the file file:///media/stick/clip.mp4 is not there")},
        {VLString(folder.path().toStdString()), VLString()},
        {VLString("ftp://media.example/clip.mp4"), VLString()},
    };
    for (const auto& c : cases) {
        InterpreterBench bench;
        FakeContent content;
        bench.host.content = &content;
        const VLMsg reply = bench.interpreter.handleRequest(valueRequest(CMD_MEDIA_OPEN, VLValue(c.source)), kLocal);
        EXPECT_EQ(reply.getInt(FLD_OUTCOME, -1), int(OUTCOME_REFUSED_UNSAFE)) << c.source.toUtf8();
        EXPECT_EQ(readOutcomeReason(reply).toUtf8(), c.reason.toUtf8()) << c.source.toUtf8();
    }
}

// A web page at an address of another scheme is refused and told why, whatever the scheme.
TEST_F(CommandInterpreterTest, AWebPageOfAnotherSchemeIsRefusedWithItsReason)
{
    const struct {
        const char* address;
        const char* reason;
    } cases[] = {
        {"file:///etc/passwd", "only http and https pages are shown, not a file: address"},
        {"data:text/html,<script>alert(1)</script>", "only http and https pages are shown, not a data: address"},
        {"javascript:alert(1)", "only http and https pages are shown, not a javascript: address"},
        {"http:///no-host", "only http and https pages are shown, and this is no such address"},
        {"/home/ministry/page.html", "only http and https pages are shown, and this is no such address"},
    };
    for (const auto& c : cases) {
        InterpreterBench bench;
        FakeContent content;
        bench.host.content = &content;
        VLMsg open = request(CMD_BROWSER_COMMAND);
        buildSubcommand(open, BROWSER_OPEN, VLValue(VLString(c.address)));
        const VLMsg reply = bench.interpreter.handleRequest(open, kLocal);
        EXPECT_EQ(reply.getInt(FLD_OUTCOME, -1), int(OUTCOME_REFUSED_UNSAFE)) << c.address;
        EXPECT_EQ(readOutcomeReason(reply).toUtf8(), c.reason) << c.address;
        EXPECT_TRUE(content.calls.empty()) << c.address;
    }
}

TEST_F(CommandInterpreterTest, MediaCommandsReachThePlayerAndItsStateIsReported)
{
    InterpreterBench bench;
    FakeContent content;
    bench.host.content = &content;
    VLMsg command = request(CMD_MEDIA_COMMAND);
    buildSubcommand(command, MEDIA_VOLUME, VLValue(int32_t(70)));
    VLMsg slides = request(CMD_PPT_COMMAND);
    buildSubcommand(slides, PPT_NEXT, std::nullopt);
    VLMsg browser = request(CMD_BROWSER_COMMAND);
    buildSubcommand(browser, BROWSER_OPEN, VLValue(VLString("https://example.org/")));
    for (const VLMsg& message : {valueRequest(CMD_MEDIA_OPEN, VLValue(VLString("https://media.example/song.mp4"))), request(CMD_MEDIA_PLAY),
                                 request(CMD_MEDIA_PAUSE), request(CMD_MEDIA_STOP),
                                 valueRequest(CMD_MEDIA_VOLUME, VLValue(int32_t(30))), command, slides, browser}) {
        const VLMsg reply = bench.interpreter.handleRequest(message, kLocal);
        EXPECT_EQ(reply.getInt(FLD_OUTCOME), int(OUTCOME_APPLIED)) << commandOf(message.id());
    }
    EXPECT_EQ(content.calls, (std::vector<std::string>{"open https://media.example/song.mp4", "close slides", "media 1 0", "media 2 0",
                                                      "media 3 0", "media 8 30", "media 8 70", "slides 3 ",
                                                      "browser 1 https://example.org/"}));
    EXPECT_EQ(bench.host.refreshes, 0);
    EXPECT_EQ(bench.display.status().getMediaVolume(), 40);
    EXPECT_EQ(bench.display.status().getMediaPlayState(), 3);
}
