// What a save writes when values are set again: a value equal to the one held (the
// same kind, the same bits) leaves its key clean; any other leaves it to be written.
// The file always ends up with exactly what the store holds.
#include "engine/prefs/PrefsStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

using engine::PrefsStore;
using testing_support::TempDir;
namespace fs = std::filesystem;

// The kind column of a key's row in the file, read outside the store ("" when none).
std::string KindInFile(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::string kind;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT kind FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW)
                kind = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return kind;
}

struct SetAgain {
    const char* name;
    std::function<void(PrefsStore&)> first, second;
    bool changes;
    // What a restarted process reads back after both were saved.
    std::function<void(const PrefsStore&)> check;
    const char* kind;
};

std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

TEST(PrefsUnchangedValuesTest, OnlyAValueThatDiffersInKindOrBitsIsWrittenAgain) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string big(5000, 'x'); // past a page, like a game's record
    const SetAgain cases[] = {
        {"same int", [](PrefsStore& s) { s.SetInt("k", 7); }, [](PrefsStore& s) { s.SetInt("k", 7); }, false,
         [](const PrefsStore& s) { EXPECT_EQ(s.GetInt("k", 0), 7); }, "int"},
        {"other int", [](PrefsStore& s) { s.SetInt("k", 7); }, [](PrefsStore& s) { s.SetInt("k", 8); }, true,
         [](const PrefsStore& s) { EXPECT_EQ(s.GetInt("k", 0), 8); }, "int"},
        {"same string", [&](PrefsStore& s) { s.SetString("k", big); },
         [&](PrefsStore& s) { s.SetString("k", big); }, false,
         [&](const PrefsStore& s) { EXPECT_EQ(s.GetString("k"), big); }, "string"},
        {"string one byte longer", [&](PrefsStore& s) { s.SetString("k", big); },
         [&](PrefsStore& s) { s.SetString("k", big + "y"); }, true,
         [&](const PrefsStore& s) { EXPECT_EQ(s.GetString("k"), big + "y"); }, "string"},
        {"empty string over a missing key", [](PrefsStore&) {}, [](PrefsStore& s) { s.SetString("k", ""); },
         true, [](const PrefsStore& s) { EXPECT_TRUE(s.HasKey("k")); }, "string"},
        {"int 1 then float 1", [](PrefsStore& s) { s.SetInt("k", 1); },
         [](PrefsStore& s) { s.SetFloat("k", 1.0f); }, true,
         [](const PrefsStore& s) { EXPECT_EQ(s.GetFloat("k", 0.0f), 1.0f); }, "float"},
        {"string \"1\" then int 1", [](PrefsStore& s) { s.SetString("k", "1"); },
         [](PrefsStore& s) { s.SetInt("k", 1); }, true,
         [](const PrefsStore& s) { EXPECT_EQ(s.GetInt("k", 0), 1); }, "int"},
        {"0 then -0", [](PrefsStore& s) { s.SetFloat("k", 0.0f); },
         [](PrefsStore& s) { s.SetFloat("k", -0.0f); }, true,
         [](const PrefsStore& s) { EXPECT_EQ(Bits(s.GetFloat("k", 1.0f)), Bits(-0.0f)); }, "float"},
        {"same float", [](PrefsStore& s) { s.SetFloat("k", 0.1f); },
         [](PrefsStore& s) { s.SetFloat("k", 0.1f); }, false,
         [](const PrefsStore& s) { EXPECT_EQ(Bits(s.GetFloat("k", 0.0f)), Bits(0.1f)); }, "float"},
        {"the same NaN", [&](PrefsStore& s) { s.SetFloat("k", nan); },
         [&](PrefsStore& s) { s.SetFloat("k", nan); }, false,
         [](const PrefsStore& s) { EXPECT_TRUE(std::isnan(s.GetFloat("k", 0.0f))); }, "float"},
        {"deleted, then set to what it was", [](PrefsStore& s) { s.SetInt("k", 7); },
         [](PrefsStore& s) {
             s.DeleteKey("k");
             s.SetInt("k", 7);
         },
         true, [](const PrefsStore& s) { EXPECT_EQ(s.GetInt("k", 0), 7); }, "int"},
        {"all deleted, then set to what it was", [](PrefsStore& s) { s.SetInt("k", 7); },
         [](PrefsStore& s) {
             s.DeleteAll();
             s.SetInt("other", 1);
             s.SetInt("k", 7);
         },
         true, [](const PrefsStore& s) { EXPECT_EQ(s.GetInt("k", 0), 7); }, "int"},
    };
    for (const SetAgain& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        {
            PrefsStore store;
            ASSERT_TRUE(store.Open(dir.path()).ok);
            store.SetInt("other", 1);
            c.first(store);
            ASSERT_TRUE(store.Save());
            c.second(store);
            EXPECT_EQ(store.HasUnsavedChanges(), c.changes);
            ASSERT_TRUE(store.Save());
            EXPECT_FALSE(store.HasUnsavedChanges());
        }
        PrefsStore restarted;
        ASSERT_TRUE(restarted.Open(dir.path()).ok);
        c.check(restarted);
        EXPECT_EQ(restarted.GetInt("other", 0), 1);
        EXPECT_EQ(KindInFile(dir / PrefsStore::FILE_NAME, "k"), c.kind);
    }
}

