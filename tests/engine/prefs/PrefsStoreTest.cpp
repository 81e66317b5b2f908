/*
 * Checks that PrefsStore keeps typed values in an SQLite file through restarts, a kill, damage and
 * a held lock. Tests change values in memory, call Save, then open another store on the same
 * temporary directory to see what reached the disk. Helpers edit the file's raw bytes or run SQL
 * on it through a separate connection, which is how damage and foreign content are made. One
 * parameterized test covers files that are unusable from the start; later ones cover a damaged
 * index, damage met during a save, and a locked database.
 */
#include "engine/prefs/PrefsStore.h"

#include "TempDir.h"
#include "TestEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::PrefsStore;
using testing_support::LogCapture;
using testing_support::TempDir;
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that is empty or cannot be opened gives an empty string, with no failure reported.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a database file outside the store, as another program would.
void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // An ASSERT returns from this helper only; the calling test carries on after it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    // SQLite allocates the message, so it must be released with sqlite3_free, which accepts null
    // when there was no error.
    sqlite3_free(message);
    sqlite3_close(db);
}

class PrefsStoreTest : public ::testing::Test {
  protected:
    // A store freshly opened on the fixture's directory, as a restarted process would.
    std::unique_ptr<PrefsStore> Reopen() {
        auto store = std::make_unique<PrefsStore>();
        auto result = store->Open(dir.path());
        // The check is not fatal, so the caller gets a store even when opening failed.
        EXPECT_TRUE(result.ok) << result.message;
        return store;
    }
    fs::path File() const { return dir / PrefsStore::FILE_NAME; }

    // Belongs to the fixture, so it outlives the stores in a test body and each Reopen in that
    // test sees the same file.
    TempDir dir;
};

TEST_F(PrefsStoreTest, EveryKindRoundTripsThroughTheFileExactly) {
    const std::vector<std::int32_t> ints{0, -1, 7, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()};
    // These include values that a plain number column or a text conversion can lose: the sign of
    // zero, the smallest denormal, infinity, and NaN, which SQLite turns into NULL when it is
    // bound as a double.
    const std::vector<float> floats{0.1f,
                                    -0.0f,
                                    1.0f / 3.0f,
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::max(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN()};
    // The explicit length 10 (3 + 1 + 6) keeps the embedded null; without it the string would end
    // after "nul".
    const std::vector<std::string> strings{"", "plain", "ünïcødé ✓", std::string("nul\0inside", 10),
                                           std::string(100000, 'x')};
    {
        auto store = Reopen();
        for (size_t i = 0; i < ints.size(); ++i)
            store->SetInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i)
            store->SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < strings.size(); ++i)
            store->SetString("s" + std::to_string(i), strings[i]);
        ASSERT_TRUE(store->Save());
    }
    auto store = Reopen();
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(store->GetInt("i" + std::to_string(i), 42), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
        // The default 42 is none of the stored values, so a lost key cannot pass as a correct
        // read.
        float got = store->GetFloat("f" + std::to_string(i), 42.0f);
        // NaN is unequal even to itself, so it is only required to come back as some NaN. The
        // others are compared by their bits, because -0.0f == 0.0f would hide a lost sign.
        if (std::isnan(floats[i]))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_EQ(std::memcmp(&got, &floats[i], sizeof got), 0)
                << "float " << i << " came back as " << got;
    }
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(store->GetString("s" + std::to_string(i), "?"), strings[i]);
}

TEST_F(PrefsStoreTest, ReadingAnotherKindOrAMissingKeyGivesTheDefault) {
    {
        auto store = Reopen();
        store->SetInt("n", 5);
        store->SetFloat("f", 2.5f);
        store->SetString("s", "7");
        store->Save();
    }
    auto store = Reopen();
    // Kinds are not converted: the int 5 does not read as 5.0f, nor the string "7" as the int 7.
    // HasKey looks at the key alone, whatever its kind.
    EXPECT_EQ(store->GetFloat("n", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("n", "def"), "def");
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetInt("missing", 9), 9);
    EXPECT_TRUE(store->HasKey("n"));
    EXPECT_FALSE(store->HasKey("missing"));
}

