#pragma once
// Files and folders of the player's own: progress, identifiers, crash reports and
// logs are readable by the user alone (files 0600, folders 0700), whatever the umask.
// A write that fails (a full disk, a file-size limit) leaves no partial or temporary
// file behind and says why. Thread-safe (no shared state).
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class PrivateFiles {
  public:
    // Creates `dir` and its missing parents; the folders made here are 0700. An
    // existing `dir` keeps its mode. False with the system's reason.
    static bool CreateDirectory(const std::filesystem::path& dir, std::string& error);
    // Takes the group's and others' access away from `path` (a file or folder we own),
    // for what an older version left readable. Does nothing when `path` is missing.
    static void MakePrivate(const std::filesystem::path& path);
    // Replaces `file` with `bytes` all at once: written and synced to "<file>.tmp"
    // (0600) first, then renamed over it, so a reader sees the old or the new content,
    // never a part. On failure the temporary file is removed and `file` is unchanged.
    static bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes,
                                std::string& error);
    // Appends `bytes` to `file`, creating it 0600. A short write (the disk filled) is
    // cut back to where the file ended, so no half record stays.
    static bool Append(const std::filesystem::path& file, std::string_view bytes, std::string& error);
    // Opens `file` for writing (created 0600; truncated when `truncate`, else appended
    // to) and returns its descriptor, or -1 with the reason. The caller closes it.
    static int OpenForWriting(const std::filesystem::path& file, bool truncate, std::string& error);
    // Writes all of `bytes` to `fd`; false with the reason (EINTR is retried).
    static bool WriteAll(int fd, std::string_view bytes, std::string& error);
    // Hands what was written to the store that outlives the program, where files are
    // kept apart from it (a browser's IndexedDB: soon after, without waiting). Nothing
    // to do where a synced write already lasts (the desktop). WriteAtomically and Append
    // call it; a store writing its files itself (SQLite) calls it after each commit.
    static void Persist();
};

} // namespace engine
