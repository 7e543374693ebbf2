// DatabaseFreshness: the stamp of the song database on disk and the re-read when it changed.
#include <Cuecaller/picker/databasefreshness.h>

#include <Cantica/songdatabase.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace cuecaller {

namespace {

int64_t changedNs(const struct stat& info)
{
    return int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

} // namespace

DatabaseStamp readDatabaseStamp(const cantica::SongDatabase& database)
{
    DatabaseStamp stamp;
    const std::string folder = database.filesDir().toUtf8();
    struct stat info {};
    if (!folder.empty() && ::stat(folder.c_str(), &info) == 0) {
        stamp.folderChangedNs = changedNs(info);
        std::error_code error;
        int64_t entries = 0;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            ++entries;
        stamp.folderEntries = entries;
    }
    const std::string index = database.indexPath().toUtf8();
    if (!index.empty() && ::stat(index.c_str(), &info) == 0) {
        stamp.indexChangedNs = changedNs(info);
        stamp.indexBytes = int64_t(info.st_size);
    }
    return stamp;
}

void DatabaseFreshness::markRead(const cantica::SongDatabase& database)
{
    m_read = readDatabaseStamp(database);
    m_known = true;
}

bool DatabaseFreshness::reopenIfChanged(cantica::SongDatabase& database)
{
    if (m_known && readDatabaseStamp(database) == m_read)
        return false;
    // The same folder as before: a database opened on a folder of its own stays on it.
    const vell::VLString folder = database.databaseDir();
    if (folder.isEmpty())
        database.open();
    else
        database.open(folder);
    markRead(database);
    return true;
}

} // namespace cuecaller
