// The command interpreter: one request, or a transaction of many, applied to the renderer.
#include "commandinterpreter.h"

#include "contentsources.h"

#include <BeamcoreUi/display.h>
#include <Beamcore/projectoraccess.h>
#include <Beamcore/projectorrequests.h>
#include <Hearth/colornames.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>

namespace projector {

using namespace beamcore;
using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

namespace {

// The size limit is inclusive: a file of exactly maxBytes passes. stat follows symbolic links, so
// a link is judged by the file it points to, while a directory, pipe or device fails the S_ISREG
// test. An empty path or a failing stat counts as no file.
bool isExistingRegularFile(const VLString& path, int64_t maxBytes)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(path.toUtf8().c_str(), &info) == 0 && S_ISREG(info.st_mode)
           && info.st_size <= maxBytes;
}

// "m:ss" of a time in milliseconds (whole seconds, rounded down; negative counts as 0).
std::string minutesAndSeconds(int64_t ms)
{
    // Minutes are not folded into hours: 3725999 ms becomes 3725 s and prints as "62:05".
    const int64_t seconds = ms > 0 ? ms / 1000 : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// Returned by value, so a caller's c_str() on it holds only until the end of the full expression,
// which is enough for a trace argument.
std::string colorText(uint32_t color) { return util::GetColorName(color, true).toUtf8(); }

// Why an image sent whole is refused: its bytes are of no image type it stores, whatever its name.
const char* const kNoPictureTaken = "what was sent as a picture is no picture it takes";

} // namespace

CommandInterpreter::CommandInterpreter(Display& display, OutputHost& host, const CommandFilter& filter,
                                       ReceivedImages& images)
    : m_display(display), m_host(host), m_filter(filter), m_images(images)
{
}

// Takes one request from its id to its reply. The filter is asked before anything is applied, and
// every path, refused and ignored ones too, ends in a reply built from the status as it then
// stands. The status flags must therefore be brought up to date before buildReply.
VLMsg CommandInterpreter::handleRequest(const VLMsg& message, const RequestOrigin& origin)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    const uint32_t command = commandOf(message.id());
    Step step;
    if (!isRequestId(message.id())) {
        step.outcome = OUTCOME_IGNORED;
    } else if (command == CMD_GET_STATUS || command == CMD_GET_SETTINGS) {
        // Answered with the status, nothing applied; the medium moves on its own (it loads,
        // plays on, ends), so its part of the status is read now.
        refreshMediaState();
    } else if (!m_filter.isCommandAllowed(command)) {
        step.outcome = OUTCOME_FILTERED;
    } else {
        // The display is refreshed here and not in apply, because apply also runs for each item of
        // a transaction: ten items that change something still cause one refresh, after the last
        // of them.
        step = apply(&message, origin, 0);
        if (step.changed)
            m_host.refreshDisplay();
    }
    // A slide show fails after its request was answered (its conversion runs on): every reply
    // tells it from then on, a status query's too, whatever a 530 carried.
    ForeignContent* content = m_host.foreignContent();
    // Written on every request, not only on failure, so the flag also falls again once the content
    // reports no failed slide show or there is no content.
    m_display.status().setFlag(DS_SHOW_FAILED, content && content->slideShowFailed());
    // So do a medium or web page that turn out not to show, and what a page said.
    ContentNotes notes;
    if (content)
        notes = ContentNotes{content->contentFailure(), content->contentMessage()};
    return buildReply(message.id(), m_display.status(), step.outcome, step.reason, notes);
}

// Writes the status as it stands; the medium's state in it is as fresh as the last
// refreshMediaState.
void CommandInterpreter::addDisplayStatus(VLMsg& reply) const { m_display.status().writeToMsg(reply); }

// Applies a request without a reply and without refreshing the display: the returned value tells
// the caller whether something changed. The filter is not asked about the request itself here,
// only about the items within a transaction. The outcome pointer may be null.
bool CommandInterpreter::processClientMessage(const VLMsg* request, const RequestOrigin& origin,
                                              RequestOutcome* outcome, int depth)
{
    const Step step = apply(request, origin, depth);
    if (outcome)
        *outcome = step.outcome;
    return step.changed;
}