TEST_F(PrefsStoreTest, KeysAndValuesThatLookLikeSqlAreStoredVerbatim) {
    // The empty string is a valid key too, and "%_*" holds the wildcards of LIKE and GLOB, which
    // must match only themselves.
    const std::vector<std::string> keys{"it's",         "\"quoted\"", "'); DROP TABLE prefs; --",
                                        "a = 1 OR 1=1", "%_*",        ""};
    {
        auto store = Reopen();
        for (const auto& key : keys)
            store->SetString(key, key + "'; DELETE FROM prefs; --");
        ASSERT_TRUE(store->Save());
        // Read as SQL, this key would be a condition true for every row; the loop below shows that
        // only its own row went.
        store->DeleteKey("a = 1 OR 1=1");
        ASSERT_TRUE(store->Save());
    }
    auto store = Reopen();
    for (const auto& key : keys) {
        if (key == "a = 1 OR 1=1")
            EXPECT_FALSE(store->HasKey(key));
        else
            EXPECT_EQ(store->GetString(key, "?"), key + "'; DELETE FROM prefs; --") << key;
    }
}

TEST_F(PrefsStoreTest, OnlySavedChangesReachTheFile) {
    auto first = Reopen();
    first->SetInt("saved", 1);
    first->SetInt("deleted", 2);
    ASSERT_TRUE(first->Save());
    first->SetInt("saved", 100);
    first->SetInt("unsaved", 3);
    first->DeleteKey("deleted");
    EXPECT_TRUE(first->HasUnsavedChanges());

    // Opened while the first store still holds its changes, so it sees the file as the last Save
    // left it: 1 rather than 100, and the deleted key still there.
    auto meanwhile = Reopen();
    EXPECT_EQ(meanwhile->GetInt("saved", 0), 1);
    EXPECT_FALSE(meanwhile->HasKey("unsaved"));
    EXPECT_TRUE(meanwhile->HasKey("deleted"));
    meanwhile.reset();

    first.reset(); // closing does not save
    auto after = Reopen();
    EXPECT_EQ(after->GetInt("saved", 0), 1);
    EXPECT_FALSE(after->HasKey("unsaved"));
}

TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAllAreSaved) {
    {
        auto store = Reopen();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->Save();
        // The key is deleted after a Save has written it, so the next Save has to remove a row
        // that exists in the file.
        store->DeleteKey("a");
        store->Save();
    }
    {
        auto store = Reopen();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_EQ(store->GetInt("b", 0), 2);
        // DeleteAll and the new key go out in one Save, and their order matters: clearing the file
        // after writing "c" would lose it.
        store->DeleteAll();
        store->SetInt("c", 3);
        store->Save();
    }
    auto store = Reopen();
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("c", 0), 3);
}

TEST_F(PrefsStoreTest, ValuesSavedBeforeTheProcessIsKilledSurvive) {
    // The child saves, reports one byte through this pipe and sleeps until SIGKILL ends it. No
    // destructor or exit handler runs in it, so only what Save itself wrote can be found
    // afterwards.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        PrefsStore store;
        bool ok = store.Open(dir.path()).ok;
        store.SetInt("HIGHSCORE", 321);
        store.SetString("save", "{\"rows\":[1,2,3]}");
        store.SetFloat("volume", 0.75f);
        ok = ok && store.Save();
        store.SetInt("HIGHSCORE", 999); // never saved: the kill takes it
        char byte = ok ? 'y' : 'n';
        // _exit leaves without running the exit handlers and test framework state that the child
        // copied from its parent.
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        while (true)
            pause();
    }
    // With the parent's write end closed, the read below returns 0 if the child dies early,
    // instead of blocking forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Checked only after the child is killed and reaped, so a failed save does not leave a
    // sleeping process behind.
    ASSERT_EQ(byte, 'y');

    auto store = Reopen();
    EXPECT_EQ(store->GetInt("HIGHSCORE", 0), 321);
    EXPECT_EQ(store->GetString("save", ""), "{\"rows\":[1,2,3]}");
    EXPECT_EQ(store->GetFloat("volume", 0.0f), 0.75f);
}

