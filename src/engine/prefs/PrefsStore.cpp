/*
 * Keeps typed key/value settings in a map in memory and mirrors them in an SQLite file in the data
 * directory. Getters read only the map; setters and deletes change the map and mark what the file
 * still lacks, in _dirty for single keys or _clearAll for the whole table. Save writes the marked
 * changes in one transaction, and Flush also checkpoints the journal. Open comes first: without a
 * database, Save just drops the marks and reports success. A damaged file is moved aside and
 * replaced by a fresh one, filled from its readable rows while opening or from memory while
 * saving.
 */
#include "engine/prefs/PrefsStore.h"

#include "engine/Log.h"
#include "engine/os/Environment.h"
#include "engine/os/File.h"
#include "engine/platform/PrivateFiles.h"
#include "engine/time/UtcClock.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* LOG_PREFIX = "PrefsStore: ";

// The store Current() hands out, not owned here. A store that is destroyed while it is the current
// one takes itself out.
PrefsStore* g_current = nullptr;

// One prepared statement, finalized on scope exit.
class Statement {
  public:
    // A failed prepare leaves _stmt null, which sqlite3_finalize accepts, so the destructor needs
    // no check. Callers ask Ok() before stepping.
    Statement(sqlite3* db, const char* sql) { _rc = sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return _rc == SQLITE_OK; }
    int Rc() const { return _rc; }
    sqlite3_stmt* Get() const { return _stmt; }
    void BindText(int index, const std::string& text) {
        sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

  private:
    sqlite3_stmt* _stmt = nullptr;
    int _rc = SQLITE_OK;
};

// Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT. Without the mask such damage would pass for an ordinary error.
bool IsCorruptCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The text is asked for before the byte count, because sqlite3_column_text may convert the value
// and the count must be that of the converted form. Taking the length from SQLite keeps NUL bytes
// inside a value; a NULL column gives an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(UtcClock::Now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    return fs::path(p.string() + suffix);
}

// Checks that new files can be made in `dir` (a permission bit check would not
// hold for root or read-only mounts).
bool ProbeWritable(const fs::path& dir, std::string& error) {
    fs::path probe = dir / (".prefs-write-check-" + std::to_string(os::ProcessId()));
    os::File file = os::File::Open(probe, os::File::Mode::createNew, error);
    if (!file.isOpen()) return false;
    file.Close();
    os::File::Remove(probe);
    return true;
}

// Renames the database and its -wal/-shm companions to "<file>.corrupt-<stamp>".
// Returns the new path of the main file, or nullopt when a rename failed.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    // The stamp counts whole seconds, so two moves within one second would share a name. The loop
    // then tries base-1, base-2 and so on, and also looks for a -wal file, since a journal may
    // have been moved aside without a database.
    std::string base = file.string() + ".corrupt-" + UtcStamp();
    fs::path target = base;
    for (int n = 1; fs::exists(target) || fs::exists(WithSuffix(target, "-wal")); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    bool any = false;
    // Each companion gets its suffix after the new main name, so SQLite still finds the journal
    // beside the moved database and rows that are only in the journal stay readable.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path from = WithSuffix(file, suffix);
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, WithSuffix(target, suffix), ec);
        if (ec) {
            error = "cannot rename " + from.string() + ": " + ec.message();
            return std::nullopt;
        }
        any = true;
    }
    // With none of the three files there, nullopt comes back too, and error keeps what it held.
    if (!any) return std::nullopt;
    return target;
}

