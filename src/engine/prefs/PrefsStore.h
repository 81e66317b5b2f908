#pragma once
// The persistent key-value preference store: 32-bit integers, 32-bit floats and
// strings under string keys. Reads and writes touch an in-memory map; Save()
// writes the keys changed since the last save to one SQLite file,
// "prefs.sqlite3" in the data directory, in one transaction.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Outcome of PrefsStore::Open. `ok` false means the data directory cannot be used;
// `message` then says which path and why. A corrupt file is not a failure: it is
// moved aside and `movedAside` names where it went.
struct PrefsOpenResult {
    bool ok = false;
    std::string message;
    std::optional<std::filesystem::path> movedAside;
};

class PrefsStore {
  public:
    static constexpr const char* FILE_NAME = "prefs.sqlite3";

    // A store without a file: values live until the process ends; Save() does nothing.
    PrefsStore();
    // Closes the file without saving: unsaved changes are dropped.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Creates `dataDir` if needed and loads its prefs.sqlite3 (creating it when
    // missing). A damaged file (not an SQLite file, empty, cut short, failing
    // PRAGMA integrity_check, a prefs table of another shape) is renamed to
    // "prefs.sqlite3.corrupt-<UTC time>" (with its -wal/-shm) and logged; the rows
    // that can still be read from it are written to a fresh file, so the store starts
    // with them (empty when none can). Replaces whatever the store held before.
    PrefsOpenResult Open(const std::filesystem::path& dataDir);
    // Closes the file (without saving); the values stay in memory.
    void Close();
    bool IsOpen() const { return _db != nullptr; }
    // The database file, or empty for an in-memory store.
    const std::filesystem::path& FilePath() const { return _filePath; }

    // Reading a missing key, or a key that holds another kind, returns `defaultValue`.
    void SetInt(const std::string& key, std::int32_t value);
    std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const;
    void SetFloat(const std::string& key, float value);
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    void SetString(const std::string& key, const std::string& value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes every change since the last successful save in one transaction (WAL
    // journal, synchronous NORMAL: atomic, and kept whatever happens to the process,
    // a kill -9 included; the system writes it to the disk within seconds, Flush()
    // at once). Waits at most `wait` for another process that
    // holds the file's write lock (0: not at all, so a frame never stalls); when it
    // is still held the changes stay pending, SaveDeferred() turns true and a later
    // Save() writes them. A write that finds the file damaged moves it aside and
    // writes a fresh file with every value in memory. False (and logged once per
    // episode) when nothing could be written.
    bool Save(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Save(), then makes every commit so far durable on the disk (it survives a power
    // loss too): a checkpoint, which syncs the journal and the database file. For
    // pause and quit; milliseconds, so not for every turn.
    bool Flush(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    bool HasUnsavedChanges() const { return _clearAll || !_dirty.empty(); }
    // The last Save() found the file locked by another process; retry later.
    bool SaveDeferred() const { return _deferred; }
    // The last Save() could not write (a full disk, a file-size limit, an I/O error):
    // the changes stay in memory and the next Save() tries again.
    bool SaveFailing() const { return _failing; }
    // Why the last Save() failed (SQLite's words), or empty.
    const std::string& lastSaveError() const { return _lastError; }

    // The store the game's static preference wrappers use. Until SetCurrent is
    // called (and after SetCurrent(nullptr)) it is a process-wide in-memory store.
    // The caller keeps a store passed to SetCurrent alive while it is current.
    // Main thread only, like every operation of the store.
    static PrefsStore& Current();
    static void SetCurrent(PrefsStore* store);

  private:
    using Value = std::variant<std::int32_t, float, std::string>;

    bool _OpenFile(std::string& error, bool& corrupt);
    bool _ReplaceDamagedFile(const std::string& why, PrefsOpenResult* result);
    bool _Commit(std::string& error, int& code);
    bool _Exec(const char* sql, std::string& error);
    bool _Load(std::string& error, bool& corrupt);
    // Reads the prefs rows of `db` into `into`; with `tableOnly` past any index.
    static bool _ReadRows(sqlite3* db, bool tableOnly, std::map<std::string, Value>& into, std::string& error,
                          bool& corrupt);
    bool _WriteChanges(std::string& error);
    // The statements every save runs, prepared once per open file (finalized by Close).
    bool _PrepareSaveStatements(std::string& error);
    void _FinalizeSaveStatements();
    bool _Run(sqlite3_stmt* statement, std::string& error);
    // Sets `key` to `value`; a value equal to the one held (same kind) leaves the key
    // clean, so the next save does not write it again.
    void _Set(const std::string& key, Value value);
    void _MarkDirty(const std::string& key);

    std::map<std::string, Value> _values;
    std::set<std::string> _dirty;
    bool _clearAll = false;
    bool _deferred = false;
    bool _failing = false;
    std::string _lastError;
    bool _failureLogged = false;
    std::filesystem::path _filePath;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _begin = nullptr;
    sqlite3_stmt* _commit = nullptr;
    sqlite3_stmt* _update = nullptr;
    sqlite3_stmt* _insert = nullptr;
    sqlite3_stmt* _erase = nullptr;
};

} // namespace engine
