// The entries of the selection views: a song text, a bible tree node, and a file or folder of
// the image and media folders. Each builds its playlist item the first time it is chosen and
// holds it as a shared item (presenterrules.h rule 1), so the selected-item and live views keep
// what they show alive whatever later happens to the entry.
#ifndef PRESENTER_SELECTION_SELECTIONITEMS_H
#define PRESENTER_SELECTION_SELECTIONITEMS_H

#include <Presenter/viewcontracts.h>

#include <vellrt/vlstring.h>

#include <QImage>

#include <cstdint>
#include <string>

namespace cantica {
class BibleObject;
class SongDBFileEntry;
class SongDBTextEntry;
}

namespace presenter {

class IPresenter;

// Window thread only.
class SelectionEntry {
public:
    virtual ~SelectionEntry() = default;

    // The playlist item, built when still missing; null when there is nothing to show.
    PlaylistItemRef playlistItem(IPresenter& app);
    // The item, when one was built already.
    const PlaylistItemRef& builtItem() const noexcept { return m_item; }
    // The selected-item view shows the item (source -1) and, with GoLive::Yes, it goes live at
    // section.
    void select(IPresenter& app, GoLive goLive, int section);
    // A copy of the item goes into the playlist, which is then autosaved.
    void addToPlaylist(IPresenter& app, AddedRow row);

protected:
    // A new item; null when it cannot be built.
    virtual PlaylistItemRef build(IPresenter& app) = 0;

private:
    PlaylistItemRef m_item;
};

// One searchable text of a database song. The text and file entries belong to the song
// database: the list that holds the item drops it before the database deletes them.
class SelectionItem : public SelectionEntry {
public:
    explicit SelectionItem(cantica::SongDBTextEntry* entry);

    cantica::SongDBTextEntry* textEntry() const noexcept { return m_text; }
    cantica::SongDBFileEntry* fileEntry() const noexcept { return m_file; }
    // The database's order: texts without blanks, without regard to case.
    bool sortsBefore(const SelectionItem& other) const noexcept;

protected:
    PlaylistItemRef build(IPresenter& app) override;

private:
    cantica::SongDBTextEntry* m_text;
    cantica::SongDBFileEntry* m_file;
};

// One node of the bible tree: a bible, book, chapter or verse of an installed bible.
class BibleSelectionItem : public SelectionEntry {
public:
    BibleSelectionItem(cantica::BibleObject* object, BibleSelectionItem* parent) noexcept
        : m_object(object), m_parent(parent) {}

    cantica::BibleObject* object() const noexcept { return m_object; }
    BibleSelectionItem* parent() const noexcept { return m_parent; }
    // The object's type (cantica::kBibleObjectBible ..), 0 without one.
    int type() const noexcept;
    // 0 bible, 1 book, 2 chapter and verse: how far the row is indented.
    int level() const noexcept;
    bool isOpen() const noexcept { return m_open; }
    void setOpen(bool open) noexcept { m_open = open; }
    vell::VLString text() const;

protected:
    PlaylistItemRef build(IPresenter& app) override;

private:
    cantica::BibleObject* m_object;
    BibleSelectionItem* m_parent;
    bool m_open = false;
};

// A folder or file of the image or media folder. The name is ".." for the way up.
class FolderSelectionItem : public SelectionEntry {
public:
    enum Kind { kImageFile, kMediaFile };

    FolderSelectionItem(Kind kind, bool folder, const vell::VLString& name, const vell::VLString& path)
        : m_kind(kind), m_folder(folder), m_name(name), m_path(path) {}

    bool isFolder() const noexcept { return m_folder; }
    bool isUp() const noexcept;
    // The name shown under the picture (the file or folder name, "..").
    const vell::VLString& name() const noexcept { return m_name; }
    const vell::VLString& path() const noexcept { return m_path; }
    // The small picture of a drawn cell, made once (empty until then or when it does not decode).
    const QImage& thumbnail() const noexcept { return m_thumbnail; }
    void setThumbnail(QImage thumbnail) { m_thumbnail = std::move(thumbnail); m_thumbnailTried = true; }
    bool thumbnailTried() const noexcept { return m_thumbnailTried; }
    // The file's size and modification time when listed: a thumbnail is kept over a new
    // listing only for the same file unchanged.
    int64_t stamp = 0;
    // The media type (FileType), looked up on the first drawing; -1 until then.
    int fileType = -1;

protected:
    PlaylistItemRef build(IPresenter& app) override;

private:
    Kind m_kind;
    bool m_folder;
    vell::VLString m_name;
    vell::VLString m_path;
    QImage m_thumbnail;
    bool m_thumbnailTried = false;
};

} // namespace presenter

#endif