// The common path of a single request and of each transaction item, which comes back here through
// dispatch and transaction with a greater depth. A null request applies nothing and only brings
// the medium's part of the status up to date.
CommandInterpreter::Step CommandInterpreter::apply(const VLMsg* request, const RequestOrigin& origin, int depth)
{
    VL_ASSERT_OWNING_THREAD(m_owner);
    Step step;
    if (request) {
        const uint32_t command = commandOf(request->id());
        trace("MainWin::processClientMessage - processing message id %d", int(command));
        step = dispatch(*request, command, origin, depth);
        // What shows something new ends black, whichever handler applied it.
        if (step.changed && endsBlack(command))
            clearBlack();
        // Runs after the handler, and only when something changed, so a refused or ignored request
        // cannot leave its transition behind for a later change. For a transaction this reads the
        // fields of the transaction itself, after those of its items have been used.
        if (step.changed && step.transition)
            applyTransition(*request);
    }
    // Done after the command, whatever its outcome, so that a play, pause or volume command is
    // followed by the state it led to.
    refreshMediaState();
    return step;
}

// Picks the handler by command number. The field counts tested here come before any parsing: a
// request with too few fields is ignored, which differs from refused in that nothing in it was
// judged unsafe.
CommandInterpreter::Step CommandInterpreter::dispatch(const VLMsg& request, uint32_t command,
                                                      const RequestOrigin& origin, int depth)
{
    const int count = request.getFieldCount();
    Step ignored;
    ignored.outcome = OUTCOME_IGNORED;
    switch (command) {
    // Queries change nothing and count as applied. handleRequest answers the status and settings
    // queries itself, so those two arrive here as transaction items or through
    // processClientMessage.
    case CMD_GET_VERSION:
    case CMD_GET_STATUS:
    case CMD_GET_SETTINGS:
        return Step{};
    case CMD_SHUTDOWN:
        // Only a request from this machine may close the output. refusal makes the same test, so a
        // remote shutdown inside a transaction is found before any other item is applied.
        if (!origin.localHost)
            return Step{false, false, OUTCOME_REFUSED_UNSAFE};
        m_host.closeOutput();
        return Step{};
    case CMD_TRANSACTION:
        return count > 0 ? transaction(request, origin, depth) : ignored;
    case CMD_SET_TEXT:
        return setText(request);
    case CMD_SET_TEXT_COLOR:
    case CMD_SET_HALIGN:
    case CMD_SET_VALIGN:
        return count >= 2 ? regionValue(request, command) : ignored;
    case CMD_SET_BACKGROUND_COLOR: {
        VLValue value;
        if (count == 0 || !parseValue(request, value))
            return ignored;
        const uint32_t color = value.toUInt();
        m_display.status().colorPageBackground(color);
        trace("SET BACKGROUND COLOR %s", colorText(color).c_str());
        return Step{true, true};
    }
    case CMD_SET_ACTIVE:
        // The status bit has the opposite sense of the command, hence the false at the end: a true
        // value clears DS_INACTIVE and a false one sets it.
        return flag(request, DS_INACTIVE, "ON", "OFF", false);
    case CMD_SET_BACKGROUND_IMAGE:
        // The minimum of three fields must stay the same as in takeTransactionImages. That method
        // queues one entry for each image it expects to be applied, and a different limit here
        // would pair later images with the wrong entries.
        return count >= 3 ? receivedImage(request, false) : ignored;
    case CMD_SET_FOREGROUND_IMAGE:
        return count >= 3 ? receivedImage(request, true) : ignored;
    case CMD_CLEAR_BACKGROUND_IMAGE:
        return clearImage(false);
    case CMD_CLEAR_FOREGROUND_IMAGE:
        return clearImage(true);
    case CMD_SET_FREEZE:
        return flag(request, DS_FROZEN, "FREEZE", "UNFREEZE", true);
    case CMD_SET_BLACK:
        return flag(request, DS_BLACK, "SET BLACK", "CLEAR BLACK", true);
    case CMD_SET_TRANSITION:
        return transitionCommand(request);
    case CMD_SET_TEXT_STYLE:
        return count >= 5 ? textStyle(request) : ignored;
    case CMD_SET_SETTINGS:
        return count > 0 ? settings(request) : ignored;
    case CMD_SHOW_ALERT:
        return count > 0 ? alert(request) : ignored;
    case CMD_SET_LOCAL_BACKGROUND_IMAGE:
        return count > 0 ? localImage(request) : ignored;
    case CMD_MEDIA_OPEN:
    case CMD_MEDIA_PLAY:
    case CMD_MEDIA_PAUSE:
    case CMD_MEDIA_STOP:
    case CMD_MEDIA_VOLUME:
    case CMD_MEDIA_COMMAND:
    case CMD_PPT_COMMAND:
    case CMD_BROWSER_COMMAND:
        // These commands report no change even when they succeed, so they neither clear black nor
        // use a transition, and they cause no display refresh on their own.
        return foreign(request, command);
    default:
        // 518 and 519 pass the filter but have no action; every other number does nothing.
        return ignored;
    }
}

