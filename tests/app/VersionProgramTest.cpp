// The program's one version number (the project's in CMakeLists.txt) is what
// `zentrix --version` prints, what the built desktop entry carries and what the log
// starts with.
#include "ProgramRun.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

namespace {

std::string ProjectVersion() {
    const std::string cmake =
        testing_support::ReadText(std::filesystem::path(ZENTRIX_SOURCE_DIR) / "CMakeLists.txt");
    std::smatch m;
    if (!std::regex_search(cmake, m, std::regex(R"(project\(Zentrix VERSION ([0-9.]+))"))) return "";
    return m[1];
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST(VersionProgramTest, VersionOptionDesktopEntryAndLogAgreeWithTheProject) {
    const std::string version = ProjectVersion();
    ASSERT_FALSE(version.empty()) << "no project(Zentrix VERSION ...) in CMakeLists.txt";

    // --version answers at once, whatever else is on the line, and leaves no data behind.
    testing_support::TempDir dir;
    auto printed = testing_support::RunZentrix({"--version", "--data-dir", (dir / "never").string()});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, "zentrix " + version + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "never"));

    const std::string entry =
        testing_support::ReadText(std::filesystem::path(ZENTRIX_BIN).parent_path() / "zentrix.desktop");
    EXPECT_NE(entry.find("\nX-Zentrix-Version=" + version + "\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find('@'), std::string::npos) << "an unreplaced placeholder:\n" << entry;

    auto run = testing_support::RunZentrix({"--headless", "--frames", "1", "--data-dir",
                                            (dir / "data").string(), "--log", (dir / "log").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FirstLine(testing_support::ReadText(dir / "log")), "info\tZentrix " + version);

    // --help names the option.
    auto help = testing_support::RunZentrix({"--help"});
    EXPECT_NE(help.out.find("--version"), std::string::npos);
}

} // namespace
