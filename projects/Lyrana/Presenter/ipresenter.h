// What the Presenter's views, playlist items, display objects and workers call of the
// application object. The application object implements it; tests use a recording fake. Each
// function says which thread may call it (presenterrules.h).
#ifndef PRESENTER_IPRESENTER_H
#define PRESENTER_IPRESENTER_H

#include <Trellis/cachedimage.h>

#include <vellrt/vlstring.h>

#include <cstdint>
#include <memory>
#include <vector>

class Connection; // a leader or projector found through discovery (TesselBase)
class XImage;

namespace presenter {

class DisplayConfig;
class DisplayObject;
class FileTypes;
class Options;
class PlaylistItem;
struct PlaylistLookup;
struct MediumEnd;
class IPlaylistView;
class ICurrentItemView;
class ISelectedItemView;
class SelectionView;
class RemoteDisplay;

// What a context-menu command applies to, set by the window that opens the menu.
enum MenuScope {
    kScopeNone = 0,
    kScopeBlackButton = 17,
    kScopeClearButton = 18,
    kScopeLogoButton = 19,
    kScopeSongFormat = 32,
    kScopeBibleFormat = 33,
    kScopeTextFormat = 34,
    kScopeImageFormat = 35,
    kScopeLogoFormat = 36,
    kScopePlaylistItem = 37,
    kScopeSelectedItem = 38,
    kScopeSection = 39,
};

// The application's media state. Ended: the medium played to its end, and stopped there on its
// last picture, as the displays report.
enum MediaState { kMediaNone = 0, kMediaPlaying = 1, kMediaPaused = 2, kMediaSeeking = 3, kMediaEnded = 4 };

// What a display thread tells the display list window (posted, never called).
enum DisplayNotification { kDisplayConnected = 1, kDisplayDisconnected = 2, kDisplayContentChanged = 3 };

class IPresenter {
public:
    virtual ~IPresenter() = default;

    // The one road to the projectors. Window thread: takes a snapshot of object (rule 2) and
    // queues it to display, or to every active display when display is null; the caller keeps
    // its own reference.
    virtual void display(const DisplayObject& object, RemoteDisplay* display = nullptr) = 0;
    // A display thread, once its display has connected: queues to it the snapshots that made
    // what is live (kept under the live-state lock); it takes no snapshot of its own.
    virtual void onDisplayConnected(RemoteDisplay& display) = 0;
    // Any thread: posts a notification to the display list window (never waits).
    virtual void notifyDisplayList(DisplayNotification what) = 0;
    // A display thread, after it sent object (the snapshot it was queued): whether its display
    // shows it (false: refused, or the send failed), and the display's notice that says why
    // (empty when it shows it, or is not connected); display: the display's name for the
    // operator. Never waits.
    virtual void onObjectSent(const DisplayObject& object, bool shown, const vell::VLString& why,
                              const vell::VLString& display)
    {
        (void)object;
        (void)shown;
        (void)why;
        (void)display;
    }
    // A display thread: the content live on a display told something new after it was sent:
    // why it does not show (failed), or what its web page said or asked (answered by the
    // projector); display: the display's name for the operator. Never waits.
    virtual void onContentNote(const vell::VLString& note, bool failed, const vell::VLString& display)
    {
        (void)note;
        (void)failed;
        (void)display;
    }
    // A display thread: a display that had every command reported the medium sent to it played
    // to its end, while the live medium runs. Never waits.
    virtual void onMediumEnded(const MediumEnd& end) { (void)end; }

    // Window thread: the live keys (character and virtual-key codes).
    virtual void onKey(int key) = 0;
    // Window thread: the main window's caption from the playlist's file name and changed flag.
    virtual void updateTitle() = 0;
    // Window thread.
    virtual int menuScope() const = 0;
    virtual void setMenuScope(int scope) = 0;

