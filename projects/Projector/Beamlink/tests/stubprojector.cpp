// The stub projector: a plain accept loop on loopback and a small command interpreter.
#include "stubprojector.h"

#include <Beamcore/projectoraccess.h>
#include <Beamcore/projectorrequests.h>

#include <vellrt/vlmsgsocket.h>

#include <algorithm>
#include <string>

using namespace beamcore;
using vell::VLMsg;
using vell::VLString;
using vell::VLValue;

// Puts the stub into its cleared state, listens on a loopback port chosen by the system (port 0
// asks for that) and starts the single thread that does all the serving. That thread changes the
// shown state while test threads read or steer it, so both sides go through m_mutex. The thread
// starts last, because it uses the listener and the cleared state at once. If listening fails,
// m_port is not assigned here.
StubProjector::StubProjector()
{
    clearShown();
    if (m_listener.listen(VLString("127.0.0.1"), 0) == VL_STATUS_SUCCESS)
        m_port = m_listener.localPort();
    m_thread = std::thread([this] { acceptLoop(); });
}

StubProjector::~StubProjector()
{
    {
        std::lock_guard guard(m_mutex); // wakes a held request without a lost wake-up
        m_stopping = true;
    }
    m_received.notify_all();
    // The join needs the serving thread to leave by itself: its accept and receive calls wait only
    // briefly, and the notify above ends a hold, so m_stopping is soon seen.
    m_thread.join();
}

void StubProjector::setVersionTexts(const VLString& first, const VLString& second)
{
    std::lock_guard guard(m_mutex);
    m_version1 = first;
    m_version2 = second;
}

// Makes the serving thread stop at the next request with this command, before that request is
// applied or counted. A test therefore watches holding(), not waitForRequests(), to learn that it
// has arrived.
void StubProjector::holdCommand(uint32_t command)
{
    std::lock_guard guard(m_mutex);
    m_holdCommand = command;
}

void StubProjector::release()
{
    std::lock_guard guard(m_mutex);
    // Clearing the command as well as m_held lets later requests of the same kind pass without
    // another hold.
    m_holdCommand.reset();
    m_held = false;
    m_received.notify_all();
}

bool StubProjector::holding() const
{
    std::lock_guard guard(m_mutex);
    return m_held;
}

// Resets what is shown but keeps the request count, the kept requests, the redraw count and the
// version texts. It does not lock: the caller holds m_mutex, except in the constructor, where no
// other thread runs yet.
void StubProjector::clearShown()
{
    m_status = DisplayStatus();
    m_status.name(VLString("Stub"));
    m_status.size(1024, 768);
    for (int r = 0; r < REGION_COUNT; ++r)
        m_status.setDisplayFont(r, DisplayFont());
    m_texts = {};
    m_nextTransition.reset();
    m_images = {};
    m_imageModes = {};
    m_medium.clear();
    m_mediaCovers = false;
    m_mediaPositionMs = 0;
    m_mediaLengthMs = 0;
    m_mediaEnded = false;
    m_slideShow.clear();
    m_slidePage = 0;
    m_webPage.clear();
}

void StubProjector::restart()
{
    {
        std::lock_guard guard(m_mutex);
        clearShown();
    }
    // Makes serve() return before it reads another request, so the client loses its connection and
    // finds a cleared projector when it connects again.
    m_drop = true;
}

void StubProjector::setMediaPosition(int64_t positionMs)
{
    std::lock_guard guard(m_mutex);
    m_mediaPositionMs = positionMs;
    // Sets the play state it already has, because setPlayState() also rewrites the position text
    // in the status from m_mediaPositionMs.
    setPlayState(m_status.getMediaPlayState());
}

void StubProjector::setStatusFlag(uint32_t bits, bool on)
{
    std::lock_guard guard(m_mutex);
    m_status.setFlag(bits, on);
}

// Serves one connection at a time: a further client is not accepted until serve() returns for the
// current one.
void StubProjector::acceptLoop()
{
    while (!m_stopping) {
        vell::VLTcpSocket connection;
        if (m_listener.accept(connection, 50) != VL_STATUS_SUCCESS)
            continue;
        ++m_accepted;
        serve(connection);
    }
}