// One case of the parameterized test: make writes the unusable file at the given path, and name
// becomes the test's suffix.
struct BadFile {
    const char* name;
    void (*make)(const fs::path& file);
};
// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.name;
}

// The bytes come from a fixed formula, so each run gets the same file: i = 0 gives 13, i = 1 gives
// 7932 & 0xff = 252.
void MakeGarbage(const fs::path& file) {
    std::string bytes;
    for (int i = 0; i < 8192; ++i)
        bytes.push_back(static_cast<char>((i * 7919 + 13) & 0xff));
    WriteBytes(file, bytes);
}
// A sound SQLite database that belongs to something else: its pages pass any integrity check, so
// only a look at its tables can tell.
void MakeForeignSchema(const fs::path& file) {
    RunSql(file,
           "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO users(name) VALUES('ann');");
}
// The table name is right but the columns are not, so checking for the name alone would accept
// this file.
void MakeOtherPrefsColumns(const fs::path& file) {
    RunSql(file, "CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('x', 'y');");
}
void MakeTorn(const fs::path& file) {
    RunSql(file, "PRAGMA page_size=1024; CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                 "INSERT INTO prefs SELECT 'key' || i, 'string', printf('%0200d', i) FROM n;");
    // 2000 values of 200 characters take at least 400,000 bytes, or several hundred pages of 1024.
    // Halving the file leaves the header and schema at its start readable while later pages are
    // gone.
    fs::resize_file(file, fs::file_size(file) / 2);
}

// SQLite takes a zero-length file as a valid empty database, yet the store is expected to move it
// aside like the others.
void MakeEmpty(const fs::path& file) {
    WriteBytes(file, "");
}
void MakeOneByte(const fs::path& file) {
    WriteBytes(file, "x");
}
// Large enough for a database, but without the header text that an SQLite file begins with.
void MakeAllZero(const fs::path& file) {
    WriteBytes(file, std::string(8192, '\0'));
}

// Takes the directory and helpers from the plain fixture, and GetParam from the second base.
class PrefsStoreBadFileTest : public PrefsStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(PrefsStoreBadFileTest, IsMovedAsideLoggedAndTheStoreStartsEmpty) {
    GetParam().make(File());
    // Read before Open, because Open moves the file away from this path.
    const std::string original = ReadBytes(File());
    LogCapture log;

    PrefsStore store;
    auto result = store.Open(dir.path());

    ASSERT_TRUE(result.ok) << result.message;
    ASSERT_TRUE(result.movedAside.has_value());
    EXPECT_EQ(ReadBytes(*result.movedAside), original) << "the old file must be kept byte for byte";
    EXPECT_NE(result.movedAside->filename().string().find("prefs.sqlite3.corrupt-"), std::string::npos);
    bool logged = false;
    // Level and path must match on the same line; an error without the path, or the path at a
    // lower level, does not count.
    for (const auto& [level, text] : log.Lines())
        logged =
            logged || (level == engine::LogLevel::error && text.find(File().string()) != std::string::npos);
    EXPECT_TRUE(logged) << "an error line naming the file";
    // "key1" is a row of the torn file, so nothing from a file moved aside this way may show up in
    // the new store.
    EXPECT_FALSE(store.HasKey("key1"));

    store.SetInt("fresh", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(Reopen()->GetInt("fresh", 0), 1);
}

// The lambda names each test after its case; GoogleTest wants such names unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Files, PrefsStoreBadFileTest,
                         ::testing::Values(BadFile{"Garbage", MakeGarbage},
                                           BadFile{"ForeignSchema", MakeForeignSchema},
                                           BadFile{"OtherPrefsColumns", MakeOtherPrefsColumns},
                                           BadFile{"Torn", MakeTorn}, BadFile{"Empty", MakeEmpty},
                                           BadFile{"OneByte", MakeOneByte}, BadFile{"AllZero", MakeAllZero}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsStoreTest, AJournalWithoutItsDatabaseIsMovedAsideNotReplayed) {
    // This is the name SQLite gives the write-ahead log of the store's database, and no database
    // exists in the directory yet.
    MakeGarbage(dir / "prefs.sqlite3-wal");
    const std::string original = ReadBytes(dir / "prefs.sqlite3-wal");
    auto store = Reopen();
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            aside.push_back(entry.path());
    // Just the journal was there to move, so exactly one file carries the marker, with its bytes
    // unchanged.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), original);
    store->SetInt("fresh", 1);
    EXPECT_TRUE(store->Save());
}

TEST_F(PrefsStoreTest, ADataDirectoryThatCannotBeMadeIsReported) {
    // A regular file stands where a parent directory is needed, so making "sub" fails whatever
    // rights the user has.
    WriteBytes(dir / "plainfile", "x");
    PrefsStore store;
    auto result = store.Open(dir / "plainfile" / "sub");
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find((dir / "plainfile" / "sub").string()), std::string::npos) << result.message;
    store.SetInt("still", 1); // the store keeps working in memory
    EXPECT_EQ(store.GetInt("still", 0), 1);
}

TEST(PrefsStoreCurrentTest, FallsBackToAnInMemoryStore) {
    // The fallback store is shared by the process, so the probe set here must be hidden while
    // another store is current and visible again afterwards.
    PrefsStore::Current().SetInt("fallback-probe", 4);
    {
        PrefsStore mine;
        PrefsStore::SetCurrent(&mine);
        EXPECT_FALSE(PrefsStore::Current().HasKey("fallback-probe"));
        PrefsStore::Current().SetInt("mine", 1);
        EXPECT_EQ(mine.GetInt("mine", 0), 1);
    } // destroying the current store makes the fallback current again
    EXPECT_EQ(PrefsStore::Current().GetInt("fallback-probe", 0), 4);
    // The fallback lives on after this test, so the probe is taken out again.
    PrefsStore::Current().DeleteKey("fallback-probe");
}

// The page of the store's file that holds the key index, as a byte offset.
long IndexPageOffset(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    // SQLite numbers pages from 1, hence the subtraction: root page 3 with 4096-byte pages starts
    // at (3 - 1) * 4096 = 8192. Only the first row is read, which relies on prefs having a single
    // index.
    sqlite3_prepare_v2(db,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                       "WHERE type = 'index' AND tbl_name = 'prefs'",
                       -1, &st, nullptr);
    // Stays -1 when no index is found. A real index gives more than 0, since page 1 holds the
    // schema table, so the caller can test for a positive offset.
    long offset = -1;
    if (sqlite3_step(st) == SQLITE_ROW)
        offset = (sqlite3_column_int64(st, 0) - 1) * sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return offset;
}

// A store as the game leaves it: a best score, coins and a running game, checkpointed into the file.
void WriteGameStore(const fs::path& dir) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir).ok);
    store.SetInt("zentrix_HIGHSCORE", 20);
    store.SetInt("zentrix_SPECIALPOINTS", 7);
    store.SetString("save", "{\"score\":5}");
    ASSERT_TRUE(store.Save());
    store.Close();
    // Moves pages still in the write-ahead log into the main file and empties the log. Otherwise
    // the bytes a test edits could be absent from the main file, or be overridden by the log.
    RunSql(dir / PrefsStore::FILE_NAME, "PRAGMA wal_checkpoint(TRUNCATE)");
}

