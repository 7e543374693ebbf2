// The one road to the projectors: the stop rules, the queued snapshots, the live state, the
// display log, the one-command objects, and the catch-up of a newly connected display.
#include <Presenter/app/livedisplay.h>

#include <Presenter/models/displayconfig.h>
#include <Presenter/models/displaylog.h>
#include <Presenter/models/mediaobjects.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/presenterrules.h>
#include <Presenter/workers/remotedisplaymanager.h>

#include <Cantica/songconfig.h>
#include <Cantica/ui/displayconnection.h>

#include <Beamcore/projectorprotocol.h>
#include <BeamcoreUi/projectordisplay.h>

#include <algorithm>

#include <vellrt/vlfile.h>

namespace presenter {

namespace {

// Media commands that leave media playing, paused or seeking.
int mediaStateAfter(int command, int unchanged)
{
    switch (command) {
    case 1:
    case 6:
    case 7: return kMediaPlaying;
    case 2: return kMediaPaused;
    case 3: return kMediaNone;
    case 4:
    case 5: return kMediaSeeking;
    default: return unchanged;
    }
}

} // namespace

LiveDisplay::LiveDisplay(DisplayConfig& config, RemoteDisplayManager& displays, cantica::SongConfig& songConfig)
    : m_config(config)
    , m_displays(displays)
    , m_songConfig(songConfig)
{
}

LiveDisplay::~LiveDisplay() = default;

int LiveDisplay::mediaState() const
{
    std::lock_guard guard(m_liveMutex);
    return m_live.mediaState;
}

bool LiveDisplay::slideShowOpen() const
{
    std::lock_guard guard(m_liveMutex);
    return m_live.slideShowOpen;
}

LiveState LiveDisplay::liveState() const
{
    std::lock_guard guard(m_liveMutex);
    return m_live;
}

void LiveDisplay::applyStopRules(int kind)
{
    bool stopMedia = false;
    bool closeShow = false;
    bool closePage = false;
    {
        std::lock_guard guard(m_liveMutex);
        stopMedia = m_live.mediaState != kMediaNone && kind != kKindMedia && kind != kKindMediaCommand;
        closeShow = m_live.slideShowOpen && kind != kKindSlideShow && kind != kKindSlideShowCommand;
        closePage = m_live.webPageOpen && kind != kKindWebpage && kind != kKindBrowserCommand;
    }
    // Each stop goes to all displays as its own command object, which is what changes the
    // state; the stops themselves pass no stop rules (one stop never triggers another).
    auto stop = [this](int commandKind, int command) {
        DisplayObjectRef object(new CommandDisplayObject(commandKind, command, 0));
        queueToAll(*object);
        std::lock_guard guard(m_liveMutex);
        m_live.liveMedia.clear();
    };
    if (stopMedia)
        stop(kKindMediaCommand, 3);
    if (closeShow)
        stop(kKindSlideShowCommand, 2);
    if (closePage)
        stop(kKindBrowserCommand, 2);
}

void LiveDisplay::queueToAll(const DisplayObject& object)
{
    // The snapshot holds this call's reference: an object no display took is freed at the end.
    DisplayObjectRef snapshot(object.snapshot(m_config));
    const std::time_t wentLive = std::time(nullptr);
    const size_t displays = m_displays.queue(*snapshot, nullptr);
    updateLiveState(*snapshot);
    std::shared_ptr<PlaylistItem> owner = object.owner().lock();
    if (!owner)
        return;
    // The record tells whether the item was shown: it waits for the displays' answers, and
    // keeps the time the item went live however long they take. With no display it is
    // written at once, as it always was.
    if (displays > 0)
        m_pendingRecords.push_back(PendingRecord{snapshot, std::move(owner), displays, false, wentLive});
    else
        writeDisplayLog(*owner, true, wentLive);
}

void LiveDisplay::objectSent(const DisplayObject* sent, bool shown)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const auto it = std::find_if(m_pendingRecords.begin(), m_pendingRecords.end(),
                                 [sent](const PendingRecord& record) { return record.snapshot.get() == sent; });
    if (it == m_pendingRecords.end())
        return; // a catch-up or a command: no record waits for it
    it->shown = it->shown || shown;
    if (--it->waiting > 0)
        return;
    const PendingRecord done = std::move(*it);
    m_pendingRecords.erase(it);
    writeDisplayLog(*done.owner, done.shown, done.wentLive);
}