// Works in three passes: refusal checks every item the filter lets through, takeTransactionImages
// stores and decodes the images, and only then is each item applied in order. The first two passes
// leave the display as it was, so they may still give up.
CommandInterpreter::Step CommandInterpreter::transaction(const VLMsg& request, const RequestOrigin& origin, int depth)
{
    // The outermost transaction has depth 0 and each nested one is one deeper, so the limit is the
    // number of levels accepted. It also bounds the recursion through apply, dispatch and back.
    if (depth >= kMaxTransactionDepth)
        return Step{false, false, OUTCOME_REFUSED_UNSAFE};
    // Every item is checked before any is applied: a transaction with one refused item changes
    // nothing, as a refused request on its own changes nothing.
    for (const VLMsg& item : parseTransaction(request)) {
        const uint32_t command = commandOf(item.id());
        if (!m_filter.isCommandAllowed(command))
            continue;
        // The item is checked at depth + 1, the depth at which it will be applied, so both passes
        // agree on which nested transaction is too deep.
        if (Step refused = refusal(item, command, origin, depth + 1); refused.outcome != OUTCOME_APPLIED) {
            trace("TRANSACTION - refused, item %d", int(command));
            return refused;
        }
    }
    // Its images are decoded before anything is applied: one that cannot be refuses it whole.
    const bool outermost = !m_inTransaction;
    // Only the outermost transaction fills the queue, since takeTransactionImages goes down into
    // nested ones itself. A nested transaction that did so again would store its images twice.
    if (outermost) {
        if (Step unread = takeTransactionImages(request, depth); unread.outcome != OUTCOME_APPLIED) {
            trace("TRANSACTION - refused, an image");
            return unread;
        }
        // From here on receivedImage takes its pictures from the queue instead of storing the
        // bytes of the request.
        m_inTransaction = true;
    }
    trace("BEGIN TRANSACTION");
    // Starts as unchanged but with the transition allowed: if any item changes something, apply
    // then reads the transition carried by the transaction itself.
    Step step{false, true};
    for (const VLMsg& item : parseTransaction(request)) {
        Step itemStep;
        if (!m_filter.isCommandAllowed(commandOf(item.id())))
            itemStep.outcome = OUTCOME_FILTERED;
        else
            itemStep = apply(&item, origin, depth + 1);
        // Collected apart from the outcome: a transaction whose second item is filtered still
        // refreshes the display for its first and third.
        step.changed = step.changed || itemStep.changed;
        // The first item not applied tells the outcome, and its reason goes with it.
        if (step.outcome == OUTCOME_APPLIED) {
            // With the outcomes applied, filtered, not stored, the reply says filtered. Later
            // items are still applied; they just no longer alter the outcome.
            step.outcome = itemStep.outcome;
            step.reason = itemStep.reason;
        }
    }
    trace("END TRANSACTION");
    if (outermost) {
        // The flag falls before the queue is emptied, so a single image request that follows is
        // stored on its own again. Dropping the queue also removes the file of any entry that no
        // item claimed.
        m_inTransaction = false;
        dropTakenImages();
    }
    return step;
}

// Walks the items depth first, in the order in which they will be applied, and appends one entry
// to m_taken for each image. receivedImage relies on that order, because it pops from the front
// without comparing anything.
CommandInterpreter::Step CommandInterpreter::takeTransactionImages(const VLMsg& request, int depth)
{
    // The items as the transaction applies them: those the filter lets through, transactions
    // within it down to the nesting limit, images with their fields.
    for (const VLMsg& item : parseTransaction(request)) {
        const uint32_t command = commandOf(item.id());
        if (!m_filter.isCommandAllowed(command))
            continue;
        Step step;
        // The same conditions under which dispatch and transaction enter a nested transaction. An
        // empty one is ignored and one at the limit is refused, so neither may add entries.
        if (command == CMD_TRANSACTION && item.getFieldCount() > 0 && depth + 1 < kMaxTransactionDepth) {
            step = takeTransactionImages(item, depth + 1);
        } else if ((command == CMD_SET_BACKGROUND_IMAGE || command == CMD_SET_FOREGROUND_IMAGE)
                   && item.getFieldCount() >= 3) {
            // An image that does not parse gets no entry, because receivedImage ignores such a
            // request before it looks at the queue.
            ImageRequest image;
            if (!parseImage(item, image))
                continue;
            TakenImage taken;
            step = takeImage(image, taken);
            // One that could not be stored fails alone when it is applied, as before: only a
            // picture that is no picture refuses the transaction.
            if (step.outcome == OUTCOME_NOT_STORED)
                step = Step{};
            // Queued even when it was not stored. The entry without a picture holds the place, so
            // the images after it still match, and it makes receivedImage answer "not stored" for
            // this item alone.
            m_taken.push_back(std::move(taken));
        }
        // Empties the whole queue, including images of earlier items and outer levels, since none
        // of them will be applied. After a failed nested call it is already empty and dropping it
        // again does nothing.
        if (step.outcome != OUTCOME_APPLIED) {
            dropTakenImages();
            return step;
        }
    }
    return Step{};
}

