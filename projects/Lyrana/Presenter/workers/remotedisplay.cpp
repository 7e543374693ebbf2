// The display thread: connect, send the queued snapshots and actions, keep the preview, publish
// the row snapshot, and at the end save the filter and shut a local projector down.
#include <Presenter/workers/remotedisplay.h>

#include <Presenter/ipresenter.h>
#include <Presenter/workers/settingsname.h>

#include <Hearth/appconfig.h>

#include <utility>

namespace presenter {

vell::VLString DisplayRowSnapshot::title() const
{
    if (!status.name().isEmpty())
        return status.name();
    return address.hostname() + vell::VLString(" on port ") + vell::VLString::number(address.port());
}

RemoteDisplay::RemoteDisplay(IPresenter& app, util::VLAppConfig& store, const Connection& address, bool closeOnExit)
    : m_app(app),
      m_store(store),
      m_closeOnExit(closeOnExit),
      m_address(address),
      m_painter([this](std::shared_ptr<const ProjectorDisplay> picture, uint64_t number) {
          showPreview(std::move(picture), number);
      })
{
    m_connection.setConnectTimeoutMs(kConnectTimeoutMs);
    m_preview.clear();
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

bool RemoteDisplay::queue(DisplayObject& object)
{
    return m_queue.add(Job{DisplayObjectRef(&object), {}, false}) == VL_STATUS_SUCCESS;
}

bool RemoteDisplay::queueAction(DisplayAction action, bool unfiltered)
{
    return m_queue.add(Job{DisplayObjectRef(), std::move(action), unfiltered}) == VL_STATUS_SUCCESS;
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
        m_queue.drain(); // releases the references of what was never sent
        if (!m_closeOnExit)
            m_connection.disconnect();
    }
    return vell::VLThread::stop(wait);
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
    connectDisplay();
    m_app.onDisplayConnected(*this);
    while (runnable()) {
        Job job;
        // A changed preview is drawn once the sends pause: a run of quick changes goes out
        // without waiting for pictures of which only the last is ever seen.
        const vl_status taken = m_queue.take(job, m_previewStale ? kPreviewDelayMs : vell::kWaitForever);
        if (taken == VL_STATUS_TIMEOUT) {
            drawPreview();
            continue;
        }
        if (taken != VL_STATUS_SUCCESS)
            break;
        if (!m_connection.isConnected())
            connectDisplay();
        if (job.object) {
            if (m_connection.isConnected())
                sendObject(*job.object);
        } else if (job.action) {
            runAction(job);
        }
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
    m_connection.updateDisplayStatus();
    m_connection.setFilter(m_store.getRegistryInteger(ownSection(), "Filter", 0));
    m_filterLoaded = true;
    updatePreviewFromStatus();
    publishRow(true);
    m_app.notifyDisplayList(kDisplayConnected);
    return true;
}

void RemoteDisplay::sendObject(const DisplayObject& object)
{
    if (!object.send(m_connection)) {
        m_connection.disconnect();
        m_app.notifyDisplayList(kDisplayDisconnected);
        if (connectDisplay() && !object.send(m_connection)) {
            m_connection.disconnect();
            m_app.notifyDisplayList(kDisplayDisconnected);
        }
    }
    if (!m_connection.isConnected()) {
        publishRow(false);
        return;
    }
    object.preview(m_preview, m_connection.getFilter());
    m_previewStale = true;
    publishRow(false);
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
    updatePreviewFromStatus();
    m_previewStale = true;
    publishRow(false);
}

void RemoteDisplay::updatePreviewFromStatus()
{
    const DisplayStatus& status = m_connection.displayStatus();
    const DisplaySize size = status.size();
    if (size.width > 0 && size.height > 0)
        m_preview.setSize(size.width, size.height);
    else
        m_preview.setSize(640, 480);
    m_preview.set(status, false, false);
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
    if (m_connection.isConnected() && m_closeOnExit)
        m_connection.shutdown();
    m_connection.disconnect();
    m_painter.finish(); // the pictures asked for are shown before the display is gone
    publishRow(m_previewStale);
    m_app.notifyDisplayList(kDisplayDisconnected);
}

} // namespace presenter
