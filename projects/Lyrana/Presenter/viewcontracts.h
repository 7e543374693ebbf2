// What is called of the Presenter's playlist, live and selected-item views, and the base of its
// four selection views. All on the window thread; items are shared (presenterrules.h rule 1).
#ifndef PRESENTER_VIEWCONTRACTS_H
#define PRESENTER_VIEWCONTRACTS_H

#include <Cantica/songref.h>

#include <vellrt/vlstring.h>

#include <memory>

namespace presenter {

class DisplayObject;
class PlaylistItem;
class RemoteDisplay;
using PlaylistItemRef = std::shared_ptr<PlaylistItem>;

// Whether a leader-driven change brings the playlist view up to date at once (its redraw, and
// its autosave where the change has one), or leaves that to the last change of a batch.
enum class LeaderRefresh { Deferred, Now };

// Whether Go Live takes the row the followed leader marked, when there is one.
enum class LeaderRow { Ignore, Follow };

// Whether selecting an item only shows it in the selected-item view or also makes it live.
enum class GoLive { No, Yes };

// Whether an item added to the playlist becomes its selected row (shown in the selected-item
// view) or the selection stays where it is.
enum class AddedRow { Unselected, Selected };

// Whether selecting an open node of a selection tree closes it, or leaves it open.
enum class OpenNode { Toggle, KeepOpen };

class IPlaylistView {
public:
    virtual ~IPlaylistView() = default;
    // Window title and button states.
    virtual void updateControls() = 0;
    virtual PlaylistItemRef selectedItem() const = 0;
    // The item the last context menu was opened on, while it is still in the list; null
    // otherwise. The menu's commands act on it, whatever row is selected.
    virtual PlaylistItemRef contextItem() const = 0;
    virtual void clearSelection() = 0;
    virtual void select(int index, GoLive goLive) = 0;
    // The leader's row when following and valid, else the selected row, goes live.
    virtual void goLive(LeaderRow leaderRow) = 0;
    virtual void markLeaderItem(const cantica::SongRef& song, LeaderRefresh refresh) = 0;
    virtual void addSong(const cantica::SongRef& song, AddedRow row) = 0;
    virtual void addItem(PlaylistItemRef item, AddedRow row) = 0;
    // Adds a copy of item (the selection views' Add to playlist).
    virtual void addCopy(const PlaylistItem& item, AddedRow row) = 0;
    virtual void autosave() = 0;
    // The leader-driven changes.
    virtual void addLeaderSong(const cantica::SongRef& song, LeaderRefresh refresh) = 0;
    virtual void removeLeaderSong(const cantica::SongRef& song, LeaderRefresh refresh) = 0;
    virtual void replaceLeaderSong(const cantica::SongRef& song, LeaderRefresh refresh) = 0;
    virtual void syncLeaderItems(LeaderRefresh refresh) = 0;
    // Component ids 1 New, 2 Open, 3 Save, 4 Save As, 6 Remove, 11 Add Text, 13 Add URL, 14 Up,
    // 15 Down; others do nothing.
    virtual void runCommand(int id) = 0;
    virtual void repaint() = 0;
};

// The live view holds its own copy of the live item.
class ICurrentItemView {
public:
    virtual ~ICurrentItemView() = default;
    virtual void setItem(const PlaylistItem& item) = 0;
    // Sends section index to display, or to all displays when null.
    virtual void selectSection(int index, RemoteDisplay* display) = 0;
    virtual void nextSection(RemoteDisplay* display) = 0;
    virtual void previousSection(RemoteDisplay* display) = 0;
    // The live item's song; empty when nothing is live or it is no song.
    virtual cantica::SongRef liveSong() const = 0;
    // Marks the row of the leader's song section; a negative section takes the mark away.
    virtual void markLeaderSection(int songSection) = 0;
    virtual void repaint() = 0;
    // No display shows source, an object of owner, and why: while owner's copy is the live
    // item and source its live section, the pane goes back to the item and section the screens
    // kept (none marked live when nothing was shown before), and tells why.
    virtual void notShown(const PlaylistItem& owner, const DisplayObject* source, const vell::VLString& why)
    {
        (void)owner;
        (void)source;
        (void)why;
    }
    // What the live item's content told on a display (its web page's words, or why it does not
    // show), shown in the pane until another item goes live. False when the pane shows those
    // words already.
    virtual bool showNote(const vell::VLString& note)
    {
        (void)note;
        return false;
    }
    // item, a row taken live, waits for its picture and goes live once it is prepared: the pane
    // says so while what is live stays. Null: no row waits (it went live, or was forgotten).
    virtual void preparing(const PlaylistItem* item) { (void)item; }
};

// The selected-item view holds the item and shows its sections as they are at each repaint.
class ISelectedItemView {
public:
    virtual ~ISelectedItemView() = default;
    // source 1: the playlist's selected item; -1: a preview of a selection entry.
    virtual void setItem(PlaylistItemRef item, int source) = 0;
    virtual void clear() = 0;
    // The item the view shows; null when none.
    virtual PlaylistItemRef shownItem() const = 0;
    // The item's section now in the row a context menu was opened on; null when none, or when
    // the item has no section there any more. Valid until the item or its sections change.
    virtual DisplayObject* contextObject() const = 0;
    virtual void repaint() = 0;
};

// The base of the song, bible, image and media selection views (operations in slot order).
class SelectionView {
public:
    virtual ~SelectionView() = default;
    virtual void clear() = 0;
    virtual void selectItem(int index, GoLive goLive, OpenNode openNode) = 0;
    virtual void deselect() = 0;
    // -1 when nothing is selected.
    virtual int selectedIndex() const = 0;
    virtual void addSelectedToPlaylist(AddedRow row) = 0;
    virtual void goLiveSelected() = 0;
    virtual void onMenuCommand(int id) = 0;
    // The song database was read again, or bibles were added to the list (Open or a row going
    // live looked for sources that were away): a view that lists them lists them anew.
    virtual void songsReadAgain() {}
    virtual void biblesReadAgain() {}
};

} // namespace presenter

#endif