// Each picture's reference is given up before its file is removed, and unused images are released
// last, when the queue no longer holds any.
void CommandInterpreter::dropTakenImages()
{
    for (TakenImage& taken : m_taken) {
        taken.image.reset();
        m_images.remove(taken.path);
    }
    m_taken.clear();
    m_images.releaseUnused();
}

// Stores the bytes as a file and decodes that file. On success the file and the decoded picture
// pass to the caller through taken, who must later remove the file. On failure taken.image is
// null, which receivedImage uses as the sign of an image it cannot show.
CommandInterpreter::Step CommandInterpreter::takeImage(const ImageRequest& image, TakenImage& taken)
{
    const ReceivedImages::Result result = m_images.store(image.bytes, taken.path);
    if (result == ReceivedImages::Result::RefusedType) {
        Step refused{false, false, OUTCOME_REFUSED_UNSAFE};
        refused.reason = VLString(kNoPictureTaken);
        return refused;
    }
    // Any other failure to store says nothing against the picture itself, so it gets an outcome of
    // its own and no reason text.
    if (result != ReceivedImages::Result::Stored)
        return Step{false, false, OUTCOME_NOT_STORED};
    // Decoded now, before it is answered: bytes that only start like a picture would leave the
    // screen blank.
    taken.image = m_images.load(taken.path);
    if (taken.image && taken.image->isLoaded())
        return Step{};
    // A load that returned no image at all has no status to ask, so it is described as a parse
    // error.
    Step refused{false, false, OUTCOME_REFUSED_UNSAFE};
    refused.reason = VLString("what was sent as a picture ")
                     + pictureProblem(taken.image ? taken.image->loadStatus() : VL_STATUS_PARSE_ERROR);
    trace("IMAGE - refused: %s", refused.reason.toUtf8().c_str());
    taken.image.reset();
    m_images.remove(taken.path);
    m_images.releaseUnused();
    return refused;
}