void LiveDisplay::display(const DisplayObject& object, RemoteDisplay* target)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (target) {
        // A catch-up of one display stops nothing and leaves the live state as it is.
        DisplayObjectRef snapshot(object.snapshot(m_config));
        m_displays.queue(*snapshot, target);
        return;
    }
    applyStopRules(object.kind());
    queueToAll(object);
}

void LiveDisplay::updateLiveState(DisplayObject& snapshot)
{
    std::lock_guard guard(m_liveMutex);
    LiveState& live = m_live;
    DisplayObject* const self = &snapshot;
    switch (snapshot.kind()) {
    case kKindText:
        live.lastImageFile.clear();
        live.lastImage.reset();
        live.black = false;
        live.liveSection = DisplayObjectRef(self);
        break;
    case kKindImage: {
        const auto& image = static_cast<const ImageDisplayObject&>(snapshot);
        live.lastImageFile = image.fileName();
        live.lastImageMode = image.displayMode();
        live.lastImage = image.image();
        live.black = false;
        live.liveSection = DisplayObjectRef();
        break;
    }
    case kKindBlack: live.black = true; break;
    case kKindNoText: live.liveSection = DisplayObjectRef(); break;
    case kKindMedia: {
        const auto& media = static_cast<const MediaDisplayObject&>(snapshot);
        // Opening a medium, a slide show or a web page empties the texts around it, which ends
        // black. Black closes an open show or page and stops playing media (the stop rules),
        // but a medium opened and not played stays open and takes only the item's command.
        live.black = live.black && live.liveMedia == media.path();
        live.liveMedia = media.path();
        live.mediaState = mediaStateAfter(media.pendingCommand(), live.mediaState);
        live.liveSection = DisplayObjectRef(self);
        break;
    }
    case kKindMediaCommand:
        live.mediaState = mediaStateAfter(static_cast<const CommandDisplayObject&>(snapshot).command(), live.mediaState);
        break;
    case kKindSlideShow: {
        const auto& show = static_cast<const PowerpointDisplayObject&>(snapshot);
        live.black = false;
        live.liveMedia = show.path();
        // Sending the show opens it on every display that does not show it yet, whatever its
        // pending command: counted open only after Play, it stayed over every later item, as
        // nothing closed it. Only Stop leaves it closed.
        live.slideShowOpen = show.pendingCommand() != 2;
        live.liveSection = DisplayObjectRef(self);
        break;
    }
    case kKindSlideShowCommand: {
        const int command = static_cast<const CommandDisplayObject&>(snapshot).command();
        if (command == 1 || command == 3 || command == 4) {
            live.slideShowOpen = true;
        } else if (command == 2) {
            live.slideShowOpen = false;
            live.liveMedia.clear();
        }
        break;
    }
    case kKindWebpage:
        live.black = false;
        live.liveMedia = static_cast<const WebpageDisplayObject&>(snapshot).url();
        live.webPageOpen = true;
        live.liveSection = DisplayObjectRef(self);
        break;
    case kKindBrowserCommand: {
        const int command = static_cast<const CommandDisplayObject&>(snapshot).command();
        if (command == 1) {
            live.webPageOpen = true;
        } else if (command == 2) {
            live.webPageOpen = false;
            live.liveMedia.clear();
        }
        break;
    }
    default: break;
    }
}

vell::VLString LiveDisplay::displayLogFolder() const
{
    return vell::VLFilename::concatPaths(m_songConfig.getLogFilesDir(), vell::VLString("Presenter"));
}

void LiveDisplay::writeDisplayLog(const PlaylistItem& owner, bool shown, std::time_t wentLive)
{
    // A log that could not be opened is tried again with the next object shown on all.
    if (!m_displayLog)
        m_displayLog = std::make_unique<DisplayLog>(m_songConfig.getLogFilesDir());
    m_displayLog->writeLog(owner, shown, wentLive);
}

void LiveDisplay::black()
{
    showOnce(new BlackDisplayObject(&m_config.transition(kTransitionBlackout)));
}

void LiveDisplay::clearText()
{
    showOnce(new NoTextDisplayObject(&m_config.transition(kTransitionClearText)));
}