// Handles requests strictly one after another: hold if asked, apply, count, then reply in the way
// m_mode says. The mutex is taken in short blocks, since refusal() and answer() lock it themselves
// and the network calls should not keep test threads waiting.
void StubProjector::serve(vell::VLTcpSocket& connection)
{
    vell::VLMsgSocket socket(&connection, false);
    const vell::VLIPAddress peer = connection.peerAddress();
    // The exchange consumes the drop request, so one restart() ends one connection and not the
    // next one too.
    while (!m_stopping && !m_drop.exchange(false)) {
        VLMsg request;
        const vl_status status = socket.receive(request, 50);
        // A timeout only means that no request came yet; going round again rechecks m_stopping and
        // m_drop. Any other failure ends this connection, and acceptLoop() waits for the next.
        if (status == VL_STATUS_TIMEOUT)
            continue;
        if (status != VL_STATUS_SUCCESS)
            return;
        {
            std::unique_lock guard(m_mutex);
            // With no command held the optional is empty and equals no command, so nothing waits
            // here.
            if (m_holdCommand == commandOf(request.id())) {
                m_held = true;
                // The wait gives up the mutex, so release() and the destructor can get in to
                // change what the predicate tests.
                m_received.wait(guard, [this] { return !m_held || m_stopping; });
            }
        }
        bool refused;
        {
            std::lock_guard guard(m_mutex);
            // Requests are numbered from 1 and this one is not counted yet: with two counted, a
            // refuse number of 3 hits the current request.
            refused = m_requestCount + 1 == m_refuseNumber.load();
        }
        VLMsg reply = refused ? refusal(request) : answer(request, peer);
        {
            std::lock_guard guard(m_mutex);
            // Counting comes after the request was applied, so a test that waitForRequests() lets
            // through already sees its effect. The reply may still be unsent then.
            ++m_requestCount;
            if (m_keepRequests)
                m_requests.push_back(request);
        }
        m_received.notify_all();
        switch (m_mode.load()) {
        case Mode::Silent:
            break;
        case Mode::Garbage: {
            static const char kGarbage[] = "this is not a message frame at all";
            connection.send(kGarbage, sizeof kGarbage);
            break;
        }
        case Mode::WrongReplyId:
            // The request is applied as usual; only the reply carries the id of a neighbouring
            // command, so it does not match what the client asked.
            reply.setId(replyId(commandOf(request.id()) + 1));
            socket.send(reply);
            break;
        case Mode::NoResult:
            reply.removeFields(FLD_RESULT);
            socket.send(reply);
            break;
        case Mode::Normal:
            socket.send(reply);
            break;
        }
    }
}

// Answers with a failure result without applying anything, so a refused request leaves the state
// unchanged though it still counts as received.
VLMsg StubProjector::refusal(const VLMsg& request) const
{
    std::lock_guard guard(m_mutex);
    VLMsg reply = buildReply(request.id(), m_status, OUTCOME_IGNORED);
    // The old result goes first, so that the failure code is the only result in the reply.
    reply.removeFields(FLD_RESULT);
    reply.add(FLD_RESULT, uint32_t(VL_STATUS_OPERATION_FAILED));
    return reply;
}

VLMsg StubProjector::answer(const VLMsg& request, vell::VLIPAddress peer)
{
    std::lock_guard guard(m_mutex);
    bool changed = false;
    RequestOutcome outcome = OUTCOME_IGNORED;
    // A message whose id is not a request id still gets a reply, with the ignored outcome and no
    // redraw.
    if (isRequestId(request.id()))
        outcome = apply(request, peer, changed);
    if (changed) {
        // One redraw per request (a transaction too): its own [T], else a pending
        // next-change transition, else the default.
        ++m_redraws;
        DisplayTransition transition;
        m_status.getDisplayTransition(transition);
        if (auto own = readTransition(request))
            transition = *own;
        else if (m_nextTransition)
            transition = *m_nextTransition;
        // The pending transition is used up by this redraw even when the request's own transition
        // took precedence over it.
        m_nextTransition.reset();
        m_lastRedrawTransition = transition;
    }
    VLMsg reply = buildReply(request.id(), m_status, outcome);
    if (commandOf(request.id()) == CMD_GET_VERSION) {
        if (!m_version1.isEmpty())
            reply.add(FLD_VERSION_TEXT_1, m_version1);
        if (!m_version2.isEmpty())
            reply.add(FLD_VERSION_TEXT_2, m_version2);
    }
    return reply;
}