// Tells in advance whether applying an item would be refused, without changing the display. A
// request that does not parse returns "applied" here, because its handler will merely ignore it
// and that must not stop the transaction. The tests mirror those in the handlers: a new reason to
// refuse in one belongs in the other too.
CommandInterpreter::Step CommandInterpreter::refusal(const VLMsg& request, uint32_t command,
                                                     const RequestOrigin& origin, int depth) const
{
    const Step refused{false, false, OUTCOME_REFUSED_UNSAFE};
    const Step applied;
    const auto tooLong = [&](const VLString& text) {
        Step step = refused;
        step.reason = textOverLimits(text);
        return step;
    };
    // A missing region is not a bad one: only a region that was sent and is out of range leads to
    // a refusal.
    const auto badRegion = [&] {
        return request.hasField(FLD_REGION) && !DisplayRegion::isValid(request.getInt(FLD_REGION));
    };
    switch (command) {
    case CMD_SHUTDOWN:
        return origin.localHost ? applied : refused;
    case CMD_TRANSACTION: {
        if (request.getFieldCount() == 0)
            return applied;
        if (depth >= kMaxTransactionDepth)
            return refused;
        for (const VLMsg& item : parseTransaction(request)) {
            const uint32_t itemCommand = commandOf(item.id());
            if (!m_filter.isCommandAllowed(itemCommand))
                continue;
            Step itemRefused = refusal(item, itemCommand, origin, depth + 1);
            if (itemRefused.outcome != OUTCOME_APPLIED)
                return itemRefused;
        }
        return applied;
    }
    case CMD_SET_TEXT: {
        std::vector<RegionText> texts;
        bool outOfRange = false;
        if (!parseSetText(request, texts, &outOfRange))
            return applied;
        if (outOfRange)
            return refused;
        // The first text over the limits decides, and its own measure becomes the reason.
        for (const RegionText& text : texts) {
            if (!isTextWithinLimits(text.text))
                return tooLong(text.text);
        }
        return applied;
    }
    case CMD_SET_TEXT_COLOR:
    case CMD_SET_HALIGN:
    case CMD_SET_VALIGN:
        return badRegion() ? refused : applied;
    case CMD_SET_TEXT_STYLE: {
        TextStyleRequest style;
        if (badRegion())
            return refused;
        return parseTextStyle(request, style) && !isNameWithinLimits(style.face) ? refused : applied;
    }
    case CMD_SET_SETTINGS: {
        if (request.getFieldCount() == 0)
            return applied;
        // Read into a temporary status, so that the names can be measured without touching the one
        // on display.
        DisplayStatus status;
        status.readFromMsg(request);
        return areFaceNamesWithinLimits(status) ? applied : refused;
    }
    case CMD_SHOW_ALERT: {
        AlertRequest alert;
        if (!parseAlert(request, alert) || !alert.text)
            return applied;
        return isTextWithinLimits(*alert.text) ? applied : tooLong(*alert.text);
    }
    case CMD_SET_BACKGROUND_IMAGE:
    case CMD_SET_FOREGROUND_IMAGE: {
        ImageRequest image;
        if (!parseImage(request, image))
            return applied;
        // Judges only the type found in the bytes. Whether they decode is found out afterwards by
        // takeTransactionImages, which is why this pass stores no files.
        if (!imageContentExtension(image.bytes).isEmpty())
            return applied;
        Step step = refused;
        step.reason = VLString(kNoPictureTaken);
        return step;
    }
    case CMD_SET_LOCAL_BACKGROUND_IMAGE: {
        ImageRequest image;
        if (!parseLocalImage(request, image))
            return applied;
        // Checks that the file is there, is regular and is not too large; decoding is left to
        // localImage, which repeats this test because the file may change in between.
        return isExistingRegularFile(image.path, kMaxLocalImageBytes) ? applied : refused;
    }
    case CMD_MEDIA_OPEN: {
        VLValue value;
        if (!parseValue(request, value))
            return applied;
        return isAllowedMediaSource(value.toString().toUtf8()) ? applied : refused;
    }
    case CMD_PPT_COMMAND:
    case CMD_BROWSER_COMMAND: {
        int32_t subcommand = 0;
        VLValue value;
        if (!parseSubcommand(request, subcommand, value))
            return applied;
        const std::string target = value.toString().toUtf8();
        // Only opening names a target that could be refused; the other subcommands pass whatever
        // their value is.
        if (command == CMD_PPT_COMMAND)
            return subcommand == PPT_OPEN && !isAllowedSlideShowFile(target) ? refused : applied;
        if (subcommand != BROWSER_OPEN || isAllowedWebPage(target))
            return applied;
        // The operator reads why a page was not shown ("not a file: address").
        Step notAPage = refused;
        notAPage.reason = VLString(webPageRefusal(target));
        return notAPage;
    }
    default:
        return applied;
    }
}

// Checks the texts of all regions before setting any, so a request with one text too long leaves
// every region as it was.
CommandInterpreter::Step CommandInterpreter::setText(const VLMsg& request)
{
    std::vector<RegionText> texts;
    bool outOfRange = false;
    if (!parseSetText(request, texts, &outOfRange))
        return Step{false, false, OUTCOME_IGNORED};
    if (outOfRange) {
        trace("SET TEXT - refused: a region outside 0..3");
        return Step{false, false, OUTCOME_REFUSED_UNSAFE};
    }
    for (const RegionText& text : texts) {
        if (!isTextWithinLimits(text.text)) {
            trace("SET TEXT - refused, region %d: more than %d characters or %d lines", int(text.region),
                  kMaxTextChars, kMaxTextLines);
            Step refused{false, false, OUTCOME_REFUSED_UNSAFE};
            refused.reason = textOverLimits(text.text);
            return refused;
        }
    }
    for (const RegionText& text : texts) {
        m_display.setRegionText(text.text, text.region);
        trace("SET TEXT - region = %d", int(text.region));
    }
    return Step{true, true};
}

