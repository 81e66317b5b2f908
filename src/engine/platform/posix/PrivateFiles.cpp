// The player's files on a POSIX file system: the desktop's, and the browser build's
// (its files live in the toolchain's file system, kept in IndexedDB). Each platform
// says in Persist() what makes a write last (platform/<platform>/Persist.cpp).
#include "engine/platform/PrivateFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string Reason(const fs::path& path, int error) {
    return path.string() + ": " + std::strerror(error);
}

} // namespace

bool PrivateFiles::CreateDirectory(const fs::path& dir, std::string& error) {
    if (dir.empty()) {
        error = "an empty folder name";
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = dir.string() + ": a file of that name is in the way";
        return false;
    }
    const fs::path parent = dir.parent_path();
    if (!parent.empty() && parent != dir && !CreateDirectory(parent, error)) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = Reason(dir, errno);
        return false;
    }
    // mkdir applies the umask, which can only take bits away from 0700.
    return true;
}

void PrivateFiles::MakePrivate(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return;
    if ((st.st_mode & 077) == 0 || st.st_uid != ::geteuid()) return;
    ::chmod(path.c_str(), st.st_mode & 07700);
}

int PrivateFiles::OpenForWriting(const fs::path& file, bool truncate, std::string& error) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (truncate ? O_TRUNC : O_APPEND);
    int fd;
    do
        fd = ::open(file.c_str(), flags, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) error = Reason(file, errno);
    return fd;
}

bool PrivateFiles::WriteAll(int fd, std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that stops short of a file-size limit returns what fit; the next
            // one says why (EFBIG, ENOSPC).
            error = std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool PrivateFiles::WriteAtomically(const fs::path& file, std::string_view bytes, std::string& error) {
    const fs::path temp = file.string() + ".tmp";
    int fd;
    do
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = "cannot write " + Reason(temp, errno);
        return false;
    }
    std::string why;
    bool ok = WriteAll(fd, bytes, why);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot write " + Reason(file, errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (!ok) {
        error = "cannot write " + file.string() + ": " + why;
        ::unlink(temp.c_str());
        return false;
    }
    Persist();
    return true;
}

bool PrivateFiles::Append(const fs::path& file, std::string_view bytes, std::string& error) {
    int fd = OpenForWriting(file, false, error);
    if (fd < 0) return false;
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    std::string why;
    bool ok = WriteAll(fd, bytes, why);
    if (!ok) {
        error = "cannot write " + file.string() + ": " + why;
        if (sized && ::ftruncate(fd, st.st_size) != 0) {
            // The file keeps the part that fit; readers skip a line they cannot parse.
        }
    }
    ::close(fd);
    if (ok) Persist();
    return ok;
}

} // namespace engine
