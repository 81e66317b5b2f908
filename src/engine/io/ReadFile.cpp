/*
 * Reads a file whole in 64 KB chunks, giving up on an error, a directory or too many bytes.
 */
#include "engine/io/ReadFile.h"

#include "engine/os/File.h"

namespace engine {

bool ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                     std::string& error) {
    out.clear();
    os::File file = os::File::Open(path, os::File::Mode::read, error);
    if (!file.isOpen()) return false;
    if (file.IsDirectory()) {
        error = "is a directory";
        return false;
    }
    char buffer[64 * 1024];
    while (true) {
        const std::int64_t n = file.Read(buffer, sizeof buffer, error);
        if (n < 0) {
            out.clear();
            return false;
        }
        if (n == 0) break;
        // Checked before the append, so `out` never holds more than maxBytes; a file of exactly
        // maxBytes passes. On refusal the chunks already gathered are dropped.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
            out.clear();
            error = "is larger than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace engine
