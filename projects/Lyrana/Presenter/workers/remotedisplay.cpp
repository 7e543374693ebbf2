// The display thread: connect, send the queued snapshots and actions, keep the preview, publish
// the row snapshot, and at the end save the filter and shut a local projector down.
#include <Presenter/workers/remotedisplay.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/picturesfordisplays.h>
#include <Presenter/models/shownlayers.h>
#include <Presenter/models/textobjects.h>
#include <Presenter/workers/settingsname.h>

#include <Beamcore/projectorprotocol.h>

#include <Hearth/appconfig.h>

#include <algorithm>
#include <utility>

namespace presenter {

namespace {

uint64_t packedSize(int width, int height)
{
    return uint64_t(std::clamp(width, 1, RemoteDisplay::kMaxPreviewSide)) << 32
           | uint64_t(std::clamp(height, 1, RemoteDisplay::kMaxPreviewSide));
}

} // namespace

vell::VLString displayTitle(const DisplayStatus& status, const Connection& address)
{
    if (!status.name().isEmpty())
        return status.name();
    return address.hostname() + vell::VLString(" on port ") + vell::VLString::number(address.port());
}

vell::VLString DisplayRowSnapshot::title() const
{
    return displayTitle(status, address);
}

vell::VLString RemoteDisplay::title() const
{
    return displayTitle(m_connection.displayStatus(), m_address);
}

RemoteDisplay::RemoteDisplay(IPresenter& app, util::VLAppConfig& store, const Connection& address, bool closeOnExit,
                             PeerCheck peerCheck)
    : m_app(app),
      m_store(store),
      m_closeOnExit(closeOnExit),
      m_peerCheck(std::move(peerCheck)),
      m_address(address),
      m_painter([this](std::shared_ptr<const ProjectorDisplay> picture, uint64_t number) {
          showPreview(std::move(picture), number);
      })
{
    m_connection.setConnectTimeoutMs(kConnectTimeoutMs);
    m_connection.setPeerCheck(m_peerCheck);
    m_preview.clear();
    m_wantedPreviewSize = packedSize(kDefaultPreviewWidth, kDefaultPreviewHeight);
    auto row = std::make_shared<DisplayRowSnapshot>();
    row->address = m_address;
    row->closeOnExit = m_closeOnExit;
    row->preview = std::make_shared<const ProjectorDisplay>(m_preview);
    m_row = std::move(row);
}

RemoteDisplay::~RemoteDisplay()
{
    stop(true);
    m_queue.drain(); // what was queued after the thread ended
}

void RemoteDisplay::setTimeouts(int32_t connectMs, int32_t replyMs)
{
    m_connection.setConnectTimeoutMs(connectMs);
    m_connection.setReplyTimeoutMs(replyMs);
}

bool RemoteDisplay::addJob(Job job)
{
    job.queuedAt = Clock::now();
    ++m_jobsQueued;
    if (m_queue.add(std::move(job)) == VL_STATUS_SUCCESS)
        return true;
    --m_jobsQueued;
    return false;
}

bool RemoteDisplay::waitsWithAllJobsDone() const noexcept
{
    // Done before queued: a job is counted as queued before it can be taken, so equal counts
    // read in this order mean that every job queued until then was done.
    const uint64_t done = m_jobsDone;
    const uint64_t queued = m_jobsQueued;
    return done == queued && m_waiting;
}

bool RemoteDisplay::allJobsDone() const noexcept
{
    // In this order, as in waitsWithAllJobsDone.
    const uint64_t done = m_jobsDone;
    const uint64_t queued = m_jobsQueued;
    return done == queued;
}

bool RemoteDisplay::queue(DisplayObject& object)
{
    return addJob(Job{DisplayObjectRef(&object), {}, false, {}});
}

bool RemoteDisplay::queueAction(DisplayAction action, bool unfiltered)
{
    return addJob(Job{DisplayObjectRef(), std::move(action), unfiltered, {}});
}

bool RemoteDisplay::applyDisplayCode(int code)
{
    if (code < kCodeActive || code > kCodeUnfreeze)
        return false;
    return queueAction([code](cantica::DisplayConnection& connection, ProjectorDisplay&) {
        if (code == kCodeActive || code == kCodeInactive)
            connection.setDisplayActive(code == kCodeActive);
        else
            connection.setDisplayFreeze(code == kCodeFreeze);
    });
}

vl_status RemoteDisplay::stop(bool wait)
{
    // The flag first: a thread woken from an exchange below must not connect again.
    vell::VLThread::stop(false);
    if (m_stopMarker.exchange(false)) {
        m_queue.close();
        // Releases the references of what was never sent; a withdrawn display answers for it.
        for (const Job& job : m_queue.drain())
            if (job.object && m_withdrawn)
                m_app.onObjectSent(*job.object, false, vell::VLString(), vell::VLString());
        if (!m_closeOnExit)
            m_connection.disconnect();
    }
    return vell::VLThread::stop(wait);
}

void RemoteDisplay::withdraw()
{
    m_withdrawn = true;
    stop(false);
}

std::shared_ptr<const DisplayRowSnapshot> RemoteDisplay::rowSnapshot() const
{
    std::lock_guard guard(m_rowMutex);
    return m_row;
}

vell::VLString RemoteDisplay::registrySection(const vell::VLString& displayName, const Connection& address)
{
    vell::VLString name = displayName;
    if (name.isEmpty())
        name = address.hostname() + vell::VLString("-") + vell::VLString::number(address.port());
    return vell::VLString(kSettingsGroup) + settingsGroupName(name);
}

vell::VLString RemoteDisplay::ownSection() const
{
    return registrySection(m_connection.displayStatus().name(), m_address);
}

int32_t RemoteDisplay::run()
{
    m_painter.start();
    applyPreviewSize(); // before the first picture: never one of the display's own size
    connectDisplay();
    m_app.onDisplayConnected(*this);
    m_lastExchange = Clock::now();
    m_nextReconnect = m_lastExchange + std::chrono::milliseconds(kReconnectMs);
    while (runnable()) {
        applyPreviewSize();
        Job job;
        // A changed preview is drawn once the sends pause: a run of quick changes goes out
        // without waiting for pictures of which only the last is ever seen.
        const Clock::time_point waitFrom = Clock::now();
        m_waiting = true;
        const vl_status taken = m_queue.take(job, idleWaitMs());
        m_waiting = false;
        if (taken == VL_STATUS_TIMEOUT) {
            // Nothing came while it waited: what was queued before was done.
            if (m_followsUpTo)
                m_followsUpTo = waitFrom;
            idle();
            continue;
        }
        if (taken != VL_STATUS_SUCCESS)
            break;
        // A job without object or action is a wake-up: the preview size changed.
        if (job.object || job.action) {
            reconnect();
            if (job.object) {
                if (m_connection.isConnected())
                    sendObject(*job.object, job.queuedAt);
                else
                    m_app.onObjectSent(*job.object, false, vell::VLString(), vell::VLString()); // shows nothing, and says so now
            } else {
                runAction(job);
            }
            m_lastExchange = Clock::now();
        }
        ++m_jobsDone;
    }
    finish();
    return 0;
}

bool RemoteDisplay::connectDisplay()
{
    if (!m_connection.isConnected() && runnable())
        m_connection.connect(m_address.address(), m_address.port());
    if (!m_connection.isConnected())
        return false;
    if (!m_connection.updateDisplayStatus() && !m_connection.isConnected())
        return false; // the projector took the connection but does not answer
    ++m_connectionsMade;
    m_followsUpTo.reset(); // until it is caught up
    const DisplaySize size = m_connection.displayStatus().size();
    PicturesForDisplays::displayConnected(CSize(size.width, size.height));
    m_connection.setFilter(m_store.getRegistryInteger(ownSection(), "Filter", 0));
    m_filterLoaded = true;
    noteMediaReport();
    syncPreviewWithStatus();
    publishRow(true);
    m_app.notifyDisplayList(kDisplayConnected);
    return true;
}

void RemoteDisplay::reconnect()
{
    if (m_connection.isConnected() || !runnable())
        return;
    if (connectDisplay()) {
        m_app.onDisplayConnected(*this);
        m_lastExchange = Clock::now();
    } else {
        m_nextReconnect = Clock::now() + std::chrono::milliseconds(kReconnectMs);
    }
}

void RemoteDisplay::loseConnection()
{
    m_connection.disconnect();
    m_followsUpTo.reset();
    // What the last item's notice said no longer holds: the row's "not connected" says the rest.
    m_notice.clear();
    m_contentFailure.clear();
    m_contentMessage.clear();
    m_earlierFailure.clear();
    m_nextReconnect = Clock::now();
    publishRow(false);
    m_app.notifyDisplayList(kDisplayDisconnected);
}

namespace {

// What the projector said of the item, when the operator must know; else empty. Its own reason
// when it gave one (a web page that its browser engine cannot show there, and why), else the
// outcome in words.
vell::VLString refusal(int32_t outcome, const vell::VLString& reason)
{
    const vell::VLString refused("Refused by the display: ");
    const auto told = [&](const char* words) {
        return refused + (reason.isEmpty() ? vell::VLString(words) : reason);
    };
    switch (outcome) {
    case beamcore::OUTCOME_REFUSED_UNSAFE:
        return told("a value, file or address it does not allow");
    case beamcore::OUTCOME_NOT_STORED:
        return told("it could not store the picture");
    case beamcore::OUTCOME_COMPONENT_MISSING:
        return told("it cannot show this kind of item");
    default:
        return vell::VLString();
    }
}

const char* const kShowFailed = "The display could not show the slide show: it could not be converted";
const char* const kContentFailed = "The display could not show it: ";

// Why the item, or the part of a catch-up, was not sent while the connection stayed, for the
// operator: a picture that never left this process and why, or a request too large to send.
vell::VLString unsentNotice(const cantica::DisplayConnection::UnsentPicture& unsent, vl_status status, bool catchUp)
{
    const vell::VLString what(catchUp ? "Not caught up with what is live: " : "Nothing was shown: ");
    if (unsent.why == VL_STATUS_TOO_LARGE)
        return what + vell::VLString("the picture ") + unsent.file + vell::VLString(" is too large to send");
    if (unsent.why != VL_STATUS_SUCCESS)
        return what + vell::VLString("the picture ") + unsent.file + vell::VLString(" ") + pictureProblem(unsent.why);
    if (status == VL_STATUS_TOO_LARGE)
        return what + vell::VLString("the page is too large to send");
    return what + vell::VLString("the display did not take a part of the page");
}

} // namespace

void RemoteDisplay::followContent()
{
    // A slide show, medium or web page fails on the projector after it answered for it (a
    // conversion runs on, a medium or page loads on), and a page speaks when it likes, so the
    // item's own send could not tell; every reply does from then on, for as long as it holds.
    const beamcore::ContentNotes& notes = m_connection.lastContentNotes();
    vell::VLString failure;
    if (m_connection.displayStatus().isFlagSet(DS_SHOW_FAILED))
        failure = vell::VLString(kShowFailed);
    else if (!notes.failure.isEmpty())
        failure = vell::VLString(kContentFailed) + notes.failure;
    if (failure.isEmpty() || failure != m_earlierFailure)
        m_earlierFailure.clear(); // that content went, or failed anew
    else
        failure.clear(); // an earlier item's, told then
    if (!failure.isEmpty()) {
        m_notice = failure;
        // The screen shows the page around the content, without the content's stand-in picture.
        if (!(m_connection.getFilter() & kFilterImages))
            m_preview.clearForegroundImage();
    } else if (!m_contentFailure.isEmpty() && m_notice == m_contentFailure) {
        m_notice.clear(); // the failed content closed: its notice goes with it
    }
    const bool newFailure = !failure.isEmpty() && failure != m_contentFailure;
    const bool newMessage = !notes.message.isEmpty() && notes.message != m_contentMessage;
    m_contentFailure = failure;
    m_contentMessage = notes.message;
    if (newFailure)
        m_app.onContentNote(failure, true, title());
    if (newMessage)
        m_app.onContentNote(notes.message, false, title());
}

void RemoteDisplay::sendObject(const DisplayObject& object, Clock::time_point queuedAt)
{
    m_connection.takeRefusal(); // what an earlier item left
    m_connection.takeUnsentPicture();
    // A command to the content live (play, a slide step) is no item of its own.
    const bool contentCommand = object.kind() == kKindMediaCommand || object.kind() == kKindSlideShowCommand
                                || object.kind() == kKindBrowserCommand;
    // A medium that was only opened stays on the projector under the next item's page, and so
    // does its failure: what failed before a new item belongs to an earlier one.
    if (!contentCommand)
        m_earlierFailure = m_contentFailure;
    cantica::DisplayConnection::KeptImages keptBefore = m_connection.keptImages();
    bool sent = object.send(m_connection);
    const cantica::DisplayConnection::UnsentPicture unsent = m_connection.takeUnsentPicture();
    const bool catchUp = object.kind() == kKindCatchUp;
    // A send that could not be made says nothing of the connection: a picture that could not
    // leave this process, a request over one message's size, or a catch-up that could not send
    // a part of the page (which counts as not caught up). The display stays connected, its
    // preview keeps what it shows, and the row tells why; a connection made again would only
    // fail the same way.
    if (!sent && m_connection.isConnected()
        && (unsent.why != VL_STATUS_SUCCESS || m_connection.status() == VL_STATUS_TOO_LARGE || catchUp)) {
        m_connection.restoreKeptImages(keptBefore);
        m_notice = unsentNotice(unsent, m_connection.status(), catchUp);
        if (catchUp)
            previewPartOfCatchUp(static_cast<const CatchUpDisplayObject&>(object), unsent);
        publishRow(false);
        m_app.onObjectSent(object, false, m_notice, title());
        return;
    }
    if (!sent) {
        // Once more on a new connection; that connection is no catch-up (this is what shows).
        loseConnection();
        if (connectDisplay()) {
            keptBefore = m_connection.keptImages(); // none: a new connection keeps none
            sent = object.send(m_connection);
            if (!sent)
                loseConnection();
        }
    }
    if (!sent) {
        // The display is not connected now, which its row shows; the log tells the item.
        m_app.onObjectSent(object, false, vell::VLString(), vell::VLString());
        return;
    }
    const cantica::DisplayConnection::Refusal noted = m_connection.takeRefusal();
    const bool contentRefused = noted.outcome != beamcore::OUTCOME_APPLIED;
    const int32_t outcome = contentRefused ? noted.outcome : m_connection.lastOutcome();
    const vell::VLString itemNotice = std::move(m_notice);
    m_notice = refusal(outcome, contentRefused ? noted.reason : m_connection.lastOutcomeReason());
    previewOutcome(object, contentRefused, outcome, keptBefore);
    // Applied, a command to the content live leaves what the row tells of the item it follows
    // (a clip whose file is not there).
    if (contentCommand && m_notice.isEmpty())
        m_notice = itemNotice;
    // A catch-up brings the projector to what is live when it was queued; what follows keeps it
    // there.
    if (m_followsUpTo || object.kind() == kKindCatchUp)
        m_followsUpTo = queuedAt;
    noteMediaReport();
    syncPreviewWithStatus();
    followContent();
    if (object.kind() == kKindAlert && !(m_connection.getFilter() & kFilterAlerts)) {
        const int32_t displayMs = static_cast<const AlertDisplayObject&>(object).displayMs();
        m_alertEnds.reset();
        if (displayMs > 0)
            m_alertEnds = Clock::now() + std::chrono::milliseconds(displayMs);
    }
    m_previewStale = true;
    publishRow(false);
    m_app.onObjectSent(object, m_notice.isEmpty(), m_notice, title());
}

void RemoteDisplay::previewPartOfCatchUp(const CatchUpDisplayObject& catchUp,
                                         const cantica::DisplayConnection::UnsentPicture& unsent)
{
    // The page went but for the picture that could not: the preview shows it without that
    // picture, and the next item that has the picture sends it again.
    catchUp.preview(m_preview, m_connection.getFilter());
    const auto named = [&unsent](const CachedImageRef& image) { return image && image->filename() == unsent.file; };
    if (named(catchUp.layers().foreground))
        m_preview.clearForegroundImage();
    if (named(catchUp.layers().background))
        m_preview.clearBackgroundImage();
    syncPreviewWithStatus();
    m_previewStale = true;
}

void RemoteDisplay::previewOutcome(const DisplayObject& object, bool contentRefused, int32_t outcome,
                                   const cantica::DisplayConnection::KeptImages& keptBefore)
{
    const int32_t filter = m_connection.getFilter();
    if (m_notice.isEmpty()) {
        object.preview(m_preview, filter);
    } else if (contentRefused) {
        // The content itself was refused (a media file, slide show or web page), but the item
        // went on to clear the page around it, and the projector shows that cleared page: the
        // item's own preview without the stand-in picture for the content. The status carries
        // only the body text, so the header and footer must come from here.
        object.preview(m_preview, filter);
        if (!(filter & kFilterImages))
            m_preview.clearForegroundImage();
    } else if (outcome == beamcore::OUTCOME_NOT_STORED) {
        // The projector applied the request but for a picture it could not store, and keeps
        // the picture it had in that place: the item's preview with the pictures it sent put
        // back as they were. Which of two pictures sent failed is not told, so both count as
        // kept; the connection then sends them again with the next item that has them.
        const cantica::DisplayConnection::KeptImages sent = m_connection.keptImages();
        const CachedImageRef foreground = m_preview.getForegroundImage();
        const int foregroundMode = m_preview.getForegroundImageMode();
        const CachedImageRef background = m_preview.getBackgroundImage();
        const int backgroundMode = m_preview.getBackgroundImageMode();
        object.preview(m_preview, filter);
        if (sent.foreground && sent.foreground != keptBefore.foreground) {
            if (foreground)
                m_preview.setForegroundImage(foreground, foregroundMode);
            else
                m_preview.clearForegroundImage();
        }
        if (sent.background && sent.background != keptBefore.background) {
            if (background)
                m_preview.setBackgroundImage(background, backgroundMode);
            else
                m_preview.clearBackgroundImage();
        }
        m_connection.restoreKeptImages(keptBefore);
    } else {
        // The whole request was refused and nothing of it applied: the preview keeps what the
        // projector still shows, and the connection the pictures the projector still has.
        m_connection.restoreKeptImages(keptBefore);
    }
}

void RemoteDisplay::runAction(const Job& job)
{
    if (!m_connection.isConnected())
        return;
    const int32_t filter = m_connection.getFilter();
    if (job.unfiltered)
        m_connection.setFilter(0);
    job.action(m_connection, m_preview);
    if (job.unfiltered)
        m_connection.setFilter(filter);
    if (!m_connection.isConnected()) {
        loseConnection();
        return;
    }
    if (m_followsUpTo)
        m_followsUpTo = job.queuedAt;
    noteMediaReport();
    syncPreviewWithStatus();
    followContent();
    m_previewStale = true;
    publishRow(false);
}

int32_t RemoteDisplay::idleWaitMs() const
{
    if (m_previewStale)
        return kPreviewDelayMs;
    std::optional<Clock::time_point> due = m_alertEnds;
    auto sooner = [&due](Clock::time_point when) {
        if (!due || when < *due)
            due = when;
    };
    if (!m_connection.isConnected())
        sooner(m_nextReconnect);
    else if (const int32_t checkMs = m_idleCheckMs.load(); checkMs > 0)
        sooner(m_lastExchange + std::chrono::milliseconds(checkMs));
    if (!due)
        return vell::kWaitForever;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()).count();
    return int32_t(std::clamp<int64_t>(left, 0, kIdleCheckMs));
}

