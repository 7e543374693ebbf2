// The rows that wait for their pictures: each is given its picture once the workers prepared it
// (read again in place, so the playlist, the views and the selection keep the same row), a row
// taken live before then goes live when its picture is ready, and the status bar tells how far
// the preparing is. Window thread only.
#ifndef PRESENTER_APP_AWAITEDPICTURES_H
#define PRESENTER_APP_AWAITEDPICTURES_H

#include <Presenter/models/picturesfordisplays.h>
#include <Presenter/presenterrules.h>
#include <Presenter/viewcontracts.h>

#include <functional>
#include <memory>
#include <vector>

namespace presenter {

class IPresenter;
class PlaylistItem;

class AwaitedPictures {
public:
    // showProgress: the status bar's text (empty: nothing being prepared); changed: the rows
    // took their pictures and the views repaint.
    AwaitedPictures(IPresenter& app, PicturesForDisplays& pictures, std::function<void(const vell::VLString&)> showProgress,
                    std::function<void()> changed);

    // IPresenter::awaitPictures and goLiveWhenPrepared.
    void await(const std::vector<PlaylistItemRef>& items, bool newPlaylist);
    void goLiveWhenPrepared(PlaylistItem& item, int section);
    // The workers prepared the picture of file.
    void prepared(const vell::VLString& file);

    // "Preparing pictures: 12 of 200"; empty when nothing is being prepared.
    static vell::VLString progressText(PicturesForDisplays::Progress progress);

private:
    void add(PlaylistItem& item);
    void tellProgress();

    IPresenter& m_app;
    PicturesForDisplays& m_pictures;
    std::function<void(const vell::VLString&)> m_showProgress;
    std::function<void()> m_changed;
    // Rows held elsewhere (the playlist, a selection, the selected-item view): one that went is
    // passed over.
    std::vector<std::weak_ptr<PlaylistItem>> m_items;
    // Held here: a row taken live from a selection may be held nowhere else.
    std::shared_ptr<PlaylistItem> m_live;
    int m_liveSection = -1;
};

} // namespace presenter

#endif