// Changes one property of one region's font. It works on a copy of the status and hands the whole
// copy back through Display::set, so the region's other font properties and the other regions keep
// their values.
CommandInterpreter::Step CommandInterpreter::regionValue(const VLMsg& request, uint32_t command)
{
    int32_t region = 0;
    int32_t value = 0;
    if (!parseRegionValue(request, region, value)) {
        // Parsing fails in the same way for a missing field and a bad region, so the region is
        // looked at again to tell the sender which it was.
        const bool badRegion = request.hasField(FLD_REGION) && !DisplayRegion::isValid(request.getInt(FLD_REGION));
        return Step{false, false, badRegion ? OUTCOME_REFUSED_UNSAFE : OUTCOME_IGNORED};
    }
    DisplayStatus status = m_display.status();
    DisplayFont font = status.displayFont(region);
    if (command == CMD_SET_TEXT_COLOR) {
        // The colour travels as a signed number and is taken back bit for bit: -1 becomes
        // 0xFFFFFFFF.
        font.colorText(uint32_t(value));
        trace("SET TEXT COLOR %s - region %d", colorText(uint32_t(value)).c_str(), int(region));
    } else if (command == CMD_SET_HALIGN) {
        font.hAlign(value);
        trace("SET HALIGN region=%d align=%d", int(region), int(value));
    } else {
        font.vAlign(value);
        trace("SET VALIGN region=%d align=%d", int(region), int(value));
    }
    status.setDisplayFont(region, font);
    m_display.set(status, true, false);
    return Step{true, true};
}

CommandInterpreter::Step CommandInterpreter::flag(const VLMsg& request, uint32_t bit, const char* onLine,
                                                  const char* offLine, bool setWhenTrue)
{
    VLValue value;
    if (request.getFieldCount() == 0 || !parseValue(request, value))
        return Step{false, false, OUTCOME_IGNORED};
    const bool on = value.toBool();
    // Sets the bit when the value equals setWhenTrue. For freeze (true) a true value sets
    // DS_FROZEN; for active (false) a true value gives true == false, so DS_INACTIVE is cleared.
    m_display.status().setFlag(bit, on == setWhenTrue);
    trace("%s", on ? onLine : offLine);
    return Step{true, true};
}

// Shows an image sent whole, on the foreground or background layer. The new picture is ready
// before the old one is touched, so every early return leaves the current picture and its file in
// place.
CommandInterpreter::Step CommandInterpreter::receivedImage(const VLMsg& request, bool foreground)
{
    ImageRequest image;
    if (!parseImage(request, image))
        return Step{false, false, OUTCOME_IGNORED};
    trace(foreground ? "SET FOREGROUND IMAGE" : "SET BACKGROUND IMAGE");
    // Within a transaction it was taken before the first item was applied.
    TakenImage taken;
    if (m_inTransaction && !m_taken.empty()) {
        // Popped before the test for a picture, so that an entry whose image was not stored is
        // used up as well and the next image item finds its own.
        taken = std::move(m_taken.front());
        m_taken.pop_front();
        if (!taken.image)
            return Step{false, false, OUTCOME_NOT_STORED};
    } else if (Step step = takeImage(image, taken); step.outcome != OUTCOME_APPLIED) {
        return step;
    }
    // A reference to the layer's file name: the old file is removed under it first, and then it
    // takes the name of the new one.
    VLString& previous = foreground ? m_foregroundFile : m_backgroundFile;
    m_images.remove(previous);
    previous = taken.path;
    if (foreground)
        m_display.setForegroundImage(std::move(taken.image), image.mode);
    else
        m_display.setBackgroundImage(std::move(taken.image), image.mode);
    // Comes after the display has been given the new picture, when it no longer needs the old one.
    m_images.releaseUnused();
    return Step{true, true};
}

// Counts as a change even when the layer had no image, so it still brings the transition and the
// refresh with it.
CommandInterpreter::Step CommandInterpreter::clearImage(bool foreground)
{
    trace(foreground ? "CLEAR FOREGROUND IMAGE" : "CLEAR BACKGROUND IMAGE");
    if (foreground) {
        m_images.remove(m_foregroundFile);
        m_display.clearForegroundImage();
    } else {
        m_images.remove(m_backgroundFile);
        m_display.clearBackgroundImage();
    }
    m_images.releaseUnused();
    return Step{true, true};
}

CommandInterpreter::Step CommandInterpreter::localImage(const VLMsg& request)
{
    ImageRequest image;
    if (!parseLocalImage(request, image))
        return Step{false, false, OUTCOME_IGNORED};
    trace("SET LOCAL BACKGROUND IMAGE");
    // Tested here as well as in refusal, since a request on its own does not pass through refusal.
    // The size is checked before the file is decoded.
    if (!isExistingRegularFile(image.path, kMaxLocalImageBytes))
        return Step{false, false, OUTCOME_REFUSED_UNSAFE};
    // Decoded before it is answered, as a picture sent is: a file that is no picture would leave
    // the screen blank while the sender is told it shows.
    CachedImageRef picture = theImageMgr.findOrCreate(image.path);
    if (!picture || !picture->isLoaded()) {
        Step refused{false, false, OUTCOME_REFUSED_UNSAFE};
        refused.reason = VLString("the picture file ")
                         + pictureProblem(picture ? picture->loadStatus() : VL_STATUS_PARSE_ERROR);
        trace("SET LOCAL BACKGROUND IMAGE - refused: %s", refused.reason.toUtf8().c_str());
        return refused;
    }
    // Removes the received image that was the background until now. The path of a local file is
    // not entered in m_backgroundFile, so the sender's own file is not deleted when the next
    // background replaces it.
    m_images.remove(m_backgroundFile);
    m_display.setBackgroundImage(std::move(picture), image.mode);
    m_images.releaseUnused();
    return Step{true, true};
}