void RemoteDisplay::idle()
{
    if (m_previewStale) {
        drawPreview();
        return;
    }
    const Clock::time_point now = Clock::now();
    if (m_alertEnds && now >= *m_alertEnds) {
        // The projector's alert timer ended: the preview's alert goes too.
        m_alertEnds.reset();
        m_preview.setRegionText(vell::VLString(), REGION_ALERT);
        m_previewStale = true;
    }
    if (!m_connection.isConnected()) {
        if (now >= m_nextReconnect)
            reconnect();
        return;
    }
    const int32_t checkMs = m_idleCheckMs.load();
    if (checkMs > 0 && now >= m_lastExchange + std::chrono::milliseconds(checkMs))
        checkProjector();
}

void RemoteDisplay::checkProjector()
{
    m_lastExchange = Clock::now();
    const DisplayStatus before = m_connection.displayStatus();
    const beamcore::ContentNotes notesBefore = m_connection.lastContentNotes();
    m_connection.updateDisplayStatus();
    if (!m_connection.isConnected()) {
        // The projector went away (a failed exchange closes the connection).
        loseConnection();
        return;
    }
    noteMediaReport();
    const DisplayStatus& now = m_connection.displayStatus();
    const beamcore::ContentNotes& notes = m_connection.lastContentNotes();
    if (now.flags() == before.flags() && now.colorPageBackground() == before.colorPageBackground()
        && now.text() == before.text() && now.size() == before.size() && now.name() == before.name()
        && notes.failure == notesBefore.failure && notes.message == notesBefore.message)
        return;
    // Changed by someone else (another client, or the projector's own menu), or content that
    // failed or spoke after its send.
    syncPreviewWithStatus();
    followContent();
    m_previewStale = true;
    publishRow(false);
}

