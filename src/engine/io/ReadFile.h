#pragma once
// Reading outside files whole, with a size bound: a settings file, a script, a
// data file. A device that never ends (/dev/zero) or a file larger than the bound
// is refused after reading at most one byte past it.
#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// The bound for files a person edits (settings, scripts, tuning data).
constexpr std::size_t MAX_TEXT_FILE_BYTES = 4u << 20;

// Reads `path` into `out`. False with a reason in `error` ("is a directory",
// "is larger than 4194304 bytes", the system's message) when it cannot.
bool ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                     std::string& error);

} // namespace engine
