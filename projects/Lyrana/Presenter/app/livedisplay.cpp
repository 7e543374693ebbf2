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

#include <algorithm>

#include <vellrt/vlfile.h>

namespace presenter {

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
    return m_live.layers.mediaState;
}

bool LiveDisplay::slideShowOpen() const
{
    std::lock_guard guard(m_liveMutex);
    return m_live.layers.content == ShownContent::SlideShow;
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
        const ShownLayers& live = m_live.layers;
        stopMedia = live.mediaState != kMediaNone && kind != kKindMedia && kind != kKindMediaCommand;
        closeShow = live.content == ShownContent::SlideShow && kind != kKindSlideShow && kind != kKindSlideShowCommand;
        closePage = live.content == ShownContent::WebPage && kind != kKindWebpage && kind != kKindBrowserCommand;
    }
    // Each stop goes to all displays as its own command object, which is what changes the
    // state; the stops themselves pass no stop rules (one stop never triggers another).
    auto stop = [this](int commandKind, int command) {
        DisplayObjectRef object(new CommandDisplayObject(commandKind, command, 0));
        queueToAll(*object);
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
        m_pendingRecords.push_back(PendingRecord{snapshot, std::move(owner), &object, displays, false, wentLive, {}});
    else
        writeDisplayLog(*owner, true, wentLive);
}

std::optional<LiveDisplay::Unshown> LiveDisplay::objectSent(const DisplayObject* sent, bool shown,
                                                             const vell::VLString& why, const vell::VLString& display)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const auto it = std::find_if(m_pendingRecords.begin(), m_pendingRecords.end(),
                                 [sent](const PendingRecord& record) { return record.snapshot.get() == sent; });
    if (it == m_pendingRecords.end())
        return std::nullopt; // a catch-up or a command: no record waits for it
    it->shown = it->shown || shown;
    if (!shown && !why.isEmpty())
        it->refusals.push_back(Refusal{why, display});
    if (--it->waiting > 0)
        return std::nullopt;
    const PendingRecord done = std::move(*it);
    m_pendingRecords.erase(it);
    writeDisplayLog(*done.owner, done.shown, done.wentLive);
    if (done.shown || done.refusals.empty())
        return std::nullopt;
    return Unshown{done.owner, done.source, done.refusals.front().why, done.refusals};
}

bool LiveDisplay::followMediumEnd(const MediumEnd& end)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    std::lock_guard guard(m_liveMutex);
    return m_live.layers.followMediumEnd(end);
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

void LiveDisplay::updateLiveState(const DisplayObject& snapshot)
{
    std::lock_guard guard(m_liveMutex);
    snapshot.record(m_live.layers);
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
    // The live medium goes on where it was reported last, by this display before it went away
    // or by the others since.
    std::optional<MediaReport> place;
    if (live.layers.content == ShownContent::Medium) {
        std::vector<MediaReport> reports;
        for (const RemoteDisplayRef& display : m_displays.activeDisplays())
            if (std::optional<MediaReport> report = display->mediaReport())
                reports.push_back(std::move(*report));
        place = freshestReport(reports, live.layers.contentSource, live.layers.mediumOpenedAt);
    }
    const DisplayObjectRef replay(
        new CatchUpDisplayObject(live.layers, live.active, live.frozen, live.frozenLayers, std::move(place)));
    display(*replay, &target);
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
        m_live.frozenLayers = m_live.frozen ? m_live.layers : ShownLayers();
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
    m_live.layers = ShownLayers();
    m_live.frozenLayers = ShownLayers();
}

} // namespace presenter