// Tells a lock held elsewhere, which a later Save may get past, from a real failure. Extended
// codes are masked as above: SQLITE_BUSY_SNAPSHOT, 517, becomes 5.
bool IsBusyCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Why `file` cannot be an SQLite database, or empty when it may be one (or is missing).
// SQLite itself takes an empty or one-byte file for a new database and overwrites it.
std::string NotAnSqliteFile(const fs::path& file) {
    std::error_code ec;
    // Missing files, and files whose size or contents cannot be had, count as possible databases:
    // _OpenFile then meets the problem itself and reports it, and nothing is moved aside on a
    // guess.
    if (!fs::exists(file, ec)) return {};
    const auto size = fs::file_size(file, ec);
    if (ec) return {};
    if (size == 0) return "the file is empty";
    // 512 bytes is the smallest page SQLite uses, and a database has at least one page.
    if (size < 512)
        return "the file is " + std::to_string(size) + " bytes long, shorter than any SQLite file";
    static constexpr char HEADER[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    unsigned char head[18] = {};
    std::string why;
    os::File in = os::File::Open(file, os::File::Mode::read, why);
    if (!in.isOpen()) return {};
    const std::int64_t n = in.Read(head, sizeof head, why);
    in.Close();
    if (n != static_cast<std::int64_t>(sizeof head) || std::memcmp(head, HEADER, sizeof HEADER) != 0)
        return "the file does not start with the SQLite header";
    // An SQLite file is a whole number of pages; anything else was cut (SQLite itself
    // would read the missing bytes as zeros and carry on).
    const unsigned pageSize = head[16] == 0 && head[17] == 1 ? 65536u : (head[16] << 8 | head[17]);
    // Bytes 16 and 17 hold the page size, high byte first, with 1 standing for 65536. Bytes 0x10
    // 0x00 give 4096; a file of 10000 bytes then leaves a remainder of 1808 and was cut. A size
    // under 512 is not a valid one and is left for SQLite to judge.
    if (pageSize >= 512 && size % pageSize != 0)
        return "the file is cut short: " + std::to_string(size) + " bytes, not a whole number of " +
               std::to_string(pageSize) + "-byte pages";
    return {};
}

} // namespace

PrefsStore::PrefsStore() = default;

// Nothing is saved here: changes not yet passed to Save are lost with the object.
PrefsStore::~PrefsStore() {
    Close();
    if (g_current == this) g_current = nullptr;
}

// The prepared statements go first, because sqlite3_close_v2 keeps a connection alive until its
// last statement is finalized. The values and their marks stay in memory, and a second call does
// nothing.
void PrefsStore::Close() {
    _FinalizeSaveStatements();
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

// Starts from nothing: values and unsaved marks of an earlier use are dropped before the new
// directory is looked at. When it fails, no database is open and the store goes on in memory
// alone.
PrefsOpenResult PrefsStore::Open(const fs::path& dataDir) {
    Close();
    _values.clear();
    _dirty.clear();
    _clearAll = false;
    _filePath.clear();

    PrefsOpenResult result;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec || !fs::is_directory(dataDir, ec)) {
        result.message = "cannot create the data directory " + dataDir.string() + ": " +
                         (ec ? ec.message() : std::string("a file of that name exists"));
        return result;
    }
    std::string error;
    if (!ProbeWritable(dataDir, error)) {
        result.message = "the data directory " + dataDir.string() + " is not writable: " + error;
        return result;
    }

    fs::path file = dataDir / FILE_NAME;
    _filePath = file;

    // A journal without its database belongs to nothing we can read; replaying
    // it into a fresh file would mix unrelated pages in.
    if (!fs::exists(file, ec) && fs::exists(WithSuffix(file, "-wal"), ec)) {
        std::string moveError;
        auto aside = MoveAside(file, moveError);
        if (!aside) {
            result.message = moveError;
            _filePath.clear();
            return result;
        }
        LogWarning(std::string(LOG_PREFIX) + "found " + file.string() +
                   "-wal without its database; moved it to " + aside->string() + "-wal");
    }

    bool corrupt = false;
    // This check has to come before _OpenFile, which itself makes an empty file when there is
    // none; afterwards an emptied store could not be told from a new one.
    if (std::string why = NotAnSqliteFile(file); !why.empty()) {
        if (!_ReplaceDamagedFile(why, &result)) return result;
    } else if (!_OpenFile(error, corrupt)) {
        Close();
        _values.clear();
        // Only damage leads to a replacement. A file that is locked or may not be opened stays
        // where it is, and opening fails with the reason.
        if (!corrupt) {
            result.message = "cannot open " + file.string() + ": " + error;
            _filePath.clear();
            return result;
        }
        if (!_ReplaceDamagedFile(error, &result)) return result;
    }
    result.ok = true;
    return result;
}