CommandInterpreter::Step CommandInterpreter::transitionCommand(const VLMsg& request)
{
    DisplayTransition transition;
    int32_t kind = 0;
    if (!parseSetTransition(request, transition, kind))
        return Step{false, false, OUTCOME_IGNORED};
    // The default kind goes into the status and stays there; any other kind is handed over as the
    // next transition only.
    if (kind == TRANSITION_KIND_DEFAULT)
        m_display.status().setDisplayTransition(transition);
    else
        m_display.setNextTransition(transition.type(), transition.duration());
    trace("SET TRANSITION type=%d mode=%d duration=%d", int(kind), int(transition.type()), int(transition.duration()));
    // The transition is marked as already dealt with: otherwise apply would read one from the same
    // request and set it as the next transition, even for the default kind.
    return Step{true, false};
}

CommandInterpreter::Step CommandInterpreter::textStyle(const VLMsg& request)
{
    TextStyleRequest style;
    if (!parseTextStyle(request, style)) {
        const bool badRegion = request.hasField(FLD_REGION) && !DisplayRegion::isValid(request.getInt(FLD_REGION));
        return Step{false, false, badRegion ? OUTCOME_REFUSED_UNSAFE : OUTCOME_IGNORED};
    }
    if (!isNameWithinLimits(style.face)) {
        trace("SET TEXT STYLE - refused: a face name of more than %d characters", kMaxNameChars);
        return Step{false, false, OUTCOME_REFUSED_UNSAFE};
    }
    DisplayStatus status = m_display.status();
    // Given to a copy of the status, as in regionValue, so the other regions keep their fonts.
    status.setFontInfo(style.region, style.face, style.style, style.firstSize, style.size);
    m_display.set(status, true, false);
    trace("SET TEXT STYLE");
    return Step{true, true};
}

CommandInterpreter::Step CommandInterpreter::settings(const VLMsg& request)
{
    // Starts from a new status, not from a copy of the one on display as regionValue does, because
    // this request replaces the settings as a whole.
    DisplayStatus status;
    status.readFromMsg(request);
    if (!areFaceNamesWithinLimits(status)) {
        trace("SET DISPLAY SETTINGS - refused: a face name of more than %d characters", kMaxNameChars);
        return Step{false, false, OUTCOME_REFUSED_UNSAFE};
    }
    m_display.set(status, true, false);
    trace("SET DISPLAY SETTINGS");
    return Step{true, true};
}

CommandInterpreter::Step CommandInterpreter::alert(const VLMsg& request)
{
    AlertRequest alert;
    if (!parseAlert(request, alert))
        return Step{false, false, OUTCOME_IGNORED};
    if (alert.text && !isTextWithinLimits(*alert.text)) {
        trace("SHOW ALERT - refused: more than %d characters or %d lines", kMaxTextChars, kMaxTextLines);
        Step refused{false, false, OUTCOME_REFUSED_UNSAFE};
        refused.reason = textOverLimits(*alert.text);
        return refused;
    }
    // Black stays: the alert is drawn over it, and the operator's screen still counts the
    // display as black.
    if (alert.text)
        m_display.setRegionText(*alert.text, REGION_ALERT);
    // Independent of the text: a request with only a time starts the timer for the alert already
    // set, and a time of 0 or less starts none.
    if (alert.displayMs > 0)
        m_host.startAlertTimer(alert.displayMs);
    trace("SHOW ALERT");
    return Step{true, true};
}

