#pragma once
// The zentrix command line.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    static constexpr int MAX_AUTOPLAY_GAMES = 1000000;

    bool headless = false;
    bool help = false;
    bool verbose = false; // every log line on the terminal, not only warnings and errors
    bool version = false;
    std::string dataDir; // empty: $XDG_DATA_HOME/zentrix
    std::vector<std::string> settingsFiles;
    std::vector<std::string> overrides; // "key.path=value"
    std::optional<unsigned long long> seed;
    std::optional<std::pair<int, int>> screen;
    std::optional<float> dpi;
    std::string logFile;
    std::optional<long long> frames;  // 0 .. engine::Engine::MAX_FRAMES
    std::string script;               // file, or "-" for standard input
    std::optional<int> autoplayGames; // set by --autoplay; 0 means "until stopped"
    std::string screenshot;
    // --clock-start: where a headless run's simulated UTC clock starts.
    std::optional<std::chrono::system_clock::time_point> clockStart;

    // Fills the options; false with a message naming the option and what was expected.
    static bool Parse(const std::vector<std::string>& args, CommandLine& out, std::string& error);
    static std::string Usage();
};