// Applies a single command, or each item of a transaction in order. A failing item does not stop
// or undo the others, and changed becomes true if one of them changed something, which gives
// answer() one redraw for the whole.
RequestOutcome StubProjector::apply(const VLMsg& request, vell::VLIPAddress peer, bool& changed)
{
    if (commandOf(request.id()) != CMD_TRANSACTION)
        return applyOne(request, peer, changed);
    RequestOutcome outcome = OUTCOME_APPLIED;
    for (const VLMsg& item : parseTransaction(request)) {
        bool itemChanged = false;
        const RequestOutcome itemOutcome = apply(item, peer, itemChanged);
        // Keeps the first outcome that is not applied: applied, filtered, refused gives filtered.
        if (itemOutcome != OUTCOME_APPLIED && outcome == OUTCOME_APPLIED)
            outcome = itemOutcome;
        changed = changed || itemChanged;
    }
    return outcome;
}

// Applies one command to the state with m_mutex already held by answer(). It sets changed only for
// commands that count as a redraw; queries, transitions and the media, slide and browser commands
// leave it alone.
RequestOutcome StubProjector::applyOne(const VLMsg& request, vell::VLIPAddress peer, bool& changed)
{
    const uint32_t command = commandOf(request.id());
    // The sender's address is checked before the accept filter, so a command that fails both is
    // reported as refused, not filtered.
    if (!ProjectorAccess::isCommandAllowedFrom(command, peer))
        return OUTCOME_REFUSED_UNSAFE;
    if (!isCommandAccepted(command, m_acceptFilter))
        return OUTCOME_FILTERED;
    VLValue value;
    int32_t region = 0, number = 0;
    switch (command) {
    case CMD_GET_VERSION:
    case CMD_GET_STATUS:
    case CMD_GET_SETTINGS:
        return OUTCOME_APPLIED;
    case CMD_SHUTDOWN:
        m_shutdown = true;
        return OUTCOME_APPLIED;
    case CMD_SET_TEXT: {
        std::vector<RegionText> texts;
        bool outOfRange = false;
        if (!parseSetText(request, texts, &outOfRange))
            return OUTCOME_IGNORED;
        m_status.clearFlag(DS_BLACK);
        for (const RegionText& t : texts) {
            m_texts[t.region] = t.text;
            if (t.region == REGION_BODY)
                m_status.text(t.text);
        }
        changed = true;
        // The texts that were parsed are shown even when another region was out of range; only the
        // outcome tells the client about it.
        return outOfRange ? OUTCOME_REFUSED_UNSAFE : OUTCOME_APPLIED;
    }
    case CMD_SET_TEXT_COLOR:
    case CMD_SET_HALIGN:
    case CMD_SET_VALIGN: {
        if (!parseRegionValue(request, region, number))
            return OUTCOME_REFUSED_UNSAFE;
        DisplayFont font = m_status.displayFont(region);
        if (command == CMD_SET_TEXT_COLOR)
            font.colorText(static_cast<Color>(number));
        else if (command == CMD_SET_HALIGN)
            font.hAlign(number);
        else
            font.vAlign(number);
        m_status.setDisplayFont(region, font);
        changed = true;
        return OUTCOME_APPLIED;
    }
    case CMD_SET_BACKGROUND_COLOR:
    case CMD_SET_ACTIVE:
    case CMD_SET_FREEZE:
    case CMD_SET_BLACK:
        if (!parseValue(request, value))
            return OUTCOME_IGNORED;
        // The status stores inactivity, so the value is turned round for the active command: true
        // clears DS_INACTIVE. Freeze and black set their flags directly.
        if (command == CMD_SET_BACKGROUND_COLOR)
            m_status.colorPageBackground(value.toUInt());
        else if (command == CMD_SET_ACTIVE)
            m_status.setFlag(DS_INACTIVE, !value.toBool());
        else
            m_status.setFlag(command == CMD_SET_FREEZE ? DS_FROZEN : DS_BLACK, value.toBool());
        changed = true;
        return OUTCOME_APPLIED;
    case CMD_SET_BACKGROUND_IMAGE:
    case CMD_SET_FOREGROUND_IMAGE: {
        ImageRequest image;
        if (!parseImage(request, image))
            return OUTCOME_IGNORED;
        if (allowedImageExtension(image.path).isEmpty())
            return OUTCOME_REFUSED_UNSAFE;
        // Black is lifted only after the extension check, so a refused image leaves a black screen
        // black.
        m_status.clearFlag(DS_BLACK);
        m_lastImageBytes = image.bytes.size();
        // Index 0 is the background and 1 the foreground, in m_images and m_imageModes alike;
        // shown() reads them the same way.
        const size_t which = command == CMD_SET_FOREGROUND_IMAGE ? 1 : 0;
        m_images[which] = image.path;
        m_imageModes[which] = image.mode;
        changed = true;
        return OUTCOME_APPLIED;
    }
    case CMD_CLEAR_BACKGROUND_IMAGE:
    case CMD_CLEAR_FOREGROUND_IMAGE:
        m_lastImageBytes = 0;
        // The mode of the slot stays behind; shown() reports mode 0 for an empty slot instead.
        m_images[command == CMD_CLEAR_FOREGROUND_IMAGE ? 1 : 0].clear();
        changed = true;
        return OUTCOME_APPLIED;
    case CMD_SET_LOCAL_BACKGROUND_IMAGE: {
        ImageRequest image;
        if (!parseLocalImage(request, image))
            return OUTCOME_IGNORED;
        m_status.clearFlag(DS_BLACK);
        m_images[0] = image.path;
        m_imageModes[0] = image.mode;
        changed = true;
        return OUTCOME_APPLIED;
    }
    case CMD_SET_TRANSITION: {
        DisplayTransition transition;
        if (!parseSetTransition(request, transition, number))
            return OUTCOME_IGNORED;
        // A default transition stays in the status for later redraws, while the other kind waits
        // in m_nextTransition for the next redraw only. Neither causes a redraw itself.
        if (number == TRANSITION_KIND_DEFAULT)
            m_status.setDisplayTransition(transition);
        else
            m_nextTransition = transition;
        return OUTCOME_APPLIED;
    }
    case CMD_SET_TEXT_STYLE: {
        TextStyleRequest style;
        if (!parseTextStyle(request, style))
            return OUTCOME_REFUSED_UNSAFE;
        m_status.setFontInfo(style.region, style.face, style.style, style.firstSize, style.size);
        changed = true;
        return OUTCOME_APPLIED;
    }
    case CMD_SET_SETTINGS: {
        if (request.getFieldCount() == 0)
            return OUTCOME_IGNORED;
        DisplayStatus settings;
        settings.readFromMsg(request);
        m_status.set(settings, true);
        changed = true;
        return OUTCOME_APPLIED;
    }
    case CMD_SHOW_ALERT: {
        AlertRequest alert;
        if (!parseAlert(request, alert))
            return OUTCOME_IGNORED;
        m_status.clearFlag(DS_BLACK);
        // An alert without a text keeps the earlier alert text, yet still counts as a change.
        if (alert.text)
            m_texts[REGION_ALERT] = *alert.text;
        changed = true;
        return OUTCOME_APPLIED;
    }
    case CMD_MEDIA_COMMAND:
        if (!parseSubcommand(request, number, value))
            return OUTCOME_IGNORED;
        // Volume works even when the stub shows no content; play state, duration and position are
        // passed back as they were. Without content the other media commands are accepted and do
        // nothing, unlike the open, slide and browser commands below.
        if (number == MEDIA_VOLUME)
            m_status.setMediaState(m_status.getMediaPlayState(), value.toInt(), m_status.getMediaDuration(),
                                   m_status.getMediaPosition());
        else if (m_showsContent)
            return applyContent(command, number, value);
        return OUTCOME_APPLIED;
    case CMD_MEDIA_OPEN:
    case CMD_PPT_COMMAND:
    case CMD_BROWSER_COMMAND:
        if (!m_showsContent)
            return OUTCOME_COMPONENT_MISSING; // as a projector without the parts
        // Opening a medium carries a plain value and no subcommand, so number stays 0 there and
        // applyContent() does not look at it.
        if (command == CMD_MEDIA_OPEN ? !parseValue(request, value) : !parseSubcommand(request, number, value))
            return OUTCOME_IGNORED;
        return applyContent(command, number, value);
    default:
        return OUTCOME_IGNORED;
    }
}

