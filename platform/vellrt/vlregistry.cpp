// The registry on SQLite: one database per hive, one open connection per hive and process,
// WAL journal and a busy timeout so that several processes write at once without loss.
//
// Table "registry_values":
//   key    TEXT  normalised key path ("Software/Orvanta/Tessel"), no leading or trailing "/"
//   name   TEXT  value name ("" is the key's default value)
//   value  typed by SQLite: TEXT for strings, INTEGER for integers, REAL for doubles
//   PRIMARY KEY (key, name), both COLLATE NOCASE
#include "vlregistry.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps typed values in a SQLite table per hive and offers get, set, remove and list calls on it.
// A public call takes g_mutex, asks connection() for the hive's cached handle, prepares a
// Statement on it, binds the normalised key and the name, and steps it. Reads share readValue and
// integer, double and string writes share writeValue; callers pass a small callback that fetches
// or binds the typed value. The handle is chosen anew on each call, so a fork or a changed folder
// leads to a fresh connection.
constexpr int kBusyTimeoutMs = 10000;
constexpr int kMaxBusyRetries = 50;

// One slot per hive, at index hive - 1. A handle is reused only while both pid and path still
// match; connection() checks both on every call.
struct HiveConnection {
    sqlite3* db = nullptr;
    pid_t pid = 0;        // a child after fork() must open its own connection
    std::string path;     // the folder may change between uses (tests set it per run)
};

// Guards g_hives and every statement run on its connections. It is not recursive: code that runs
// while it is held, such as the callbacks given to readValue and writeValue, must not call a
// vl_registry function.
std::mutex g_mutex;
HiveConnection g_hives[2];

// A variable that is set but empty counts as unset, so it cannot turn a folder into a path at the
// root.
std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::string homeFolder() { return envOr("HOME", "/tmp"); }

// The result of create_directories is ignored because access() gives the answer: a folder that
// could not be made is not writable either.
bool folderIsWritable(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return ::access(folder.c_str(), W_OK) == 0;
}

// Works out the path afresh each time and gives an empty string for an unknown hive. With only
// HOME=/home/me set, the user hive is /home/me/.config/vellrt/registry-user.db. For the machine
// hive the writability test may create /var/lib/vellrt as a side effect.
std::string databasePath(int hive)
{
    if (hive != VL_REGISTRY_HIVE_USER && hive != VL_REGISTRY_HIVE_MACHINE)
        return {};
    const char* file = hive == VL_REGISTRY_HIVE_USER ? "/registry-user.db" : "/registry-machine.db";
    const char* fixed = std::getenv("VL_REGISTRY_DIR");
    if (fixed && *fixed)
        return std::string(fixed) + file;
    if (hive == VL_REGISTRY_HIVE_USER)
        return envOr("XDG_CONFIG_HOME", homeFolder() + "/.config") + "/vellrt" + file;
    const std::string system = "/var/lib/vellrt";
    if (folderIsWritable(system))
        return system + file;
    return envOr("XDG_DATA_HOME", homeFolder() + "/.local/share") + "/vellrt" + file;
}

bool exec(sqlite3* db, const char* sql)
{
    // Each attempt already waits up to kBusyTimeoutMs inside SQLite for a lock; the loop adds
    // further attempts for a database that stays contended. Other errors end it at once, as
    // repeating them would not help.
    for (int attempt = 0; attempt < kMaxBusyRetries; ++attempt)
    {
        int result = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (result == SQLITE_OK)
            return true;
        if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
            return false;
    }
    return false;
}

// The hive's connection, opened (and the table made) on first use. Caller holds g_mutex.
sqlite3* connection(int hive)
{
    std::string path = databasePath(hive);
    if (path.empty())
        return nullptr;
    // The index stays within 0 and 1 because databasePath gave an empty path for any hive but 1
    // and 2.
    HiveConnection& entry = g_hives[hive - 1];
    if (entry.db && entry.pid == ::getpid() && entry.path == path)
        return entry.db;
    // The path has changed within the same process, so the old handle is ours to close. No
    // statement is still open on it: each one is finalised before its function releases g_mutex.
    if (entry.db && entry.pid == ::getpid())
        sqlite3_close(entry.db);
    // A connection inherited through fork() belongs to the parent: it is left alone.
    entry = HiveConnection{};

    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder, error);
    mode_t oldMask = ::umask(077); // database, WAL and shared-memory files all 0600
    sqlite3* db = nullptr;
    int result = sqlite3_open_v2(path.c_str(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                     SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
    ::umask(oldMask);
    if (result != SQLITE_OK)
    {
        // SQLite usually hands out a handle even when opening fails, and it must be closed to free
        // it; closing a null one does nothing. The slot was cleared above, so the next call tries
        // to open again.
        sqlite3_close(db);
        return nullptr;
    }
    ::chmod(path.c_str(), 0600);
    // Set before the first statements, since switching to WAL and creating the table can already
    // meet another process's lock.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (!exec(db, "PRAGMA journal_mode=WAL") ||
        !exec(db, "CREATE TABLE IF NOT EXISTS registry_values ("
                  " key TEXT NOT NULL COLLATE NOCASE,"
                  " name TEXT NOT NULL COLLATE NOCASE,"
                  " value,"
                  " PRIMARY KEY (key, name))"))
    {
        sqlite3_close(db);
        return nullptr;
    }
    // The slot is filled only once the table is known to exist, so a cached handle is ready for
    // every statement here.
    entry.db = db;
    entry.pid = ::getpid();
    entry.path = path;
    return db;
}