void RemoteDisplay::setPreviewSize(int width, int height)
{
    const uint64_t wanted = packedSize(width, height);
    if (m_wantedPreviewSize.exchange(wanted) != wanted)
        addJob(Job{}); // wakes the thread to draw the picture at the new size
}

void RemoteDisplay::applyPreviewSize()
{
    const uint64_t wanted = m_wantedPreviewSize.load();
    if (wanted == m_appliedPreviewSize)
        return;
    // The first size comes before any picture: nothing to draw again.
    m_previewStale = m_previewStale || m_appliedPreviewSize != 0;
    m_appliedPreviewSize = wanted;
    m_preview.setPictureSize(int(wanted >> 32), int(wanted & 0xFFFFFFFFu));
}

void RemoteDisplay::syncPreviewWithStatus()
{
    // Every reply carries the projector's status: what it reports wins over what the sent
    // objects assumed (a refused or filtered change, black cleared by new text, another client).
    const DisplayStatus& status = m_connection.displayStatus();
    const DisplaySize size = status.size();
    if (size.width > 0 && size.height > 0)
        m_preview.setSize(size.width, size.height);
    else
        m_preview.setSize(640, 480);
    m_preview.set(status, true, false);
    m_preview.status().name(status.name());
    if (m_connection.isDisplayStatusValid() && status.text() != m_preview.status().text())
        m_preview.setRegionText(status.text(), REGION_BODY);
}