// The projector's media play states (its status): none, stopped, paused, playing, fast
// forward, fast reverse, opened and not started.
namespace {
constexpr int32_t kPlayNone = 0, kPlayStopped = 1, kPlayPaused = 2, kPlayPlaying = 3, kPlayForward = 4,
                  kPlayReverse = 5, kPlayReady = 10;


// A media time as the projector's status gives it ("m:ss").
VLString mediaTime(int64_t ms)
{
    // Cuts off part seconds and pads to two digits: 65900 ms gives 65 s and "1:05". Hours are not
    // split off, so 3600000 ms gives "60:00".
    const int64_t seconds = ms / 1000;
    return VLString(std::to_string(seconds / 60) + (seconds % 60 < 10 ? ":0" : ":") + std::to_string(seconds % 60));
}
} // namespace

// Writes the state together with fresh duration and position texts, so callers set the media
// fields first. Without a medium both texts are empty; with one of unknown length (0) only the
// duration is. The caller holds m_mutex.
void StubProjector::setPlayState(int32_t state)
{
    const bool opened = !m_medium.isEmpty();
    m_status.setMediaState(state, m_status.getMediaVolume(),
                           opened && m_mediaLengthMs > 0 ? mediaTime(m_mediaLengthMs) : VLString(),
                           opened ? mediaTime(m_mediaPositionMs) : VLString());
}

