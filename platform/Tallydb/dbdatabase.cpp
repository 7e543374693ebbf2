// DBDatabase: opening and closing the SQLite connection.
#include <Tallydb/dbdatabase.h>

#include <sqlite3.h>

namespace db {

DBDatabase::~DBDatabase()
{
    close();
}

vl_status DBDatabase::open(const vell::VLString& path)
{
    close();
    if (path.isEmpty())
        return VL_STATUS_INVALID_ARGUMENT;
    sqlite3* connection = nullptr;
    int result = sqlite3_open_v2(path.toUtf8().c_str(), &connection,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (result != SQLITE_OK) {
        // SQLite hands back a connection object even when opening fails; it must be closed.
        sqlite3_close(connection);
        return VL_STATUS_OPERATION_FAILED;
    }
    m_connection = connection;
    m_path = path;
    return VL_STATUS_SUCCESS;
}

void DBDatabase::close() noexcept
{
    if (m_connection)
        sqlite3_close(m_connection);
    m_connection = nullptr;
    m_path.clear();
}

} // namespace db