// "/Software//Orvanta/" -> "Software/Orvanta"
std::string normaliseKey(const vell::VLString& key)
{
    std::string text = key.toUtf8();
    for (char& c : text)
        if (c == '\\')
            c = '/';
    // A slash is kept only after a character that is not a slash, which drops leading ones and
    // folds runs. At most one can then remain at the end, and the loop below removes it. Letter
    // case is kept; the table's NOCASE columns do the case-blind comparison.
    std::string result;
    for (char c : text)
        if (c != '/' || (!result.empty() && result.back() != '/'))
            result += c;
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    return result;
}

// Owns one prepared statement. With a null db or SQL that fails to prepare it stays null, so
// callers test it before binding. Callers declare it after the lock guard, so it is finalised
// while g_mutex is still held.
class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (db)
            sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_statement != nullptr; }
    sqlite3_stmt* get() const { return m_statement; }
    // SQLITE_TRANSIENT makes SQLite copy the text at once. Callers pass temporaries such as
    // normaliseKey(key), which are gone before step() runs.
    void bind(int index, const std::string& text)
    {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error, retrying while another process holds the lock.
    int step()
    {
        int result = SQLITE_BUSY;
        for (int attempt = 0; attempt < kMaxBusyRetries; ++attempt)
        {
            result = sqlite3_step(m_statement);
            if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
                return result;
            // A reset is needed before the statement can be stepped again; it keeps the bound
            // values.
            sqlite3_reset(m_statement);
        }
        return result;
    }

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Runs fn(statement positioned on the value's row) when the value exists.
template <typename Fn>
bool readValue(int hive, const vell::VLString& key, const vell::VLString& name, Fn fn)
{
    std::lock_guard guard(g_mutex);
    Statement statement(connection(hive),
                        "SELECT value FROM registry_values WHERE key = ?1 AND name = ?2");
    if (!statement)
        return false;
    statement.bind(1, normaliseKey(key));
    statement.bind(2, name.toUtf8());
    // A row holding NULL is treated as absent, so the caller's default stands.
    if (statement.step() != SQLITE_ROW || sqlite3_column_type(statement.get(), 0) == SQLITE_NULL)
        return false;
    // Runs with g_mutex held and the row current. Pointers from sqlite3_column_text die with the
    // statement, so the callback must take what it needs before it returns.
    fn(statement.get());
    return true;
}

// Binds key and name as parameters 1 and 2; bindValue must fill parameter 3. The value column has
// no declared type, so SQLite stores the type that was bound.
template <typename BindFn>
vl_status writeValue(int hive, const vell::VLString& key, const vell::VLString& name,
                     BindFn bindValue)
{
    std::lock_guard guard(g_mutex);
    sqlite3* db = connection(hive);
    if (!db)
        return vl_status_setLastError(hive == 1 || hive == 2 ? VL_STATUS_OPERATION_FAILED
                                                             : VL_STATUS_INVALID_ARGUMENT);
    // The conflict test ignores ASCII case and the update touches only the value. Writing under
    // "software/x" when "Software/X" exists changes that row, which keeps its first spelling.
    Statement statement(db, "INSERT INTO registry_values (key, name, value) VALUES (?1, ?2, ?3)"
                            " ON CONFLICT (key, name) DO UPDATE SET value = excluded.value");
    if (!statement)
        return vl_status_setLastError(VL_STATUS_OPERATION_FAILED);
    statement.bind(1, normaliseKey(key));
    statement.bind(2, name.toUtf8());
    bindValue(statement.get());
    int result = statement.step();
    return vl_status_setLastError(result == SQLITE_DONE ? VL_STATUS_SUCCESS
                                                        : (result == SQLITE_BUSY ? VL_STATUS_BUSY
                                                                                 : VL_STATUS_OPERATION_FAILED));
}

} // namespace

using vell::VLString;

VLString vl_registry_getString(int hive, const VLString& key, const VLString& name,
                               const VLString& defaultValue)
{
    VLString result = defaultValue;
    readValue(hive, key, name, [&](sqlite3_stmt* row) {
        // The text is fetched before its byte count because fetching may convert the value: an
        // integer 42 is read as the text "42", two bytes long.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        result = VLString::fromUtf8(text ? text : "",
                                    static_cast<size_t>(sqlite3_column_bytes(row, 0)));
    });
    return result;
}