    // Window thread: the views, each stored by the view itself when it is created (null until
    // then and after it is destroyed).
    virtual IPlaylistView* playlistView() const = 0;
    virtual ICurrentItemView* liveView() const = 0;
    virtual ISelectedItemView* selectedItemView() const = 0;
    virtual SelectionView* activeSelectionView() const = 0;
    virtual void setPlaylistView(IPlaylistView* view) = 0;
    virtual void setLiveView(ICurrentItemView* view) = 0;
    virtual void setSelectedItemView(ISelectedItemView* view) = 0;
    virtual void setActiveSelectionView(SelectionView* view) = 0;

    // Window thread: the display configuration (changes are written at once).
    virtual DisplayConfig& displayConfig() = 0;
    // Window thread: a user interface picture (0 to 44), null when it did not load.
    virtual const XImage* uiImage(int id) const = 0;
    // Any thread: media file types and their icons; the options.
    virtual const FileTypes& fileTypes() const = 0;
    virtual Options& options() = 0;

    // Any thread (read under the live-state lock): what is live.
    virtual int mediaState() const = 0;
    virtual bool slideShowOpen() const = 0;

    // Leader programs seen through discovery. Advert listener thread; they post to the window
    // thread for the views' updates.
    virtual void addLeader(const Connection& connection) = 0;
    virtual void removeLeader(const Connection& connection) = 0;

    // Window thread: the song database (songs) and the bibles (passages) are read again where
    // they may have come back since start-up (a drive mounted late, a database folder put
    // back), keeping every song and verse that items and views hold; the selection views list
    // what is found.
    virtual void findSourcesAgain(bool songs, bool passages)
    {
        (void)songs;
        (void)passages;
    }

    // Window thread: what the playlist and the selections read rows with: the installed songs and
    // bibles, and pictures loaded as they are read. The application reads them without waiting
    // for a picture (PlaylistLookup::withoutWaiting) and prepares them beside the work.
    virtual PlaylistLookup playlistLookup() const;
    // Window thread: the rows among items that wait for their pictures
    // (PlaylistItem::awaitedPicture) are prepared beside the work, in their order, and each
    // takes its picture once it is prepared. With newPlaylist, the pictures queued for the rows
    // of the playlist before are dropped first.
    virtual void awaitPictures(const std::vector<std::shared_ptr<PlaylistItem>>& items, bool newPlaylist)
    {
        (void)items;
        (void)newPlaylist;
    }
    // Window thread: item, a row that waits for its picture, goes live at section once the
    // picture is prepared, which goes before every other; a later row taken live replaces it.
    virtual void goLiveWhenPrepared(PlaylistItem& item, int section)
    {
        (void)item;
        (void)section;
    }
    // Window thread: the pixels of image, which a view draws larger than its preview, are
    // decoded beside the work; the views are drawn again once they are (drawViewPicture).
    virtual void wantPixels(const CachedImageRef& image) { (void)image; }
    // Window thread: the operator chose what goes live (a row that needs no waiting, or one that
    // cannot be shown): a row that waits for its picture to go live no longer does.
    virtual void liveChosen() {}
    // Window thread: tells the operator text (plain text) that asks nothing, in the main
    // window's notice area, which never takes the keyboard or holds a control (NoticeBoard). It
    // stays until the operator closes it.
    virtual void tell(const vell::VLString& text) { (void)text; }
    // Window thread: tells text about the playlist row of item (one of the playlist's), what
    // of it the text is about named in full (its source, "picture /media/stick/a.jpg"). Rows
    // told the same text are one notice that names each of them.
    virtual void tellAboutRow(const PlaylistItem& item, const vell::VLString& text, const vell::VLString& what)
    {
        (void)item;
        tell(text + vell::VLString("\n") + what);
    }
    // Window thread: item (the live view's own copy) went live; the notices about what was live
    // before close.
    virtual void onLiveItem(const PlaylistItem* item) { (void)item; }

    // Window thread: the dialog seam. A question with message-box style bits, answered with a
    // message-box result id; no lock may be held across it. Only for what the operator's own
    // action asks (save? remove?): what merely tells goes through tell().
    virtual int askQuestion(const vell::VLString& text, const vell::VLString& caption, unsigned style) = 0;
    // Window thread: the text item dialog edits item, a copy the caller owns; true on OK.
    virtual bool editTextItem(PlaylistItem& item) = 0;
};

} // namespace presenter

#endif
