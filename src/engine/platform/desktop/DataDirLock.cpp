/*
 * Claims a data directory through a non-blocking flock on a file inside it. The winner writes its
 * process id into the file, and a loser reads that id for its error message. The lock lasts as
 * long as the open descriptor in `_fd`.
 */
#include "engine/platform/DataDirLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace engine {

bool DataDirLock::Acquire(const std::filesystem::path& dataDir, std::string& error) {
    // A lock already held is given up first, even if the new attempt then fails.
    Release();
    const std::filesystem::path file = dataDir / FILE_NAME;
    // Opened without O_TRUNC, since emptying the file here would erase the current holder's id.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "the data directory '" + dataDir.string() + "' cannot be locked: " + std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved now because pread and close may overwrite errno.
        const int why = errno;
        char pid[32] = {};
        ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        ::close(fd);
        if (why == EWOULDBLOCK) {
            std::string owner = n > 0 ? std::string(pid, static_cast<size_t>(n)) : std::string();
            while (!owner.empty() && (owner.back() == '\n' || owner.back() == ' '))
                owner.pop_back();
            error = "the data directory '" + dataDir.string() + "' is in use by another zentrix" +
                    (owner.empty() ? std::string() : " (process " + owner + ")") +
                    "; quit that one first, or give this one its own --data-dir";
        } else {
            error = "the data directory '" + dataDir.string() + "' cannot be locked: " + std::strerror(why);
        }
        return false;
    }
    // The holder's process id, for the message another instance shows.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first so a longer old id leaves no tail.
    if (::ftruncate(fd, 0) == 0) {
        ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        (void)written; // the lock holds without the note
    }
    _fd = fd;
    return true;
}

void DataDirLock::Release() {
    if (_fd < 0) return;
    ::close(_fd); // drops the lock
    _fd = -1;
}

} // namespace engine
