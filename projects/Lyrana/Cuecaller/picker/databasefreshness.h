/* DatabaseFreshness: whether the song database changed on disk since the leader read it. The
 * song tools add, edit and remove songs while the leader runs; the picker re-reads the
 * database when it opens and the Song Files folder or the index file changed, and keeps the
 * read otherwise (a re-read costs as much as the program's start). Window thread. */
#ifndef CUECALLER_PICKER_DATABASEFRESHNESS_H
#define CUECALLER_PICKER_DATABASEFRESHNESS_H

#include <cstdint>

namespace cantica {
class SongDatabase;
}

namespace cuecaller {

/* What tells a changed database apart: the Song Files folder's change time and number of
 * entries (a file added within the clock's tick still changes the count), and the index
 * file's change time and size. */
struct DatabaseStamp {
    int64_t folderChangedNs = -1;
    int64_t folderEntries = -1;
    int64_t indexChangedNs = -1;
    int64_t indexBytes = -1;
    bool operator==(const DatabaseStamp&) const = default;
};

/* The stamp of the database's folder and index as they are now on disk. */
DatabaseStamp readDatabaseStamp(const cantica::SongDatabase& database);

class DatabaseFreshness {
public:
    /* Records the database as read now (after an open). */
    void markRead(const cantica::SongDatabase& database);
    /* Opens the database again when it changed on disk since the last read; true when it did. */
    bool reopenIfChanged(cantica::SongDatabase& database);

private:
    DatabaseStamp m_read;
    bool m_known = false;
};

} // namespace cuecaller

#endif