// A value set back to what the file holds, while its change is still unsaved, is
// written all the same: the file held the other one meanwhile.
TEST(PrefsUnchangedValuesTest, AValueSetBackBeforeTheSaveStillReachesTheFile) {
    TempDir dir;
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(dir.path()).ok);
        store.SetInt("score", 10);
        ASSERT_TRUE(store.Save());
        store.SetInt("score", 11);
        store.SetInt("score", 10);
        EXPECT_TRUE(store.HasUnsavedChanges());
        store.SetInt("score", 12);
        ASSERT_TRUE(store.Save());
        store.SetInt("score", 12);
        EXPECT_FALSE(store.HasUnsavedChanges());
    }
    PrefsStore restarted;
    ASSERT_TRUE(restarted.Open(dir.path()).ok);
    EXPECT_EQ(restarted.GetInt("score", 0), 12);
}

// The statements a save runs are prepared once per open file: turn after turn of
// saves, deletes among them, a store closed and opened again, a second store on
// another directory, each file holds exactly its own store's last values.
TEST(PrefsUnchangedValuesTest, SaveAfterSaveEachFileHoldsItsStoresLastValues) {
    TempDir a, b;
    PrefsStore one, two;
    ASSERT_TRUE(one.Open(a.path()).ok);
    ASSERT_TRUE(two.Open(b.path()).ok);
    for (int turn = 1; turn <= 30; ++turn) {
        one.SetString("save",
                      std::string(static_cast<size_t>(100 * turn), static_cast<char>('a' + turn % 26)));
        one.SetInt("turn", turn);
        if (turn % 3 == 0)
            one.DeleteKey("odd");
        else
            one.SetInt("odd", turn);
        two.SetInt("turn", -turn);
        ASSERT_TRUE(one.Save());
        ASSERT_TRUE(two.Save());
        if (turn == 10) {
            one.Close();
            ASSERT_TRUE(one.Open(a.path()).ok);
            EXPECT_EQ(one.GetInt("turn", 0), 10);
        }
    }
    PrefsStore readA, readB;
    ASSERT_TRUE(readA.Open(a.path()).ok);
    ASSERT_TRUE(readB.Open(b.path()).ok);
    EXPECT_EQ(readA.GetString("save"), std::string(3000, static_cast<char>('a' + 30 % 26)));
    EXPECT_EQ(readA.GetInt("turn", 0), 30);
    EXPECT_FALSE(readA.HasKey("odd"));
    EXPECT_EQ(readB.GetInt("turn", 0), -30);
    EXPECT_FALSE(readB.HasKey("save"));
}

} // namespace
