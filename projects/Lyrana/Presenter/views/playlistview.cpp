// The playlist view's list operations: selection, going live, additions, removal, moves, the
// leader's changes and the button states.
#include <Presenter/views/playlistview.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/playlistmodel.h>
#include <Presenter/presenterrules.h>

#include <vellrt/vlfile.h>

#include <algorithm>

namespace presenter {

namespace {

// Edits the playlist model while keeping two row numbers, m_selected and m_leader, on the right
// items. Operations that remove or move rows take references to both items first, change the
// model, then let follow() find the rows again by item; appending leaves existing row numbers
// valid and skips that step. The modified flag is set before updateControls(), because the title
// and the Save button read it. Calls that come from a leader carry a LeaderRefresh, and Deferred
// leaves repainting to the caller, so that several changes can share one refresh.
int indexOf(const PlaylistModel& model, const PlaylistItemRef& item)
{
    if (!item)
        return -1;
    const auto& items = model.items();
    const auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : int(found - items.begin());
}

// Compares song references, so an updated song that arrives as a new object is not found here;
// leaderRowOfUuid covers that case. Without the null test, an empty song would match the first row
// whose own song() is null.
int firstRowOfSong(const PlaylistModel& model, const cantica::SongRef& song, bool leaderOnly)
{
    if (!song)
        return -1;
    for (int row = 0; row < model.count(); ++row) {
        const PlaylistItemRef item = model.item(row);
        if (item->song() == song && (!leaderOnly || item->isLeaderItem()))
            return row;
    }
    return -1;
}

// The leader's row of an updated song: the leader sends a new song object with the same uuid.
int leaderRowOfUuid(const PlaylistModel& model, const vell::VLString& uuid)
{
    // Songs without a uuid would otherwise all count as the same song.
    if (uuid.isEmpty())
        return -1;
    for (int row = 0; row < model.count(); ++row) {
        const PlaylistItemRef item = model.item(row);
        if (item->isLeaderItem() && item->song() && item->song()->uuid() == uuid)
            return row;
    }
    return -1;
}

} // namespace

PlaylistView::~PlaylistView()
{
    // Another view may have registered since, and its registration must survive this destructor.
    if (m_app.playlistView() == this)
        m_app.setPlaylistView(nullptr);
}

void PlaylistView::updateControls()
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    m_app.updateTitle();
    updateButtons();
}

void PlaylistView::updateButtons()
{
    if (!hooks.enableButton)
        return;
    // Guards both ends, since m_selected is -1 without a selection. With 3 rows, row 0 enables
    // Down but not Up, row 2 Up but not Down, and -1 disables both along with Remove and Go Live.
    const bool selected = m_selected >= 0 && m_selected < m_model.count();
    hooks.enableButton(kPlaylistRemove, selected);
    hooks.enableButton(kPlaylistGoLive, selected);
    hooks.enableButton(kPlaylistUp, selected && m_selected >= 1);
    hooks.enableButton(kPlaylistDown, selected && m_selected < m_model.count() - 1);
    hooks.enableButton(kPlaylistOpen, true);
    hooks.enableButton(kPlaylistSaveAs, true);
    hooks.enableButton(kPlaylistSave, m_model.modified());
    hooks.enableButton(kPlaylistSelectLeader, hooks.leadersKnown && hooks.leadersKnown());
}

PlaylistItemRef PlaylistView::selectedItem() const
{
    return m_model.item(m_selected);
}

// m_contextItem keeps its item alive after the row is removed, so the list is searched on each
// call and a menu command gets null instead of an item that has left the playlist.
PlaylistItemRef PlaylistView::contextItem() const
{
    return indexOf(m_model, m_contextItem) >= 0 ? m_contextItem : nullptr;
}

bool PlaylistView::modified() const
{
    return m_model.modified();
}