// SQLite converts other types: a stored 2.9 reads as 2, and text without a leading number reads as
// 0, not as defaultValue, which stands only for an absent value.
int64_t vl_registry_getInt64(int hive, const VLString& key, const VLString& name,
                             int64_t defaultValue)
{
    int64_t result = defaultValue;
    readValue(hive, key, name, [&](sqlite3_stmt* row) { result = sqlite3_column_int64(row, 0); });
    return result;
}

int32_t vl_registry_getInteger(int hive, const VLString& key, const VLString& name,
                               int32_t defaultValue)
{
    return static_cast<int32_t>(vl_registry_getInt64(hive, key, name, defaultValue));
}

double vl_registry_getDouble(int hive, const VLString& key, const VLString& name,
                             double defaultValue)
{
    double result = defaultValue;
    readValue(hive, key, name, [&](sqlite3_stmt* row) { result = sqlite3_column_double(row, 0); });
    return result;
}

bool vl_registry_hasValue(int hive, const VLString& key, const VLString& name)
{
    // The empty callback leaves only the test for a non-null row.
    return readValue(hive, key, name, [](sqlite3_stmt*) {});
}

vl_status vl_registry_setString(int hive, const VLString& key, const VLString& name,
                                const VLString& value)
{
    std::string text = value.toUtf8();
    return writeValue(hive, key, name, [&](sqlite3_stmt* statement) {
        sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    });
}

vl_status vl_registry_setInt64(int hive, const VLString& key, const VLString& name, int64_t value)
{
    return writeValue(hive, key, name,
                      [&](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 3, value); });
}

vl_status vl_registry_setInteger(int hive, const VLString& key, const VLString& name,
                                 int32_t value)
{
    return vl_registry_setInt64(hive, key, name, value);
}

vl_status vl_registry_setDouble(int hive, const VLString& key, const VLString& name, double value)
{
    return writeValue(hive, key, name,
                      [&](sqlite3_stmt* statement) { sqlite3_bind_double(statement, 3, value); });
}

vl_status vl_registry_removeValue(int hive, const VLString& key, const VLString& name)
{
    std::lock_guard guard(g_mutex);
    Statement statement(connection(hive),
                        "DELETE FROM registry_values WHERE key = ?1 AND name = ?2");
    if (!statement)
        return vl_status_setLastError(VL_STATUS_OPERATION_FAILED);
    statement.bind(1, normaliseKey(key));
    statement.bind(2, name.toUtf8());
    return vl_status_setLastError(statement.step() == SQLITE_DONE ? VL_STATUS_SUCCESS
                                                                  : VL_STATUS_OPERATION_FAILED);
}

// Deletes the key's own rows and those whose key starts with the key and a slash. For
// "Software/Orvanta", "Software/Orvanta/Tessel" goes while "Software/OrvantaX" stays, as the slash
// is part of the prefix. The explicit NOCASE is there because a substr() result does not carry the
// column's collation.
vl_status vl_registry_removeKey(int hive, const VLString& key)
{
    std::string normalised = normaliseKey(key);
    if (normalised.empty())
        return vl_status_setLastError(VL_STATUS_INVALID_ARGUMENT); // never the whole hive
    std::lock_guard guard(g_mutex);
    // Sub-keys by prefix comparison, not LIKE: key names may hold "%" or "_".
    Statement statement(connection(hive),
                        "DELETE FROM registry_values WHERE key = ?1"
                        " OR substr(key, 1, length(?2)) = ?2 COLLATE NOCASE");
    if (!statement)
        return vl_status_setLastError(VL_STATUS_OPERATION_FAILED);
    statement.bind(1, normalised);
    statement.bind(2, normalised + "/");
    return vl_status_setLastError(statement.step() == SQLITE_DONE ? VL_STATUS_SUCCESS
                                                                  : VL_STATUS_OPERATION_FAILED);
}

// Matches the key exactly, so names in sub-keys are left out. An unusable hive gives an empty
// list.
vell::VLStringArray vl_registry_getValueNames(int hive, const VLString& key)
{
    vell::VLStringArray names;
    std::lock_guard guard(g_mutex);
    Statement statement(connection(hive),
                        "SELECT name FROM registry_values WHERE key = ?1 ORDER BY name");
    if (!statement)
        return names;
    statement.bind(1, normaliseKey(key));
    while (statement.step() == SQLITE_ROW)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        names.add(VLString::fromUtf8(text ? text : "",
                                     static_cast<size_t>(sqlite3_column_bytes(statement.get(), 0))));
    }
    return names;
}

VLString vl_registry_getPath(int hive) { return VLString(databasePath(hive)); }
