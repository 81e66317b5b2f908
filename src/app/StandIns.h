#pragma once
// Configures the SDK stand-ins from the settings (standins.*). False with a message
// naming the key and what was expected when a value is not usable.
#include <cstddef>
#include <filesystem>
#include <string>

class Settings;

bool ConfigureStandIns(const Settings& settings, std::string& error);
// The choices that depend on the run: full-screen ads close by themselves after their
// countdown in headless runs (standins.ads.autoClose "headless", the default), and the
// consent page answers by itself there (standins.consent.pageAnswers).
void ConfigureStandInsForRun(bool headless);
// The advertising-identifier plugin (standins.gaid.*): the configured value, else the
// device's own, kept in `dataDir` (made on the first run). False with a message when
// neither can be had.
inline constexpr std::size_t MAX_ADVERTISING_ID_CHARS = 256;
bool ConfigureAdvertisingId(const Settings& settings, const std::filesystem::path& dataDir,
                            std::string& error);
// The analytics events file and the crash reports go to `dataDir`; a report the last
// run left is filed and named in the log.
inline constexpr const char* ANALYTICS_EVENTS_FILE = "analytics-events.jsonl";
void ConfigureReports(const std::filesystem::path& dataDir);
// Stops the stand-ins' own threads (end of the program).
void ShutdownStandIns();