vell::VLString PlaylistView::titleText() const
{
    vell::VLString title = m_fileName.isEmpty() ? vell::VLString("New List") : vell::VLFilename::getFileName(m_fileName);
    if (m_model.modified())
        title += vell::VLString("*");
    // The operator learns in the window's title that the list is no longer kept, until an
    // auto-save works again.
    if (!m_autosaveFailure.isEmpty())
        title += vell::VLString(" (auto-save failed: ") + m_autosaveFailure + vell::VLString(")");
    return title;
}

// m_selected is reset before updateControls() so that the row buttons are disabled at once. The
// leader row is left as it is. The selected-item view needs its own repaint, since its clear()
// does not request one.
void PlaylistView::clearSelection()
{
    m_selected = -1;
    updateControls();
    repaint();
    if (ISelectedItemView* view = m_app.selectedItemView()) {
        view->clear();
        view->repaint();
    }
}

void PlaylistView::select(int index, GoLive goLive)
{
    // A row that misses its source looks for it again as it goes live, so that a drive mounted
    // late serves the rest of the service. A row found keeps every setting it was read with and
    // is written as before, so the autosave file waits for the next change.
    if (const PlaylistItemRef going = m_model.item(index);
        goLive == GoLive::Yes && going && going->missingKind() != MissingSource::None
        && going->awaitedPicture().isEmpty())
        findMissingSources(going->missingKind() == MissingSource::Song, going->missingKind() == MissingSource::Passage);
    // An index without an item keeps the old selection, though the controls and the paint are
    // still refreshed. The -1 stands where SelectedItemView passes a section number, so no single
    // section is named; the 1 is the source, the value for which that view's right press works.
    if (PlaylistItemRef item = m_model.item(index)) {
        m_selected = index;
        item->select(m_app, goLive, -1, 1);
    }
    updateControls();
    repaint();
}

// Sends a row live. When that is the leader's row, it stays selected; otherwise the next row is
// selected without going live, ready for the next call. The step wraps: with 3 rows, row 2 leads
// to (2 + 1) % 3 = 0. The range check before it also rejects an empty list, which keeps the modulo
// from dividing by zero.
void PlaylistView::goLive(LeaderRow leaderRow)
{
    const bool takeLeader = leaderRow == LeaderRow::Follow && m_leader >= 0 && m_leader < m_model.count();
    const int row = takeLeader ? m_leader : m_selected;
    if (row < 0 || row >= m_model.count())
        return;
    select(row, GoLive::Yes);
    if (!takeLeader)
        select((row + 1) % m_model.count(), GoLive::No);
}

// Accepts a row with this song even if the operator added it. When the song is not in the list,
// the previous leader row stays marked.
void PlaylistView::markLeaderItem(const cantica::SongRef& song, LeaderRefresh refresh)
{
    const int row = firstRowOfSong(m_model, song, false);
    if (row >= 0)
        m_leader = row;
    if (refresh == LeaderRefresh::Now)
        repaint();
}

// Shared end of the add operations. It does not autosave, so callers that want the file written do
// that themselves. The item must not be null, as it is used at once.
void PlaylistView::appendItem(PlaylistItemRef item, AddedRow row)
{
    if (!item->awaitedPicture().isEmpty())
        m_app.awaitPictures({item}, false);
    m_model.append(item);
    m_model.setModified(true);
    updateControls();
    repaint();
    // Selected shows the new item in the selected-item view with source -1; m_selected is not
    // changed here.
    if (row == AddedRow::Selected)
        if (ISelectedItemView* view = m_app.selectedItemView())
            view->setItem(item, -1);
}

// A song the item cannot be built from adds nothing and leaves the modified flag alone.
void PlaylistView::addSong(const cantica::SongRef& song, AddedRow row)
{
    PlaylistItemRef item = PlaylistItem::create();
    if (item->buildFromSong(song))
        appendItem(std::move(item), row);
}