void LiveDisplay::showLogo()
{
    showOnce(new ImageDisplayObject({}, 1, m_config.logo(), &m_config.transition(kTransitionLogo)));
}

void LiveDisplay::alert(const vell::VLString& text, int32_t displayMs)
{
    showOnce(new AlertDisplayObject(text, displayMs));
}

void LiveDisplay::mediaCommand(int command, int value)
{
    showOnce(new CommandDisplayObject(kKindMediaCommand, command, value));
}

void LiveDisplay::pptCommand(int command, int value)
{
    showOnce(new CommandDisplayObject(kKindSlideShowCommand, command, value));
}

void LiveDisplay::closeBrowser()
{
    showOnce(new CommandDisplayObject(kKindBrowserCommand, 2, 0));
}

void LiveDisplay::catchUp(RemoteDisplay& target)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const LiveState live = liveState();
    const DisplayFormat& song = m_config.format(kFormatSong);
    const Color page = song.pageColor();
    const Color text = song.font.colorText();
    const bool mediaItemLive = live.liveSection && live.liveSection->kind() == kKindMedia;
    const bool mediaLive = live.mediaState != kMediaNone || mediaItemLive;
    const bool showLive = live.slideShowOpen;
    const bool pageLive = live.webPageOpen;
    target.queueAction([page, text, mediaItemLive, mediaLive, showLive, pageLive](
                           cantica::DisplayConnection& connection, ProjectorDisplay&) {
        // The display may still show content that went while it was away, whose close never
        // reached it: whatever is not live is closed. What is live is opened again by its item
        // below, as the display may have started again blank meanwhile; only a medium that it
        // still reports open is left to play on where it is.
        if (!pageLive)
            connection.browserClose();
        if (!showLive)
            connection.pptClose();
        if (!mediaLive)
            connection.mediaStop();
        if (!mediaItemLive || connection.displayStatus().getMediaPlayState() == 0)
            connection.setMediaFile(vell::VLString());
        connection.setBackgroundColor(page);
        connection.setTextColor(0, text);
    });
    if (!live.lastImageFile.isEmpty() && live.lastImage) {
        const CachedImageRef image = live.lastImage;
        const int32_t mode = live.lastImageMode;
        target.queueAction([image, mode](cantica::DisplayConnection& connection, ProjectorDisplay& preview) {
            // No reply carries pictures: the preview shows the image only as the projector
            // took it, not when the display's filter left it out or the projector refused it.
            if (connection.setForegroundImage(image, mode) && !(connection.getFilter() & kFilterImages)
                && connection.lastOutcome() == beamcore::OUTCOME_APPLIED)
                preview.setForegroundImage(image, mode);
        });
    } else if (live.liveSection) {
        target.queue(*live.liveSection);
    } else {
        DisplayObjectRef cleared(new NoTextDisplayObject(&m_config.transition(kTransitionClearText)));
        display(*cleared, &target);
    }
    if (live.black) {
        target.queueAction([](cantica::DisplayConnection& connection, ProjectorDisplay&) {
            connection.setDisplayBlack(true);
        });
    }
}

void LiveDisplay::showOnce(DisplayObject* object)
{
    DisplayObjectRef held(object);
    display(*held);
}

void LiveDisplay::toggleActive()
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    int code = 0;
    {
        std::lock_guard guard(m_liveMutex);
        m_live.active = !m_live.active;
        code = m_live.active ? kCodeActive : kCodeInactive;
    }
    m_displays.applyDisplayCode(code);
}

void LiveDisplay::toggleFrozen()
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    int code = 0;
    {
        std::lock_guard guard(m_liveMutex);
        m_live.frozen = !m_live.frozen;
        code = m_live.frozen ? kCodeFreeze : kCodeUnfreeze;
    }
    m_displays.applyDisplayCode(code);
}

void LiveDisplay::release()
{
    std::vector<PendingRecord> waiting;
    waiting.swap(m_pendingRecords);
    for (const PendingRecord& record : waiting)
        writeDisplayLog(*record.owner, true, record.wentLive);
    m_displayLog.reset();
    std::lock_guard guard(m_liveMutex);
    m_live.liveSection = DisplayObjectRef();
}

} // namespace presenter
