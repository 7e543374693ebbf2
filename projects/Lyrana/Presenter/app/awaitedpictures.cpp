// Rows that wait for their pictures, and the one taken live before its picture was prepared.
#include <Presenter/app/awaitedpictures.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/playlistmodel.h>

#include <algorithm>

namespace presenter {

namespace {

std::string asWritten(const PlaylistItem& item)
{
    std::string bytes;
    item.appendXml(bytes);
    return bytes;
}

} // namespace

AwaitedPictures::AwaitedPictures(IPresenter& app, const PlaylistModel& playlist, PicturesForDisplays& pictures,
                                 std::function<void(const vell::VLString&)> showProgress, std::function<void()> changed)
    : m_app(app)
    , m_playlist(playlist)
    , m_pictures(pictures)
    , m_showProgress(std::move(showProgress))
    , m_changed(std::move(changed))
{
    m_stillWaiting.setSingleShot(true);
    m_stillWaiting.setInterval(int(kTellWaitingAfter.count()));
    QObject::connect(&m_stillWaiting, &QTimer::timeout, [this] { tellStillWaiting(); });
}

vell::VLString AwaitedPictures::progressText(PicturesForDisplays::Progress progress)
{
    if (progress.total <= 0 || progress.done >= progress.total)
        return vell::VLString();
    return vell::VLString::format("Preparing pictures: %d of %d", progress.done, progress.total);
}

void AwaitedPictures::tellProgress()
{
    if (m_showProgress)
        m_showProgress(progressText(m_pictures.progress()));
}

void AwaitedPictures::add(PlaylistItem& item)
{
    const std::shared_ptr<PlaylistItem> held = item.weak_from_this().lock();
    if (!held)
        return;
    const bool known = std::any_of(m_items.begin(), m_items.end(),
                                   [&held](const std::weak_ptr<PlaylistItem>& each) { return each.lock() == held; });
    if (!known)
        m_items.push_back(held);
}

void AwaitedPictures::await(const std::vector<PlaylistItemRef>& items, bool newPlaylist)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (newPlaylist) {
        // Another playlist is the operator's later choice.
        cancelLive();
        // The rows of the playlist before are gone, or no longer the operator's list.
        m_pictures.forgetQueued();
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [](const std::weak_ptr<PlaylistItem>& each) { return each.expired(); }),
                      m_items.end());
    }
    std::vector<vell::VLString> files;
    for (const PlaylistItemRef& item : items) {
        if (!item || item->awaitedPicture().isEmpty())
            continue;
        add(*item);
        files.push_back(item->awaitedPicture());
    }
    m_pictures.prepare(files);
    tellProgress();
}

void AwaitedPictures::goLiveWhenPrepared(PlaylistItem& item, int section)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const std::shared_ptr<PlaylistItem> held = item.weak_from_this().lock();
    if (item.awaitedPicture().isEmpty() || !held)
        return;
    add(item);
    // Keys kept for a row chosen before belong to that choice.
    m_keptKeys.clear();
    m_live = held;
    m_liveSection = section;
    const auto& rows = m_playlist.items();
    m_liveFromPlaylist = std::find(rows.begin(), rows.end(), m_live) != rows.end();
    m_liveAsChosen = asWritten(*m_live);
    m_pictures.prepareFirst(item.awaitedPicture());
    m_stillWaiting.start();
    if (ICurrentItemView* view = m_app.liveView())
        view->preparing(m_live.get());
    tellProgress();
}

void AwaitedPictures::cancelLive()
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (m_live)
        forgetLive();
}

void AwaitedPictures::forgetLive()
{
    m_live.reset();
    m_liveSection = -1;
    m_liveAsChosen.clear();
    m_keptKeys.clear();
    m_stillWaiting.stop();
    if (ICurrentItemView* view = m_app.liveView())
        view->preparing(nullptr);
}

bool AwaitedPictures::keepKey(int key)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (!m_live)
        return false;
    m_keptKeys.push_back(key);
    return true;
}

void AwaitedPictures::forgetChangedLive()
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    if (m_live && !liveStillChosen())
        forgetLive();
}

bool AwaitedPictures::liveStillChosen() const
{
    if (m_liveFromPlaylist) {
        const auto& rows = m_playlist.items();
        if (std::find(rows.begin(), rows.end(), m_live) == rows.end())
            return false;
    }
    return asWritten(*m_live) == m_liveAsChosen;
}

void AwaitedPictures::tellStillWaiting()
{
    if (!m_live)
        return;
    // Told, never dropped: the operator decides whether to wait or to choose something else.
    m_app.tell(m_live->displayTitle() + vell::VLString(" is still being prepared (its picture ") +
               m_live->awaitedPicture() +
               vell::VLString(" is slow to read): it goes live once it is ready, unless another row, Black or "
                              "Clear is chosen first. What was live stays on the screens meanwhile."));
}

void AwaitedPictures::prepared(const vell::VLString& file)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    forgetChangedLive();
    const PlaylistLookup lookup = PlaylistLookup::withoutWaiting();
    std::vector<std::shared_ptr<PlaylistItem>> taken;
    std::vector<vell::VLString> again;
    bool liveReadAgain = false;
    for (auto it = m_items.begin(); it != m_items.end();) {
        std::shared_ptr<PlaylistItem> item = it->lock();
        if (!item || item->awaitedPicture().isEmpty()) {
            it = m_items.erase(it);
            continue;
        }
        if (item->awaitedPicture() != file) {
            ++it;
            continue;
        }
        PlaylistModel::readAgain(*item, m_app.fileTypes(), lookup);
        liveReadAgain = liveReadAgain || item == m_live;
        if (item->awaitedPicture().isEmpty()) {
            it = m_items.erase(it);
            taken.push_back(std::move(item));
        } else {
            // Its file changed again meanwhile, or the row now waits for it under another of its
            // names: prepared once more under the name it waits for.
            if (item != m_live)
                again.push_back(item->awaitedPicture());
            ++it;
        }
    }
    if (liveReadAgain && !m_live->awaitedPicture().isEmpty()) {
        // Read again by this call, which is no change of the operator's.
        m_liveAsChosen = asWritten(*m_live);
        m_pictures.prepareFirst(m_live->awaitedPicture());
    }
    m_pictures.prepare(again);
    tellProgress();
    if (taken.empty())
        return;
    // The waiting row that took its picture is let go of first: the views' repaint below checks
    // what waits, and this row no longer does.
    std::shared_ptr<PlaylistItem> live;
    const int section = m_liveSection;
    std::vector<int> keys;
    if (m_live && std::find(taken.begin(), taken.end(), m_live) != taken.end()) {
        live = m_live;
        keys = std::move(m_keptKeys);
        forgetLive();
    }
    if (m_changed)
        m_changed();
    if (!live)
        return;
    // Told as any row is when its picture cannot be shown.
    live->goLive(m_app, section);
    // The keys pressed while it waited, as if pressed now.
    for (const int key : keys)
        if (m_keyLive)
            m_keyLive(key);
}

} // namespace presenter