// Moves the damaged file aside and starts a fresh one. Opening (`result` given), the
// rows that can still be read from the damaged file are kept; while running, the
// values in memory are complete and are what the fresh file gets.
bool PrefsStore::_ReplaceDamagedFile(const std::string& why, PrefsOpenResult* result) {
    // The connection must be closed before the file is renamed, or SQLite would go on using the
    // moved file.
    Close();
    const fs::path file = _filePath;
    // The values are taken out of _values because _OpenFile loads the fresh file into that map.
    // They are put back once it is open, and also on the failing paths while running, so a failed
    // replacement does not cost the player the settings in memory.
    std::map<std::string, Value> values = std::move(_values);
    _values.clear();
    if (result) {
        sqlite3* damaged = nullptr;
        if (sqlite3_open_v2(file.c_str(), &damaged, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            std::string ignored;
            bool corrupt = false;
            // The return value does not matter: rows read before an error are already in values,
            // and those are what can be rescued. This happens before the move, while the journal
            // still lies beside the file.
            _ReadRows(damaged, true, values, ignored, corrupt);
        }
        sqlite3_close_v2(damaged);
    }
    std::string error;
    auto aside = MoveAside(file, error);
    if (!aside) {
        if (result)
            result->message =
                file.string() + " is damaged (" + why + ") and could not be moved aside: " + error;
        LogError(std::string(LOG_PREFIX) + file.string() + " is damaged (" + why +
                 ") and could not be moved aside: " + error);
        _values = std::move(values);
        if (result) _filePath.clear();
        return false;
    }
    if (result) result->movedAside = aside;
    const size_t kept = values.size();
    LogError(std::string(LOG_PREFIX) + file.string() + " is damaged (" + why + "); moved it to " +
             aside->string() +
             (kept ? "; writing the " + std::to_string(kept) + " values " +
                         (result ? "still readable in it" : "in memory") + " to a fresh store"
                   : "; starting from defaults"));
    bool corrupt = false;
    if (!_OpenFile(error, corrupt)) {
        Close();
        _values = std::move(values);
        if (result) {
            result->message = "cannot create " + file.string() + ": " + error;
            _filePath.clear();
            _values.clear();
        }
        LogError(std::string(LOG_PREFIX) + "cannot create " + file.string() + ": " + error);
        return false;
    }
    _values = std::move(values);
    _dirty.clear();
    // With _clearAll set, _Commit writes the whole map and not just marked keys, which a fresh
    // file needs.
    _clearAll = true;
    int code = 0;
    if (!_Commit(error, code)) {
        LogError(std::string(LOG_PREFIX) + "cannot write the fresh " + file.string() + ": " + error);
        // While opening, a failed first write is not fatal: the file is open, the values are in
        // memory, and _clearAll is still set, so the next Save writes them all. While running, the
        // caller is Save itself, which has to hear of the failure.
        return result != nullptr;
    }
    return true;
}

bool PrefsStore::_Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    // SQLite allocates the message, so it is released with sqlite3_free; when there is none, the
    // code's general text is used.
    int rc = sqlite3_exec(_db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        error = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Opens _filePath, checks it, sets it up and loads it. On false the connection may still be open,
// so callers run Close() afterwards. The corrupt flag separates a file to be moved aside from one
// that cannot be used at the moment.
bool PrefsStore::_OpenFile(std::string& error, bool& corrupt) {
    corrupt = false;
    // Made here, empty and private, before SQLite would make it with the umask's mode:
    // its journals take the database's mode.
    std::string exists;
    os::File::Open(_filePath, os::File::Mode::createNew, exists).Close();
    // A file from before may have a wider mode, which is narrowed here: 0644 & 07700 leaves 0600.
    PrivateFiles::MakePrivate(_filePath);
    int rc = sqlite3_open_v2(_filePath.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = _db ? sqlite3_errmsg(_db) : sqlite3_errstr(rc);
        corrupt = IsCorruptCode(rc);
        return false;
    }
    sqlite3_extended_result_codes(_db, 1);
    // Another process holding the lock is waited for up to 2 seconds here; Save sets its own limit
    // later.
    sqlite3_busy_timeout(_db, 2000);

    // Look before writing anything: a file that is not ours must leave unchanged.
    bool hasPrefs = false;
    int objects = 0;
    {
        // This is the first real read of the file. sqlite3_open_v2 succeeds without looking at the
        // contents, so a file that is no database shows up only here.
        Statement schema(_db, "SELECT type, name FROM sqlite_master");
        if (!schema.Ok()) {
            error = sqlite3_errmsg(_db);
            corrupt = IsCorruptCode(schema.Rc());
            return false;
        }
        while ((rc = sqlite3_step(schema.Get())) == SQLITE_ROW) {
            ++objects;
            if (ColumnText(schema.Get(), 0) == "table" && ColumnText(schema.Get(), 1) == "prefs")
                hasPrefs = true;
        }
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(_db);
            corrupt = IsCorruptCode(rc);
            return false;
        }
    }
    // No objects at all means a new database, whose table is made below. A foreign database is
    // reported as corrupt so that it is moved aside whole, without a table of ours added to it.
    if (objects > 0 && !hasPrefs) {
        error = "it holds other tables and no prefs table";
        corrupt = true;
        return false;
    }
    // The statements live in this block so that they are finalized before the journal mode is set.
    // The integrity check is stepped only once and stays active until then, and SQLite refuses to
    // switch to WAL while another statement is running.
    if (hasPrefs) {
        Statement columns(_db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
        std::map<std::string, int> found;
        if (columns.Ok())
            while (sqlite3_step(columns.Get()) == SQLITE_ROW)
                found[ColumnText(columns.Get(), 0)] = sqlite3_column_int(columns.Get(), 1);
        // The number is the column's place in the primary key, counted from 1, with 0 for a column
        // outside it. A missing, extra or differently keyed column makes the maps differ, and so
        // does a failed query, which leaves found empty.
        const std::map<std::string, int> expected{{"key", 1}, {"kind", 0}, {"value", 0}};
        if (found != expected) {
            error = "its prefs table has other columns";
            corrupt = true;
            return false;
        }
        // integrity_check, not quick_check: only it compares each index with its table
        // (a damaged key index makes deletes miss rows and keys appear twice).
        Statement check(_db, "PRAGMA integrity_check");
        rc = check.Ok() ? sqlite3_step(check.Get()) : check.Rc();
        if (rc != SQLITE_ROW) {
            error = sqlite3_errmsg(_db);
            corrupt = IsCorruptCode(rc);
            return false;
        }
        std::string verdict = ColumnText(check.Get(), 0);
        if (verdict != "ok") {
            error = "integrity check: " + verdict;
            corrupt = true;
            return false;
        }
    }

    // NORMAL, not FULL, in WAL mode: a commit is atomic and outlives the process at once;
    // only a power loss can take the commits since the last checkpoint (Flush), and it
    // never tears the file. FULL's sync on every commit cost up to 8 ms at the 99th
    // percentile here, at the end of every turn (bench/prefs_bench).
    if (!_Exec("PRAGMA journal_mode=WAL", error) || !_Exec("PRAGMA synchronous=NORMAL", error) ||
        !_Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
               "('int','float','string')), value)",
               error)) {
        corrupt = IsCorruptCode(sqlite3_extended_errcode(_db));
        return false;
    }
    return _Load(error, corrupt);
}

// Loading is all or nothing: rows read before an error are thrown away, unlike in the rescue of a
// damaged file, where each readable row counts.
bool PrefsStore::_Load(std::string& error, bool& corrupt) {
    if (_ReadRows(_db, false, _values, error, corrupt)) return true;
    _values.clear();
    return false;
}

bool PrefsStore::_ReadRows(sqlite3* db, bool tableOnly, std::map<std::string, Value>& into,
                           std::string& error, bool& corrupt) {
    // For a damaged file, NOT INDEXED keeps SQLite off the key index, which may be the broken
    // part. The value column has no declared type and can hold anything, so typeof is read too and
    // compared with kind.
    Statement rows(db, tableOnly ? "SELECT key, kind, value, typeof(value) FROM prefs NOT INDEXED"
                                 : "SELECT key, kind, value, typeof(value) FROM prefs");
    if (!rows.Ok()) {
        error = sqlite3_errmsg(db);
        corrupt = IsCorruptCode(rows.Rc());
        return false;
    }
    int rc;
    // A row that fits its kind is stored and ends in continue; whatever falls out of the chain is
    // skipped with a warning that gives the key's length, not its name.
    while ((rc = sqlite3_step(rows.Get())) == SQLITE_ROW) {
        sqlite3_stmt* s = rows.Get();
        std::string key = ColumnText(s, 0);
        std::string kind = ColumnText(s, 1);
        std::string type = ColumnText(s, 3);
        if (into.count(key) && tableOnly) continue; // a key seen twice in a damaged file: the first
        if (kind == "int" && type == "integer") {
            sqlite3_int64 v = sqlite3_column_int64(s, 2);
            // A stored 3000000000 is above 2147483647, so it goes to the warning and is not cut
            // down to a wrong number.
            if (std::in_range<std::int32_t>(v)) {
                into[key] = static_cast<std::int32_t>(v);
                continue;
            }
        } else if (kind == "float" && (type == "real" || type == "integer")) {
            into[key] = static_cast<float>(sqlite3_column_double(s, 2));
            continue;
        } else if (kind == "float" && type == "null") {
            // SQLite keeps no NaN in a REAL; it is written as NULL.
            into[key] = std::numeric_limits<float>::quiet_NaN();
            continue;
        } else if (kind == "string" && type == "text") {
            into[key] = ColumnText(s, 2);
            continue;
        }
        LogWarning(std::string(LOG_PREFIX) + "ignoring the stored value of a key whose kind '" + kind +
                   "' does not match its " + type + " value (" + std::to_string(key.size()) + "-byte key)");
    }
    if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        corrupt = IsCorruptCode(rc);
        return false;
    }
    return true;
}

