// The playlist without its window: the items in order, the modified flag, and the playlist
// file form (root "presenteritemlist"). A playlist is never lost: a file is replaced only
// through a temporary file renamed over it, a failed write is reported and leaves the modified
// flag set, and a file that could not be read whole is kept as a backup beside it before any
// later save replaces it.
#ifndef PRESENTER_MODELS_PLAYLISTMODEL_H
#define PRESENTER_MODELS_PLAYLISTMODEL_H

#include <Presenter/models/playlistitem.h>

#include <Basalt/vl_status.h>

#include <string>
#include <vector>

namespace presenter {

// What a read restored.
struct PlaylistReadResult {
    vl_status status = VL_STATUS_SUCCESS; // why the file could not be read or parsed
    int restored = 0;                      // items appended
    int dropped = 0;                       // item elements that gave no item
    vell::VLString backupPath;             // where the file read was kept; empty when not needed
    vl_status backupStatus = VL_STATUS_SUCCESS;
    bool complete() const noexcept { return status == VL_STATUS_SUCCESS && dropped == 0; }
};

// Window thread only.
class PlaylistModel {
public:
    static constexpr const char* kNamespace = "orvanta/presenteritemlist";

    const std::vector<PlaylistItemRef>& items() const noexcept { return m_items; }
    int count() const noexcept { return int(m_items.size()); }
    // Null outside the list.
    PlaylistItemRef item(int index) const;
    void append(PlaylistItemRef item);
    // False (nothing changed) for an index outside the list.
    bool remove(int index);
    bool move(int from, int to);
    void clear();

    bool modified() const noexcept { return m_modified; }
    void setModified(bool modified) noexcept { m_modified = modified; }

    // The whole file text.
    vell::VLString toText() const;
    // The file's bytes as written.
    std::string toUtf8Text() const;
    // The same appended to bytes.
    void appendUtf8Text(std::string& bytes) const;
    // Writes the playlist to path (its folder created when missing) through a temporary file.
    // 0 clears the modified flag; on a failure the old file stays as it was and the flag stays.
    vl_status write(const vell::VLString& path);
    // Replaces the items by those of the file at path. An item whose song, passage, picture or
    // file is missing is restored as a row that names it (PlaylistItem::missingSource). When the
    // file could not be read, did not parse, had no playlist element or gave items that could
    // not be restored (an element that names nothing to show), the bytes read are copied to
    // backupPathFor(path) first, so the autosave that follows never destroys them.
    PlaylistReadResult read(const vell::VLString& path, const FileTypes& types, const PlaylistLookup& lookup);
    // Each row that misses its song, passage, picture or file is read again from what it would
    // write, and replaced by what that gives when its source is found now (a picture that is there
    // again is found while a lookup that waits for nothing has it prepared). The rows found.
    int findMissingSources(const FileTypes& types, const PlaylistLookup& lookup);
    // Reads item again from what it would write, in place (its identity kept): a row that waited
    // for its picture takes it once it is prepared. False when that gave no item.
    static bool readAgain(PlaylistItem& item, const FileTypes& types, const PlaylistLookup& lookup);
    // The same from text already in memory (nothing is backed up).
    PlaylistReadResult readText(const vell::VLString& text, const FileTypes& types, const PlaylistLookup& lookup);

    // path + ".bak".
    static vell::VLString backupPathFor(const vell::VLString& path);

private:
    PlaylistReadResult readBytes(std::string_view bytes, const FileTypes& types, const PlaylistLookup& lookup);

    std::vector<PlaylistItemRef> m_items;
    bool m_modified = false;
    std::string m_writeBuffer; // the text of the last write, kept for its capacity
};

// describeAsShown of every item, numbered in playlist order.
std::string describeAsShown(const PlaylistModel& playlist);

} // namespace presenter

#endif
