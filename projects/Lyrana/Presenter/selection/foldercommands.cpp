// Menu 810 of the image and media views: a picture becomes the background of the song or bible
// format, of the playlist's selected item or of the previewed section.
#include <Presenter/selection/folderselectionview.h>

#include <Presenter/ipresenter.h>
#include <Presenter/models/displayconfig.h>
#include <Presenter/models/picturesfordisplays.h>
#include <Presenter/models/displayobject.h>
#include <Presenter/models/filetypes.h>
#include <Presenter/models/playlistitem.h>

namespace presenter {

namespace {

// Turns the selected entry into a picture and hands it, with a stretch or tile mode, to the target
// that the command names. backgroundPicture supplies the picture; onMenuCommand picks the target,
// changes it and then repaints the playlist, the live view and the preview. A command that finds
// no entry, picture or target returns before anything is changed or repainted.
constexpr int32_t kStretch = 0;
constexpr int32_t kTile = 2;

} // namespace

CachedImageRef FolderSelectionView::backgroundPicture(const FolderSelectionItem& item) const
{
    if (item.isFolder())
        return nullptr;
    // The image view takes every file as a picture, whatever type its name gives; only in the
    // media view does the type decide.
    const int type = app().fileTypes().fileTypeByName(item.path());
    if (isImageView() || type == kFileTypeImage)
        return PicturesForDisplays::pictureSoon(item.path());
    return icon(type); // the media view's other files give their type's icon
}

void FolderSelectionView::onMenuCommand(int id)
{
    if (m_selected < 0 || m_selected >= int(m_items.size()))
        return;
    const CachedImageRef picture = backgroundPicture(*m_items[size_t(m_selected)]);
    if (!picture)
        return;
    const bool stretch = id == kCmdSongBgStretch || id == kCmdBibleBgStretch || id == kCmdItemBgStretch ||
                         id == kCmdVerseBgStretch;
    // Every other id gives tile here, also one that is no background command; that one leaves
    // through the default branch before mode is used.
    const int32_t mode = stretch ? kStretch : kTile;
    IPlaylistView* playlist = app().playlistView();
    switch (id) {
    case kCmdSongBgStretch:
    case kCmdSongBgTile:
    case kCmdBibleBgStretch:
    case kCmdBibleBgTile: {
        const int index = id == kCmdSongBgStretch || id == kCmdSongBgTile ? kFormatSong : kFormatBible;
        // The format is changed as a whole: the present one is fetched, its picture and mode are
        // replaced, and the rest goes back as it was.
        DisplayFormat format = app().displayConfig().format(index);
        format.backgroundImage = picture; // the copy's handle replaces the previous one
        format.backgroundImageMode = mode;
        app().displayConfig().setFormat(index, format);
        break;
    }
    case kCmdItemBgStretch:
    case kCmdItemBgTile: {
        // Outside the image view, or without a playlist, the item stays empty and the command
        // ends. An item that is found therefore proves playlist to be non-null for autosave below.
        PlaylistItemRef item = isImageView() && playlist ? playlist->selectedItem() : nullptr;
        if (!item)
            return;
        item->setBackgroundImage(picture, mode);
        playlist->autosave();
        break;
    }
    case kCmdVerseBgStretch:
    case kCmdVerseBgTile: {
        ISelectedItemView* preview = app().selectedItemView();
        DisplayObject* section = isImageView() && preview ? preview->contextObject() : nullptr;
        // The section comes from the preview, so the playlist needs its own check before autosave
        // is called on it.
        if (!section || !playlist)
            return;
        section->setBackgroundImage(picture, mode);
        playlist->autosave();
        break;
    }
    default:
        return;
    }
    if (playlist)
        playlist->repaint();
    if (ICurrentItemView* live = app().liveView())
        live->repaint();
    if (ISelectedItemView* preview = app().selectedItemView())
        preview->repaint();
}

} // namespace presenter