void PlaylistView::addItem(PlaylistItemRef item, AddedRow row)
{
    if (item)
        appendItem(std::move(item), row);
}

void PlaylistView::addCopy(const PlaylistItem& item, AddedRow row)
{
    appendItem(PlaylistItem::copyShared(item), row);
}

void PlaylistView::changed(bool save)
{
    m_model.setModified(true);
    updateControls();
    if (save)
        autosave();
    repaint();
}

// Call this after the model changed, with items fetched before the change, since the old row
// numbers may already point at other items. The leader's song is only needed when its item may
// have been rebuilt; an empty song turns that fallback off.
void PlaylistView::follow(const PlaylistItemRef& selected, const cantica::SongRef& leaderSong,
                          const PlaylistItemRef& leader)
{
    m_selected = indexOf(m_model, selected);
    // Only an item that was selected and has left the list empties the view. With a null selected
    // the view is not touched, so a preview shown there stays.
    if (selected && m_selected < 0)
        if (ISelectedItemView* view = m_app.selectedItemView()) {
            view->clear();
            view->repaint();
        }
    m_leader = indexOf(m_model, leader);
    // A leader's song whose item was made anew stays the leader's row.
    if (m_leader < 0 && leader && leader->isLeaderItem())
        m_leader = firstRowOfSong(m_model, leaderSong, true);
    // A shorter list can leave the scroll position past its end: position 5 with 4 rows left
    // becomes 4.
    m_scroll = std::min(m_scroll, m_model.count());
}

void PlaylistView::removeSelected()
{
    if (m_selected < 0 || m_selected >= m_model.count())
        return;
    // clearSelection() sets m_selected to -1, so the row is copied first. If the removed row was
    // also the leader's, follow() finds no match and m_leader becomes -1.
    const int row = m_selected;
    const PlaylistItemRef leader = m_model.item(m_leader);
    clearSelection();
    m_model.remove(row);
    follow(nullptr, {}, leader);
    changed(true);
}

void PlaylistView::moveSelected(int step)
{
    // A step past either end does nothing: with 4 rows, moving row 3 down gives target 4, which is
    // refused.
    const int target = m_selected + step;
    if (m_selected < 0 || m_selected >= m_model.count() || target < 0 || target >= m_model.count())
        return;
    const PlaylistItemRef selected = m_model.item(m_selected);
    const PlaylistItemRef leader = m_model.item(m_leader);
    m_model.move(m_selected, target);
    follow(selected, {}, leader);
    changed(true);
}

void PlaylistView::addText()
{
    PlaylistItemRef draft = PlaylistItem::create();
    draft->buildFromText(kFormatText, {}, {}, {}, {});
    // The dialog edits the draft in place before it is in the playlist, so cancelling drops it and
    // the list stays unmodified.
    if (!m_app.editTextItem(*draft))
        return;
    addItem(draft, AddedRow::Unselected);
    changed(true);
}

void PlaylistView::addUrl()
{
    vell::VLString address;
    // An unset enterUrl counts as a cancelled dialog.
    if (!enterUrl || !enterUrl(this, address))
        return;
    PlaylistItemRef item = PlaylistItem::create();
    if (!item->buildFromUrl(m_app.fileTypes(), address))
        return;
    addItem(item, AddedRow::Unselected);
    changed(true);
}

void PlaylistView::addLeaderSong(const cantica::SongRef& song, LeaderRefresh refresh)
{
    PlaylistItemRef item = PlaylistItem::create();
    if (!item->buildFromSong(song))
        return;
    // The mark is what syncLeaderItems() goes by when it removes the leader's rows, so it has to
    // be set on every song added here.
    item->setLeaderItem(true);
    appendItem(item, AddedRow::Unselected);
    if (refresh == LeaderRefresh::Now)
        autosave();
}

