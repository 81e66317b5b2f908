// The system's services behind src/engine/os, as the desktop implements them: what
// the rest of the program relies on when it no longer calls the system itself.
#include "TempDir.h"
#include "engine/os/Environment.h"
#include "engine/os/File.h"
#include "engine/os/NetworkInterfaces.h"
#include "engine/os/Thread.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace {

using engine::os::File;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, just as an empty file does, so a caller that
// must tell the two apart checks existence separately.
std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends and the next line can already read the text back.
void Put(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Sets (or, with nullopt, unsets) an environment variable for one test.
class ScopedVariable {
  public:
    // Only the pointer to the name is kept and the destructor uses it again, so the name must
    // outlive the object; the tests pass string literals.
    ScopedVariable(const char* name, std::optional<std::string> value) : _name(name) {
        // The old value is copied before the variable changes, because setenv and unsetenv may
        // invalidate what getenv returned.
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Puts the earlier state back, so two objects for one variable nest: the later one is
    // destroyed first and restores what the earlier one had set.
    ~ScopedVariable() {
        if (_old)
            ::setenv(_name, _old->c_str(), 1);
        else
            ::unsetenv(_name);
    }

  private:
    const char* _name;
    // Empty optional means the variable was not set at all, which is kept distinct from being set
    // to an empty string.
    std::optional<std::string> _old;
};

TEST(OsFile, EachModeOpensOnlyWhatItShouldAndWritesWhereItShould) {
    struct Case {
        File::Mode mode;
        bool existing;       // the file is there before, holding "old"
        bool opens;          // Open succeeds
        std::string written; // the file after writing "new" (when it opens)
    };
    // appendExisting is the one mode here that refuses a missing file, and createNew the one that
    // refuses an existing file.
    const Case cases[] = {
        {File::Mode::append, true, true, "oldnew"},         {File::Mode::append, false, true, "new"},
        {File::Mode::appendExisting, true, true, "oldnew"}, {File::Mode::appendExisting, false, false, ""},
        {File::Mode::truncate, true, true, "new"},          {File::Mode::truncate, false, true, "new"},
        {File::Mode::createNew, true, false, "old"},        {File::Mode::createNew, false, true, "new"},
    };
    // A fixed mask makes the permission check independent of the caller's. 022 takes away only
    // write access for group and others, so a file requested as 0666 would come out as 0644 and
    // fail the 0600 check below.
    const mode_t oldMask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) +
                     (c.existing ? ", existing" : ", missing"));
        // A new directory for each case, so a file left by one mode cannot count as existing for
        // the next.
        testing_support::TempDir dir;
        const fs::path path = dir / "f";
        if (c.existing) Put(path, "old");
        std::string error;
        File file = File::Open(path, c.mode, error);
        ASSERT_EQ(file.isOpen(), c.opens) << error;
        if (!c.opens) {
            EXPECT_FALSE(error.empty());
            // A refused open changes nothing: no file made, none emptied.
            EXPECT_EQ(fs::exists(path), c.existing);
            if (c.existing) {
                EXPECT_EQ(Contents(path), "old");
            }
            continue;
        }
        ASSERT_TRUE(file.WriteAll("new", error)) << error;
        file.Close();
        EXPECT_EQ(Contents(path), c.written);
        // Made here: the user's alone, whatever the umask.
        if (!c.existing) {
            EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        }
    }
    ::umask(oldMask);
}

