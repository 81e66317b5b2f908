#pragma once
// The stats server's base address (ends in "/"), shared by the progress reports and
// the VPN gate; the shell sets it from the settings (urls.stats) before either starts.
// Main thread only.
#include <string>
#include <utility>

struct StatsServerAddress {
    static void Set(std::string baseUrl) { _baseUrl = std::move(baseUrl); }
    static const std::string& Get() { return _baseUrl; }

  private:
    static inline std::string _baseUrl = "http://127.0.0.1:8765/";
};