void PlaylistView::removeLeaderSong(const cantica::SongRef& song, LeaderRefresh refresh)
{
    const int row = firstRowOfSong(m_model, song, false);
    if (row < 0)
        return;
    // Both items are fetched before the removal shifts the rows below it. If the selected item is
    // the one removed, follow() also empties the selected-item view.
    const PlaylistItemRef selected = m_model.item(m_selected);
    const PlaylistItemRef leader = m_model.item(m_leader);
    m_model.remove(row);
    follow(selected, {}, leader);
    m_model.setModified(true);
    updateControls();
    if (refresh == LeaderRefresh::Now) {
        repaint();
        autosave();
    }
}

void PlaylistView::replaceLeaderSong(const cantica::SongRef& song, LeaderRefresh refresh)
{
    int row = firstRowOfSong(m_model, song, false);
    if (row < 0 && song)
        row = leaderRowOfUuid(m_model, song->uuid());
    if (row < 0)
        return;
    PlaylistItemRef item = PlaylistItem::create();
    if (!item->buildFromSong(song))
        return;
    item->setLeaderItem(true);
    // The new item takes the old one's place, and the rows that pointed at it.
    m_model.append(item);
    // With 5 rows and row 2 replaced, the new item is appended as row 5 and moved to 2, which
    // pushes the old one to 3, where row + 1 removes it. The count is 5 again and the other rows
    // keep their numbers, so m_selected and m_leader need no follow().
    m_model.move(m_model.count() - 1, row);
    m_model.remove(row + 1);
    // The selected-item view holds its own reference and would go on showing the old item.
    if (row == m_selected)
        if (ISelectedItemView* view = m_app.selectedItemView())
            view->setItem(item, 1);
    m_model.setModified(true);
    updateControls();
    if (refresh == LeaderRefresh::Now) {
        repaint();
        autosave();
    }
}

// Rebuilds the leader's rows from the hook's current songs. Rows without the leader mark stay in
// their order and the new ones go to the end; without the hook the old rows are just removed.
void PlaylistView::syncLeaderItems(LeaderRefresh refresh)
{
    const PlaylistItemRef selected = m_model.item(m_selected);
    const PlaylistItemRef leader = m_model.item(m_leader);
    const cantica::SongRef leaderSong = leader ? leader->song() : cantica::SongRef();
    // Runs from the end so that a removal shifts only rows already visited.
    for (int row = m_model.count() - 1; row >= 0; --row)
        if (m_model.item(row)->isLeaderItem())
            m_model.remove(row);
    // Needed before the additions, because each one updates the buttons from m_selected, which may
    // be stale after the removals.
    follow(selected, leaderSong, leader);
    if (hooks.leaderSongs)
        for (const cantica::SongRef& song : hooks.leaderSongs())
            addLeaderSong(song, LeaderRefresh::Deferred);
    // The second pass finds the leader's row among the rebuilt items by its song. The selection is
    // read anew: a selected item that was removed is now null here, so the view is not cleared
    // twice.
    follow(m_model.item(m_selected), leaderSong, leader);
    if (refresh == LeaderRefresh::Now)
        repaint();
    autosave();
}

void PlaylistView::runCommand(int id)
{
    switch (id) {
    case kPlaylistNew:
        newPlaylist();
        break;
    case kPlaylistOpen:
        open();
        break;
    case kPlaylistSave:
        save();
        break;
    case kPlaylistSaveAs:
        saveAs();
        break;
    case kPlaylistRemove:
        removeSelected();
        break;
    case kPlaylistAddText:
        addText();
        break;
    case kPlaylistAddUrl:
        addUrl();
        break;
    case kPlaylistUp:
        // Rows count from the top, so up is a negative step.
        moveSelected(-1);
        break;
    case kPlaylistDown:
        moveSelected(1);
        break;
    default:
        break;
    }
}

void PlaylistView::repaint()
{
    // update() only schedules a paint, and Qt merges several requests into one, so operations that
    // repaint more than once cost a single paint.
    update();
}

} // namespace presenter
