// The rows that wait for their pictures: each is given its picture once the workers prepared it
// (read again in place, so the playlist, the views and the selection keep the same row), a row
// taken live before then goes live when its picture is ready, and the status bar tells how far
// the preparing is.
//
// What goes live is the operator's last choice: any later one (another row, a section, Black,
// Clear, the logo, Off, another playlist, the row removed or changed) forgets the row that
// waits. Meanwhile the Live Item pane says which row is being prepared, the live keys pressed
// are kept for that row and applied once it is live, and a row that waits far longer than a
// picture takes is told by a notice (it still goes live when its picture comes). Window thread
// only.
#ifndef PRESENTER_APP_AWAITEDPICTURES_H
#define PRESENTER_APP_AWAITEDPICTURES_H

#include <Presenter/models/picturesfordisplays.h>
#include <Presenter/presenterrules.h>
#include <Presenter/viewcontracts.h>

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace presenter {

class IPresenter;
class PlaylistItem;
class PlaylistModel;

class AwaitedPictures {
public:
    // A Full HD picture is prepared within a second or two, on a busy machine too: a row taken
    // live that waits this long waits for a slow drive or a very large picture, and the
    // operator is told.
    static constexpr std::chrono::milliseconds kTellWaitingAfter{8000};

    // playlist: the operator's playlist (a waiting row taken from it and removed since does not
    // go live); showProgress: the status bar's text (empty: nothing being prepared); changed:
    // the rows took their pictures and the views repaint.
    AwaitedPictures(IPresenter& app, const PlaylistModel& playlist, PicturesForDisplays& pictures,
                    std::function<void(const vell::VLString&)> showProgress, std::function<void()> changed);

    // IPresenter::awaitPictures and goLiveWhenPrepared. A new playlist forgets the row that
    // waits to go live.
    void await(const std::vector<PlaylistItemRef>& items, bool newPlaylist);
    void goLiveWhenPrepared(PlaylistItem& item, int section);
    // The workers prepared the picture of file.
    void prepared(const vell::VLString& file);

    // The operator chose what the screens show: the row that waits to go live no longer does.
    void cancelLive();
    // The playlist or its rows changed: a waiting row removed from it, or changed, no longer goes
    // live.
    void forgetChangedLive();
    // A live key (Space, Up, Down, a section number) pressed while a row waits to go live: kept
    // for that row and handed to keyLive once it is live. False (not kept) when no row waits.
    bool keepKey(int key);
    // Where the kept keys go once their row is live (the application's live keys).
    void setKeyLive(std::function<void(int key)> keyLive) { m_keyLive = std::move(keyLive); }
    // The row that waits to go live; null when none.
    const PlaylistItem* waitingLive() const noexcept { return m_live.get(); }

    // "Preparing pictures: 12 of 200"; empty when nothing is being prepared.
    static vell::VLString progressText(PicturesForDisplays::Progress progress);

private:
    void add(PlaylistItem& item);
    void tellProgress();
    // The waiting row is forgotten; the Live Item pane stops telling it.
    void forgetLive();
    // Whether the waiting row is still the one the operator chose: in the playlist when it was
    // taken from there, and as it was then.
    bool liveStillChosen() const;
    void tellStillWaiting();

    IPresenter& m_app;
    const PlaylistModel& m_playlist;
    PicturesForDisplays& m_pictures;
    std::function<void(const vell::VLString&)> m_showProgress;
    std::function<void()> m_changed;
    std::function<void(int key)> m_keyLive;
    // Rows held elsewhere (the playlist, a selection, the selected-item view): one that went is
    // passed over.
    std::vector<std::weak_ptr<PlaylistItem>> m_items;
    // Held here: a row taken live from a selection may be held nowhere else.
    std::shared_ptr<PlaylistItem> m_live;
    int m_liveSection = -1;
    bool m_liveFromPlaylist = false;
    std::string m_liveAsChosen; // the row as a save writes it, when it was taken live
    std::vector<int> m_keptKeys;
    QTimer m_stillWaiting;
};

} // namespace presenter

#endif