void RemoteDisplay::noteMediaReport()
{
    std::optional<MediaReport> report =
        mediaReportOf(m_connection.getMediaFile(), m_connection.displayStatus(), Clock::now());
    if (!report)
        return;
    // Only a display that had every command can tell that the live medium ran to its end.
    if (m_followsUpTo && showsItsEnd(m_connection.displayStatus())) {
        const int state = m_app.mediaState();
        if (state == kMediaPlaying || state == kMediaSeeking)
            m_app.onMediumEnded(MediumEnd{report->file, report->positionMs, *m_followsUpTo});
    }
    std::lock_guard guard(m_mediaMutex);
    m_mediaReport = std::move(report);
}

std::optional<MediaReport> RemoteDisplay::mediaReport() const
{
    std::lock_guard guard(m_mediaMutex);
    return m_mediaReport;
}

void RemoteDisplay::drawPreview()
{
    // A copy: the sends change m_preview while the picture is drawn.
    m_painter.request(std::make_shared<ProjectorDisplay>(m_preview), ++m_pictureNumber);
    m_previewStale = false;
}

void RemoteDisplay::showPreview(std::shared_ptr<const ProjectorDisplay> picture, uint64_t number)
{
    if (picture) {
        std::lock_guard guard(m_rowMutex);
        if (number > m_shownNumber) {
            auto row = std::make_shared<DisplayRowSnapshot>(*m_row);
            row->preview = std::move(picture);
            m_row = std::move(row);
            m_shownNumber = number;
        }
    }
    m_app.notifyDisplayList(kDisplayContentChanged);
}