void PrefsStore::_MarkDirty(const std::string& key) {
    // With _clearAll set the next commit rewrites the whole map, so single marks would add
    // nothing.
    if (!_clearAll) _dirty.insert(key);
}

void PrefsStore::_Set(const std::string& key, Value value) {
    // try_emplace leaves value unmoved when the key exists, so it can still be compared and moved
    // below. Setting 5 over 5 returns early and leaves nothing to save; a value of another kind
    // replaces the old one.
    auto [it, added] = _values.try_emplace(key, std::move(value));
    if (!added) {
        // Floats compare by their bits: -0 replaces 0, and a NaN is the NaN it was.
        const auto* was = std::get_if<float>(&it->second);
        const auto* now = std::get_if<float>(&value);
        if (was && now ? std::memcmp(was, now, sizeof(float)) == 0 : it->second == value) return;
        it->second = std::move(value);
    }
    _MarkDirty(key);
}

void PrefsStore::SetInt(const std::string& key, std::int32_t value) {
    _Set(key, value);
}

// Kinds are not converted, here or in the other getters: a key holding the float 1.5 gives
// GetInt's default, as a missing key does, although HasKey reports it as present.
std::int32_t PrefsStore::GetInt(const std::string& key, std::int32_t defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
    return defaultValue;
}

