#pragma once
// An open file of the system's, closed with the object. The files this program makes
// are the user's alone (0600). Errors are the system's reason ("No space left on
// device"). Not thread-safe: one owner; distinct Files may be used from any thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::os {

class File {
  public:
    enum class Mode {
        read,           // an existing file, for reading
        append,         // written at its end; made when missing
        appendExisting, // written at its end; an existing file only
        truncate,       // emptied first; made when missing
        createNew,      // made here; fails when the file exists
    };

    File() = default;
    ~File() { Close(); }
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // An open File, or a closed one with the reason in `error`.
    static File Open(const std::filesystem::path& path, Mode mode, std::string& error);

    bool isOpen() const { return _fd >= 0; }
    bool IsDirectory() const;
    // Reads up to `size` bytes (a read the system interrupted is retried): the count,
    // 0 at the end, -1 with the reason in `error`.
    std::int64_t Read(void* buffer, std::size_t size, std::string& error);
    // Writes all of `bytes`; false with the reason when the system took less (a write
    // that takes nothing counts as a full disk).
    bool WriteAll(std::string_view bytes, std::string& error);
    // Flushes what was written to the disk.
    bool Sync(std::string& error);
    // Cuts (or extends) the file to `size` bytes.
    bool Resize(std::uint64_t size, std::string& error);
    // The file's size in bytes (-1 with the reason when the system cannot say).
    std::int64_t Size(std::string& error) const;
    void Close();

    // Renames `from` to `to`, replacing `to` at once.
    static bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::string& error);
    // Removes the file; false when it was not there or could not be removed.
    static bool Remove(const std::filesystem::path& path);

  private:
    explicit File(int fd) : _fd(fd) {}
    int _fd = -1;
};

} // namespace engine::os