void RemoteDisplay::publishRow(bool freshPreview)
{
    std::shared_ptr<const ProjectorDisplay> picture;
    if (freshPreview) {
        // Drawn here, so that the window thread only copies the picture when it paints.
        m_preview.update();
        picture = std::make_shared<const ProjectorDisplay>(m_preview);
        m_previewStale = false;
    }
    auto row = std::make_shared<DisplayRowSnapshot>();
    row->address = m_address;
    row->closeOnExit = m_closeOnExit;
    row->connected = m_connection.isConnected();
    row->status = m_connection.displayStatus();
    row->filter = m_connection.getFilter();
    row->notice = m_notice;
    const uint64_t number = freshPreview ? ++m_pictureNumber : 0;
    std::lock_guard guard(m_rowMutex);
    if (picture) {
        row->preview = std::move(picture);
        m_shownNumber = number;
    } else {
        row->preview = m_row->preview; // the newest picture, whichever thread drew it
    }
    m_row = std::move(row);
}

void RemoteDisplay::finish()
{
    // A display that never connected has no filter of its own to save: the stored one stays.
    if (m_filterLoaded)
        m_store.setRegistryInteger(ownSection(), "Filter", m_connection.getFilter());
    // The connection may outlive its program (its end not read yet): the shutdown goes only
    // while that program still holds the port.
    if (m_connection.isConnected() && m_closeOnExit && (!m_peerCheck || m_peerCheck()))
        m_connection.shutdown();
    m_connection.disconnect();
    m_notice.clear();
    m_painter.finish(); // the pictures asked for are shown before the display is gone
    publishRow(m_previewStale);
    m_app.notifyDisplayList(kDisplayDisconnected);
}

} // namespace presenter