// Damage quick_check does not see: the key index no longer matches the table. Deletes by
// key then missed the row, so a finished game came back on the next start.
TEST_F(PrefsStoreTest, IndexDamageIsFoundAtOpenAndTheReadableValuesAreKept) {
    WriteGameStore(dir.path());
    std::string bytes = ReadBytes(File());
    const long page = IndexPageOffset(File());
    ASSERT_GT(page, 0);
    // The key's text is in the table as well as in the index. Searching from the index page on
    // skips copies in earlier pages, so the table row keeps its proper key.
    const size_t at = bytes.find("save", static_cast<size_t>(page));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3] = 'f'; // the index now names "savf"
    WriteBytes(File(), bytes);

    LogCapture log;
    auto store = Reopen();
    EXPECT_TRUE(log.Has("is damaged (integrity check:")) << "logged with the check's verdict";
    EXPECT_EQ(store->GetInt("zentrix_HIGHSCORE", 0), 20);
    EXPECT_EQ(store->GetInt("zentrix_SPECIALPOINTS", 0), 7);
    EXPECT_TRUE(store->HasKey("save"));
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        copies += entry.path().filename().string().find(".corrupt-") != std::string::npos &&
                  entry.path().extension() != ".sqlite3-wal";
    EXPECT_GE(copies, 1) << "a copy of the damaged file is kept";

    // Deleting by key is the operation a mismatched index breaks, so this also shows that the
    // recovered store's index and table agree.
    store->DeleteKey("save"); // game over
    ASSERT_TRUE(store->Save());
    store.reset();
    auto again = Reopen();
    EXPECT_FALSE(again->HasKey("save")) << "a finished game must not come back";
    EXPECT_EQ(again->GetInt("zentrix_HIGHSCORE", 0), 20);
}

