// Rows that wait for their pictures, and the one taken live before its picture was prepared.
#include <Presenter/app/awaitedpictures.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/models/playlistmodel.h>

#include <algorithm>

namespace presenter {

AwaitedPictures::AwaitedPictures(IPresenter& app, PicturesForDisplays& pictures,
                                 std::function<void(const vell::VLString&)> showProgress, std::function<void()> changed)
    : m_app(app), m_pictures(pictures), m_showProgress(std::move(showProgress)), m_changed(std::move(changed))
{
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
        // The rows of the playlist before are gone, or no longer the operator's list.
        m_pictures.forgetQueued();
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [](const std::weak_ptr<PlaylistItem>& each) { return each.expired(); }),
                      m_items.end());
        // The row the operator took live still goes first.
        if (m_live)
            m_pictures.prepareFirst(m_live->awaitedPicture());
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
    if (item.awaitedPicture().isEmpty())
        return;
    add(item);
    m_live = item.weak_from_this().lock();
    m_liveSection = section;
    m_pictures.prepareFirst(item.awaitedPicture());
    tellProgress();
}

void AwaitedPictures::prepared(const vell::VLString& file)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    const PlaylistLookup lookup = PlaylistLookup::withoutWaiting();
    std::vector<std::shared_ptr<PlaylistItem>> taken;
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
        if (item->awaitedPicture().isEmpty()) {
            it = m_items.erase(it);
            taken.push_back(std::move(item));
        } else {
            ++it; // its file changed again meanwhile: prepared once more below
        }
    }
    if (std::any_of(m_items.begin(), m_items.end(),
                    [&file](const std::weak_ptr<PlaylistItem>& each) {
                        const std::shared_ptr<PlaylistItem> item = each.lock();
                        return item && item->awaitedPicture() == file;
                    })) {
        if (m_live && m_live->awaitedPicture() == file)
            m_pictures.prepareFirst(file);
        else
            m_pictures.prepare({file});
    }
    tellProgress();
    if (taken.empty())
        return;
    if (m_changed)
        m_changed();
    if (m_live && std::find(taken.begin(), taken.end(), m_live) != taken.end()) {
        const std::shared_ptr<PlaylistItem> live = std::move(m_live);
        m_live.reset();
        // Told as any row is when its picture cannot be shown.
        live->goLive(m_app, m_liveSection);
    }
}

} // namespace presenter