// Lets a test act as if the medium had run out. Unlike stopMedia(), it leaves the position at the
// end and does not touch m_mediaCovers, so a medium that was covering the screen still does.
void StubProjector::playToEnd(int64_t lengthMs)
{
    std::lock_guard guard(m_mutex);
    m_mediaLengthMs = lengthMs;
    m_mediaPositionMs = lengthMs;
    m_mediaEnded = true;
    setPlayState(kPlayStopped);
}

// Takes the medium off the screen but keeps it open with its length, so a later play shows it
// again from the start. The caller holds m_mutex.
void StubProjector::stopMedia()
{
    if (m_medium.isEmpty())
        return;
    // Stopped, not ready, whether it played or not, and back at its start.
    m_mediaCovers = false;
    m_mediaPositionMs = 0;
    m_mediaEnded = false;
    setPlayState(kPlayStopped);
}

// Acts out media, slide and browser commands on the stub's own fields. Subcommands it does not
// know are acknowledged as applied and change nothing.
RequestOutcome StubProjector::applyContent(uint32_t command, int32_t subcommand, const VLValue& value)
{
    if (command == CMD_MEDIA_OPEN) {
        m_medium = value.toString();
        m_mediaCovers = false;
        m_mediaPositionMs = 0;
        m_mediaLengthMs = 0;
        m_mediaEnded = false;
        // An opened medium is ready but covers nothing until a play or fast command; opening an
        // empty name closes the medium.
        setPlayState(m_medium.isEmpty() ? kPlayNone : kPlayReady);
        return OUTCOME_APPLIED;
    }
    if (command == CMD_MEDIA_COMMAND) {
        if (m_medium.isEmpty())
            return OUTCOME_APPLIED; // no player opened anything: nothing plays
        switch (subcommand) {
        case MEDIA_PLAY:
        case MEDIA_FAST_FORWARD:
        case MEDIA_FAST_REVERSE:
            m_mediaCovers = true;
            if (m_mediaEnded)
                m_mediaPositionMs = 0; // played again from its start
            m_mediaEnded = false;
            setPlayState(subcommand == MEDIA_PLAY ? kPlayPlaying : subcommand == MEDIA_FAST_FORWARD ? kPlayForward
                                                                                                   : kPlayReverse);
            break;
        case MEDIA_PAUSE:
            // Pausing drops the end mark without moving the position, so a play after it goes on
            // from there instead of starting over.
            m_mediaEnded = false;
            setPlayState(kPlayPaused);
            break;
        case MEDIA_STOP: stopMedia(); break;
        case MEDIA_SEEK:
            m_mediaEnded = false;
            // Negative positions become 0, so -500 seeks to the start; there is no upper limit at
            // the length. The play state is kept, and the call below only renews the position
            // text.
            m_mediaPositionMs = std::max<int64_t>(0, value.toInt());
            setPlayState(m_status.getMediaPlayState());
            break;
        default: break;
        }
        return OUTCOME_APPLIED;
    }
    if (command == CMD_PPT_COMMAND) {
        switch (subcommand) {
        case PPT_OPEN:
            stopMedia();
            m_slideShow = value.toString();
            m_slidePage = 0;
            break;
        case PPT_CLOSE:
            m_slideShow.clear();
            m_slidePage = 0;
            break;
        case PPT_NEXT:
            // Pages count from 0, so the last is kSlidePages - 1; with 3 pages, next would stop at
            // 2. With no slide show open the page does not move.
            if (!m_slideShow.isEmpty() && m_slidePage + 1 < kSlidePages)
                ++m_slidePage;
            break;
        case PPT_PREVIOUS:
            if (m_slidePage > 0)
                --m_slidePage;
            break;
        default: break;
        }
        return OUTCOME_APPLIED;
    }
    // Only browser commands get this far, since applyOne() passes no other kind. Opening a page
    // stops the media and closes the slide show.
    if (subcommand == BROWSER_OPEN) {
        stopMedia();
        m_slideShow.clear();
        m_slidePage = 0;
        m_webPage = value.toString();
    } else if (subcommand == BROWSER_CLOSE) {
        m_webPage.clear();
    }
    return OUTCOME_APPLIED;
}