// Damage found only when writing: the file is replaced by one written from memory.
TEST_F(PrefsStoreTest, DamageFoundWhileSavingRewritesTheStoreFromMemory) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir.path()).ok);
    store.SetInt("zentrix_HIGHSCORE", 20);
    store.SetString("save", std::string(5000, 's'));
    ASSERT_TRUE(store.Save());
    // Another program fills the file (so the store's cached pages go stale), then the
    // file loses its tail.
    RunSql(File(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                   "INSERT INTO prefs SELECT 'other' || i, 'string', printf('%0500d', i) FROM n;"
                   "PRAGMA wal_checkpoint(TRUNCATE);");
    // The store still has the file open and has been told nothing. The 300 values alone are
    // 150,000 bytes, so most of the pages it may need next are now gone.
    fs::resize_file(File(), fs::file_size(File()) / 3);

    LogCapture log;
    // A new value and a deletion are both pending when the save meets the damage; the rewritten
    // file must reflect both.
    store.SetInt("zentrix_SPECIALPOINTS", 9);
    store.DeleteKey("save");
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(log.Has("is damaged")) << "logged";
    EXPECT_TRUE(log.Has("values in memory to a fresh store"));
    store.Close();
    auto again = Reopen();
    // This value was saved earlier and not changed since, so finding it shows that the rewrite
    // covers all values in memory and not just the pending changes.
    EXPECT_EQ(again->GetInt("zentrix_HIGHSCORE", 0), 20);
    EXPECT_EQ(again->GetInt("zentrix_SPECIALPOINTS", 0), 9);
    EXPECT_FALSE(again->HasKey("save"));
}

// Another process holding the write lock used to block every save for 2 s.
TEST_F(PrefsStoreTest, ASaveWhileAnotherProcessHoldsTheLockWaitsForNothingAndLosesNothing) {
    PrefsStore store;
    ASSERT_TRUE(store.Open(dir.path()).ok);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, and
    // holds it until the COMMIT. A second connection in this process blocks the store just as
    // another process would.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    for (int turn = 1; turn <= 5; ++turn) {
        store.SetInt("zentrix_HIGHSCORE", turn);
        // A save stopped by the lock returns false and keeps the change pending; SaveDeferred
        // tells this case apart while it lasts.
        EXPECT_FALSE(store.Save());
        EXPECT_TRUE(store.SaveDeferred());
        EXPECT_TRUE(store.HasUnsavedChanges());
    }
    EXPECT_EQ(log.Count("is locked by another process"), 1) << "once, not every turn";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // One Save after the lock is released is enough: turns 1 to 4 were overwritten in memory, so
    // the file gets 5 and the deferred state ends.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.SaveDeferred());
    store.Close();
    EXPECT_EQ(Reopen()->GetInt("zentrix_HIGHSCORE", 0), 5);
}

} // namespace
