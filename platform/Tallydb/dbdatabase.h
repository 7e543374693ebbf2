// DBDatabase: one connection to a SQLite database file. The song database builds one with
// itself and destroys it with itself; nothing else is done with it yet.
#ifndef TALLYDB_DBDATABASE_H
#define TALLYDB_DBDATABASE_H

#include <Basalt/vl_status.h>
#include <vellrt/vlstring.h>

struct sqlite3;

namespace db {

// Belongs to the thread that made it; it takes no locks.
class DBDatabase {
public:
    // No connection.
    DBDatabase() noexcept = default;
    DBDatabase(const DBDatabase&) = delete;
    DBDatabase& operator=(const DBDatabase&) = delete;
    // Closes the connection when one is open.
    ~DBDatabase();

    // Opens (creating when missing) the database file at path, closing any connection first.
    // 0; VL_STATUS_INVALID_ARGUMENT for an empty path; VL_STATUS_OPERATION_FAILED when SQLite
    // cannot open it (no connection is then held).
    vl_status open(const vell::VLString& path);
    void close() noexcept;
    bool isOpen() const noexcept { return m_connection != nullptr; }
    // The file of the open connection, empty when none.
    const vell::VLString& path() const noexcept { return m_path; }

private:
    sqlite3* m_connection = nullptr;
    vell::VLString m_path;
};

} // namespace db

#endif