TEST(OsFile, ReadsSizesCutsAndRenames) {
    testing_support::TempDir dir;
    std::string error;
    {
        File missing = File::Open(dir / "none", File::Mode::read, error);
        EXPECT_FALSE(missing.isOpen());
        EXPECT_EQ(error, "No such file or directory");
        // A directory can be opened for reading, so a successful open does not prove that the path
        // is a regular file; IsDirectory tells them apart.
        File folder = File::Open(dir.path(), File::Mode::read, error);
        ASSERT_TRUE(folder.isOpen()) << error;
        EXPECT_TRUE(folder.IsDirectory());
    }
    const fs::path path = dir / "records";
    Put(path, "0123456789");
    {
        File file = File::Open(path, File::Mode::append, error);
        ASSERT_TRUE(file.isOpen());
        EXPECT_FALSE(file.IsDirectory());
        EXPECT_EQ(file.Size(error), 10);
        // Cutting "0123456789" to 4 bytes leaves "0123", and the "ab" written next makes it
        // "0123ab".
        ASSERT_TRUE(file.Resize(4, error)) << error;
        EXPECT_EQ(file.Size(error), 4);
        // Appending goes to the new end, not where the file ended before.
        ASSERT_TRUE(file.WriteAll("ab", error));
        EXPECT_TRUE(file.Sync(error)) << error;
    }
    EXPECT_EQ(Contents(path), "0123ab");
    {
        File file = File::Open(path, File::Mode::read, error);
        char buffer[4];
        // Six bytes read through a four-byte buffer come as 4, then 2, then 0 at the end of the
        // file. A short count is therefore not an error.
        EXPECT_EQ(file.Read(buffer, sizeof buffer, error), 4);
        EXPECT_EQ(std::string(buffer, 4), "0123");
        EXPECT_EQ(file.Read(buffer, sizeof buffer, error), 2);
        EXPECT_EQ(file.Read(buffer, sizeof buffer, error), 0);
    }
    // Moving a File hands the descriptor over: one close, by the last owner.
    {
        File first = File::Open(path, File::Mode::append, error);
        File second = std::move(first);
        EXPECT_FALSE(first.isOpen());
        ASSERT_TRUE(second.WriteAll("!", error));
        // Assigns back into the object that was emptied above. Both "!" and "?" reach the file, so
        // the descriptor survived both moves.
        first = std::move(second);
        ASSERT_TRUE(first.WriteAll("?", error)) << error;
    }
    EXPECT_EQ(Contents(path), "0123ab!?");

    Put(dir / "other", "other");
    // The target already exists and is replaced, content and all.
    ASSERT_TRUE(File::Rename(path, dir / "other", error)) << error;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Contents(dir / "other"), "0123ab!?");
    EXPECT_FALSE(File::Rename(path, dir / "third", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_TRUE(File::Remove(dir / "other"));
    EXPECT_FALSE(File::Remove(dir / "other"));
}

TEST(OsThread, RunsItsBodyOnceAndEveryWayOfLettingGoJoins) {
    EXPECT_TRUE(engine::os::ThreadsAvailable());
    std::atomic<int> runs{0};
    // The sleep makes a missing join visible: without the wait, the count would most likely be
    // read before the increment.
    auto slowBody = [&runs] {
        engine::os::SleepFor(std::chrono::milliseconds(20));
        ++runs;
    };
    {
        engine::os::Thread idle;
        EXPECT_FALSE(idle.joinable());
        idle.join(); // nothing to wait for
    }
    {
        engine::os::Thread thread(slowBody);
        EXPECT_TRUE(thread.joinable());
        thread.join();
        EXPECT_FALSE(thread.joinable());
        EXPECT_EQ(runs.load(), 1);
    }
    { engine::os::Thread dropped(slowBody); } // the destructor waits
    EXPECT_EQ(runs.load(), 2);
    {
        engine::os::Thread first(slowBody);
        engine::os::Thread moved = std::move(first);
        EXPECT_FALSE(first.joinable());
        EXPECT_TRUE(moved.joinable());
        std::atomic<bool> release{false};
        // The assignment must join the thread held so far before taking the new one. That brings
        // the count from 2 to 3, while the new body cannot add its 10 before release is set.
        // Waiting for the new thread here would hang.
        moved = engine::os::Thread([&] {
            while (!release)
                engine::os::SleepFor(std::chrono::milliseconds(1));
            runs += 10;
        }); // the first one is waited for here, the new one holds until released
        EXPECT_EQ(runs.load(), 3);
        EXPECT_TRUE(moved.joinable());
        release = true;
        // The body uses release by reference, and release is destroyed before moved, so the thread
        // has to end here and not in the destructor. The count is then 3 + 10 = 13.
        moved.join();
        EXPECT_EQ(runs.load(), 13);
    }
}

TEST(OsEnvironment, UnsetAndEmptyAreAlikeAndTheDataHomeFollowsXdg) {
    {
        ScopedVariable unset("ZENTRIX_OS_TEST", std::nullopt);
        EXPECT_EQ(engine::os::EnvironmentValue("ZENTRIX_OS_TEST"), "");
        ScopedVariable set("ZENTRIX_OS_TEST", "a b=c");
        EXPECT_EQ(engine::os::EnvironmentValue("ZENTRIX_OS_TEST"), "a b=c");
    }
    struct Case {
        std::optional<std::string> xdg, home;
        fs::path expected;
    };
    // A non-empty XDG_DATA_HOME wins; otherwise .local/share is added to HOME. With no usable HOME
    // either, the result is an empty path, not a relative ".local/share".
    const Case cases[] = {
        {"/x/data", "/home/u", "/x/data"},
        {"", "/home/u", "/home/u/.local/share"},
        {std::nullopt, "/home/u", "/home/u/.local/share"},
        {std::nullopt, "", ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        ScopedVariable xdg("XDG_DATA_HOME", c.xdg);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(engine::os::UserDataHome(), c.expected)
            << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}

TEST(OsEnvironment, NamesThisProgramAndThisProcess) {
    const fs::path program = engine::os::ExecutablePath();
    ASSERT_FALSE(program.empty());
    EXPECT_TRUE(fs::is_regular_file(program));
    // Compares the files themselves, not the spelling of their paths, so a path through a symbolic
    // link would pass too.
    EXPECT_TRUE(fs::equivalent(program, "/proc/self/exe"));
    EXPECT_EQ(engine::os::ProcessId(), static_cast<long>(::getpid()));
}

TEST(OsNetworkInterfaces, ListsTheLoopbackEachNameOnce) {
    const auto names = engine::os::NetworkInterfaceNames();
    ASSERT_TRUE(names.has_value());
    EXPECT_NE(std::find(names->begin(), names->end(), "lo"), names->end());
    // The set drops duplicates, so the sizes differ if a name is repeated, as when an interface
    // with both an IPv4 and an IPv6 address is listed once for each.
    EXPECT_EQ(std::set<std::string>(names->begin(), names->end()).size(), names->size());
}

} // namespace