void PrefsStore::SetFloat(const std::string& key, float value) {
    _Set(key, value);
}

float PrefsStore::GetFloat(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const auto* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
    _Set(key, value);
}

std::string PrefsStore::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end()) return defaultValue;
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

bool PrefsStore::HasKey(const std::string& key) const {
    return _values.count(key) != 0;
}

void PrefsStore::DeleteKey(const std::string& key) {
    // A marked key that is no longer in the map is what tells _WriteChanges to delete its row.
    if (_values.erase(key) != 0) _MarkDirty(key);
}

// The mark is set even when the map is empty, since the file may hold rows that loading skipped.
// Values set afterwards go into the map and are written after the table has been cleared.
void PrefsStore::DeleteAll() {
    _values.clear();
    _dirty.clear();
    _clearAll = true;
}

bool PrefsStore::_PrepareSaveStatements(std::string& error) {
    // One pointer answers for all five statements: a failure below finalizes the whole set, so
    // they exist together or not at all.
    if (_update) return true;
    struct Wanted {
        sqlite3_stmt** into;
        const char* sql;
    };
    // BEGIN IMMEDIATE takes the write lock at the start, so a lock held by another process shows
    // before any row is written.
    const Wanted wanted[] = {
        {&_begin, "BEGIN IMMEDIATE"},
        {&_commit, "COMMIT"},
        {&_update, "UPDATE prefs SET kind = ?2, value = ?3 WHERE key = ?1"},
        {&_insert, "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
        {&_erase, "DELETE FROM prefs WHERE key = ?1"},
    };
    for (const Wanted& w : wanted)
        if (sqlite3_prepare_v3(_db, w.sql, -1, SQLITE_PREPARE_PERSISTENT, w.into, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(_db);
            _FinalizeSaveStatements();
            return false;
        }
    return true;
}

void PrefsStore::_FinalizeSaveStatements() {
    for (sqlite3_stmt** s : {&_begin, &_commit, &_update, &_insert, &_erase}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

// Runs a statement that returns no rows and leaves it ready to run again.
bool PrefsStore::_Run(sqlite3_stmt* statement, std::string& error) {
    // The error text is read before the reset and before any other call can replace it. Clearing
    // the bindings drops the pointers to the caller's strings, which were bound without a copy.
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(_db);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

bool PrefsStore::_WriteChanges(std::string& error) {
    // A row is updated in place when the key has one (its pages rewritten, none
    // freed and taken again), else inserted.
    auto bind = [&](sqlite3_stmt* s, const std::string& key, const Value& value) {
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_text(s, 2, "int", -1, SQLITE_STATIC);
            sqlite3_bind_int64(s, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_text(s, 2, "float", -1, SQLITE_STATIC);
            if (std::isnan(*f))
                sqlite3_bind_null(s, 3);
            else
                sqlite3_bind_double(s, 3, static_cast<double>(*f));
        } else {
            // The text stays put until the statement is reset: bound without a copy.
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_text(s, 2, "string", -1, SQLITE_STATIC);
            sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
    };
    // An UPDATE that changes no row means the key has none yet, and the INSERT follows.
    auto write = [&](const std::string& key, const Value& value) {
        bind(_update, key, value);
        if (!_Run(_update, error)) return false;
        if (sqlite3_changes(_db) > 0) return true;
        bind(_insert, key, value);
        return _Run(_insert, error);
    };

    if (_clearAll) {
        if (!_Exec("DELETE FROM prefs", error)) return false;
        for (const auto& [key, value] : _values) {
            bind(_insert, key, value);
            if (!_Run(_insert, error)) return false;
        }
        return true;
    }
    for (const auto& key : _dirty) {
        // The map decides what a mark means: a key still in it is written, one gone from it is
        // deleted. A key set and deleted between two saves leaves one DELETE that matches no row,
        // which is no error.
        auto it = _values.find(key);
        bool ok;
        if (it != _values.end()) {
            ok = write(key, it->second);
        } else {
            sqlite3_bind_text(_erase, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = _Run(_erase, error);
        }
        if (!ok) return false;
    }
    return true;
}

// Writes the pending changes as one transaction. On failure the marks stay, so the next call tries
// the same changes again along with newer ones.
bool PrefsStore::_Commit(std::string& error, int& code) {
    code = SQLITE_OK;
    if (!_PrepareSaveStatements(error) || !_Run(_begin, error)) {
        code = sqlite3_extended_errcode(_db);
        return false;
    }
    if (!_WriteChanges(error) || !_Run(_commit, error)) {
        // The code is taken before ROLLBACK, which would replace the connection's last error; Save
        // needs it to tell a lock from damage.
        code = sqlite3_extended_errcode(_db);
        std::string ignored;
        _Exec("ROLLBACK", ignored);
        return false;
    }
    _dirty.clear();
    _clearAll = false;
    PrivateFiles::Persist();
    return true;
}

bool PrefsStore::Save(std::chrono::milliseconds wait) {
    if (!_db) {
        _dirty.clear();
        _clearAll = false;
        _deferred = false;
        return true;
    }
    if (!HasUnsavedChanges()) return true;
    // The clamp keeps the cast to int in range: a negative wait becomes 0 and does not wait, and
    // two minutes become 60000 ms.
    sqlite3_busy_timeout(_db, static_cast<int>(std::clamp<long long>(wait.count(), 0, 60000)));
    std::string error;
    int code = 0;
    bool ok = _Commit(error, code);
    // Damage found while saving is dealt with at once. The replacement writes all values in memory
    // itself, so no second _Commit follows.
    if (!ok && IsCorruptCode(code)) ok = _ReplaceDamagedFile(error, nullptr) && !HasUnsavedChanges();
    if (ok) {
        if (_failureLogged) LogInfo(std::string(LOG_PREFIX) + "saved " + _filePath.string() + " again");
        _failureLogged = false;
        _deferred = false;
        _failing = false;
        _lastError.clear();
        return true;
    }
    // A lock counts as deferred and any other error as failing, never both. Either way the pending
    // marks remain.
    _deferred = IsBusyCode(code);
    _failing = !_deferred;
    _lastError = error;
    if (!_failureLogged) {
        // Once per episode: a store that stays locked would otherwise log every turn.
        if (_deferred)
            LogWarning(std::string(LOG_PREFIX) + _filePath.string() +
                       " is locked by another process; the changes are kept in memory and saved later");
        else
            LogError(std::string(LOG_PREFIX) + "cannot save " + _filePath.string() + ": " + error);
    }
    _failureLogged = true;
    return false;
}

bool PrefsStore::Flush(std::chrono::milliseconds wait) {
    if (!Save(wait)) return false;
    if (!_db) return true;
    std::string error;
    // Save must come first so that the journal holds the latest changes. PASSIVE copies what it
    // can into the database without waiting for other connections, so some of the journal may be
    // left for a later checkpoint.
    if (!_Exec("PRAGMA wal_checkpoint(PASSIVE)", error)) {
        LogWarning(std::string(LOG_PREFIX) + "cannot sync " + _filePath.string() + ": " + error);
        return false;
    }
    return true;
}

// Before SetCurrent, or after the current store is gone, callers share one fallback store. Nothing
// here opens it, so its values last only as long as the process.
PrefsStore& PrefsStore::Current() {
    static PrefsStore fallback;
    return g_current ? *g_current : fallback;
}

void PrefsStore::SetCurrent(PrefsStore* store) {
    g_current = store;
}

} // namespace engine
