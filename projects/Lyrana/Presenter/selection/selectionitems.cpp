// The selection views' entries: building their playlist items on first use, previewing,
// going live and adding copies to the playlist.
#include <Presenter/selection/selectionitems.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistitem.h>
#include <Presenter/presenterrules.h>

#include <Cantica/bible.h>
#include <Cantica/songdbfileentry.h>
#include <Cantica/songdbtextentry.h>

#include <Trellis/cachedimage.h>

using vell::VLString;

namespace presenter {

PlaylistItemRef SelectionEntry::playlistItem(IPresenter& app)
{
    if (!m_item)
        m_item = build(app);
    return m_item;
}

void SelectionEntry::select(IPresenter& app, GoLive goLive, int section)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    // The local reference keeps the item alive through the views' calls, whatever they do.
    if (PlaylistItemRef item = playlistItem(app))
        item->select(app, goLive, section, -1);
}

void SelectionEntry::addToPlaylist(IPresenter& app, AddedRow row)
{
    PRESENTER_ASSERT_WINDOW_THREAD();
    PlaylistItemRef item = playlistItem(app);
    IPlaylistView* playlist = app.playlistView();
    if (!item || !playlist)
        return;
    playlist->addCopy(*item, row);
    playlist->autosave();
}

SelectionItem::SelectionItem(cantica::SongDBTextEntry* entry) : m_text(entry), m_file(entry ? entry->fileEntry() : nullptr) {}

bool SelectionItem::sortsBefore(const SelectionItem& other) const noexcept
{
    return m_text->sortsBefore(*other.m_text);
}

PlaylistItemRef SelectionItem::build(IPresenter&)
{
    if (!m_file)
        return nullptr;
    cantica::SongRef song = m_file->song();
    if (!song)
        return nullptr;
    PlaylistItemRef item = PlaylistItem::create();
    item->buildFromSong(song);
    return item;
}

int BibleSelectionItem::type() const noexcept
{
    return m_object ? m_object->type() : 0;
}

int BibleSelectionItem::level() const noexcept
{
    switch (type()) {
    case cantica::kBibleObjectBible:
        return 0;
    case cantica::kBibleObjectBook:
        return 1;
    default:
        return 2;
    }
}

VLString BibleSelectionItem::text() const
{
    return m_object ? m_object->toString() : VLString();
}

PlaylistItemRef BibleSelectionItem::build(IPresenter&)
{
    if (!m_object)
        return nullptr;
    // The passage belongs to its installed bible, which lives as long as the bible database.
    BiblePassageRef passage(m_object, [](cantica::BibleObject*) {});
    PlaylistItemRef item = PlaylistItem::create();
    item->buildFromBible(std::move(passage)); // a bible or book gives an item without texts
    return item;
}

bool FolderSelectionItem::isUp() const noexcept
{
    return m_folder && m_name == VLString("..");
}

PlaylistItemRef FolderSelectionItem::build(IPresenter& app)
{
    if (m_folder)
        return nullptr;
    PlaylistItemRef item = PlaylistItem::create();
    // A picture not prepared yet gives a row that waits for it, prepared beside the work.
    const bool picture = m_kind == kImageFile || app.fileTypes().fileTypeByName(m_path) == kFileTypeImage;
    const bool built = picture ? item->buildFromPictureFile(m_path, app.playlistLookup())
                               : item->buildFromFile(app.fileTypes(), m_path);
    return built ? item : nullptr;
}

} // namespace presenter