// Copies everything under one lock, so the parts belong to the same moment and no request is half
// applied in the result.
StubProjector::Shown StubProjector::shown() const
{
    std::lock_guard guard(m_mutex);
    Shown shown;
    shown.background = m_images[0];
    shown.backgroundMode = m_images[0].isEmpty() ? 0 : m_imageModes[0];
    shown.foreground = m_images[1];
    shown.foregroundMode = m_images[1].isEmpty() ? 0 : m_imageModes[1];
    shown.texts = m_texts;
    shown.pageColor = m_status.colorPageBackground();
    shown.bodyFont = m_status.displayFont(REGION_BODY);
    shown.black = m_status.isFlagSet(DS_BLACK);
    shown.inactive = m_status.isFlagSet(DS_INACTIVE);
    shown.frozen = m_status.isFlagSet(DS_FROZEN);
    // A medium that is open but not covering the screen is left out, and its fields keep their
    // initial values.
    if (m_mediaCovers) {
        shown.medium = m_medium;
        shown.mediaPlayState = m_status.getMediaPlayState();
        shown.mediaPositionMs = m_mediaPositionMs;
    }
    shown.slideShow = m_slideShow;
    shown.slidePage = m_slidePage;
    shown.webPage = m_webPage;
    return shown;
}

// Returns a copy, which later requests do not change. It holds only requests received while
// m_keepRequests was set, so it can be shorter than requestCount().
std::vector<VLMsg> StubProjector::requests() const
{
    std::lock_guard guard(m_mutex);
    return m_requests;
}

VLMsg StubProjector::lastRequest() const
{
    std::lock_guard guard(m_mutex);
    // Before a request is kept, an empty message is returned.
    return m_requests.empty() ? VLMsg() : m_requests.back();
}

size_t StubProjector::requestCount() const
{
    std::lock_guard guard(m_mutex);
    return m_requestCount;
}

// Waits until at least count requests have been counted since the stub was made, not since this
// call, and returns false if the time runs out first. Requests that were not kept count too.
bool StubProjector::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(m_mutex);
    return m_received.wait_for(guard, timeout, [&] { return m_requestCount >= count; });
}

DisplayStatus StubProjector::status() const
{
    std::lock_guard guard(m_mutex);
    return m_status;
}

VLString StubProjector::regionText(int region) const
{
    std::lock_guard guard(m_mutex);
    // An invalid region gives an empty text, the same as a region with nothing in it.
    return DisplayRegion::isValid(region) ? m_texts[region] : VLString();
}

int StubProjector::redraws() const
{
    std::lock_guard guard(m_mutex);
    return m_redraws;
}

DisplayTransition StubProjector::lastRedrawTransition() const
{
    std::lock_guard guard(m_mutex);
    return m_lastRedrawTransition;
}

// Gives the size of the last image sent with its bytes. Clearing an image sets it to 0, while
// showing a local background leaves it as it was.
size_t StubProjector::lastImageBytes() const
{
    std::lock_guard guard(m_mutex);
    return m_lastImageBytes;
}