// Hands media, slide show and browser commands to the host's foreign content. Malformed and
// disallowed requests are answered as such first, even when there is no content; after that, no
// content and a command that content could not carry out both give "component missing".
CommandInterpreter::Step CommandInterpreter::foreign(const VLMsg& request, uint32_t command)
{
    ForeignContent* content = m_host.foreignContent();
    const Step missing{false, false, OUTCOME_COMPONENT_MISSING};
    int32_t subcommand = 0;
    VLValue value;
    switch (command) {
    case CMD_MEDIA_OPEN:
        if (!parseValue(request, value))
            return Step{false, false, OUTCOME_IGNORED};
        // The source is checked before the content sees it. refusal makes this test for
        // transactions only, so it is needed here for single requests.
        if (!isAllowedMediaSource(value.toString().toUtf8())) {
            Step refused{false, false, OUTCOME_REFUSED_UNSAFE};
            // A file that went (its drive pulled) is told as gone, not as a path not allowed.
            if (isMissingLocalFile(value.toString().toUtf8()))
                refused.reason = VLString("the file ") + value.toString() + VLString(" is not there");
            return refused;
        }
        return content && content->mediaOpen(value.toString()) ? Step{} : missing;
    // Play closes a slide show first, which pause, stop and volume do not.
    case CMD_MEDIA_PLAY:
        if (content)
            content->closeSlideShow();
        return content && content->mediaCommand(MEDIA_PLAY, 0) ? Step{} : missing;
    case CMD_MEDIA_PAUSE:
        return content && content->mediaCommand(MEDIA_PAUSE, 0) ? Step{} : missing;
    case CMD_MEDIA_STOP:
        return content && content->mediaCommand(MEDIA_STOP, 0) ? Step{} : missing;
    case CMD_MEDIA_VOLUME:
        if (!parseValue(request, value))
            return Step{false, false, OUTCOME_IGNORED};
        return content && content->mediaCommand(MEDIA_VOLUME, value.toInt()) ? Step{} : missing;
    default:
        break;
    }
    if (!parseSubcommand(request, subcommand, value))
        return Step{false, false, OUTCOME_IGNORED};
    const bool opens = (command == CMD_PPT_COMMAND && subcommand == PPT_OPEN)
                       || (command == CMD_BROWSER_COMMAND && subcommand == BROWSER_OPEN);
    if (opens) {
        const std::string target = value.toString().toUtf8();
        if (command == CMD_PPT_COMMAND ? !isAllowedSlideShowFile(target) : !isAllowedWebPage(target)) {
            Step refused{false, false, OUTCOME_REFUSED_UNSAFE};
            // The operator reads why a page was not shown ("not a file: address").
            if (command == CMD_BROWSER_COMMAND)
                refused.reason = VLString(webPageRefusal(target));
            return refused;
        }
    }
    bool done = false;
    if (content) {
        if (command == CMD_MEDIA_COMMAND)
            done = content->mediaCommand(subcommand, value.toInt());
        else if (command == CMD_PPT_COMMAND)
            done = content->slideShowCommand(subcommand, value);
        else
            done = content->browserCommand(subcommand, value);
    }
    if (done)
        return Step{};
    // The outcome stays "component missing", but for a page that could not be opened the content's
    // own explanation goes with it.
    Step refused = missing;
    if (content && command == CMD_BROWSER_COMMAND && subcommand == BROWSER_OPEN)
        refused.reason = content->webPageProblem();
    return refused;
}

// A request that carries no transition leaves the next transition as it is, so one set earlier by
// a transition command still applies.
void CommandInterpreter::applyTransition(const VLMsg& request)
{
    if (const std::optional<DisplayTransition> transition = readTransition(request))
        m_display.setNextTransition(transition->type(), transition->duration());
}

// Copies the medium's play state, volume and times into the status. Without content, or when it
// has no state to give, the previous values stay.
void CommandInterpreter::refreshMediaState()
{
    ForeignContent* content = m_host.foreignContent();
    int32_t volume = 0;
    int32_t playState = 0;
    if (!content || !content->mediaState(volume, playState))
        return;
    DisplayStatus& status = m_display.status();
    int64_t durationMs = 0;
    int64_t positionMs = 0;
    // Duration comes before position in both calls. When the times are not known both texts are
    // empty, which a reader can tell from a real "0:00".
    if (content->mediaTimes(durationMs, positionMs))
        status.setMediaState(playState, volume, VLString(minutesAndSeconds(durationMs)),
                             VLString(minutesAndSeconds(positionMs)));
    else
        status.setMediaState(playState, volume, VLString(), VLString());
}

void CommandInterpreter::clearBlack() { m_display.status().clearFlag(DS_BLACK); }

void CommandInterpreter::trace(const char* format, ...)
{
    // Without a receiver nothing is formatted, though the callers' arguments, such as colorText,
    // have been evaluated by then.
    if (!m_trace)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    // A message is cut to 511 characters and always terminated; the prefix is added afterwards and
    // does not count towards that limit.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_trace(std::string("MainWin: ") + text);
}

} // namespace projector
