/*
 * Wraps a POSIX descriptor owned by one File at a time, with -1 for closed. Open turns a mode into
 * open flags, and the other calls use that descriptor until Close or the destructor releases it. A
 * failing call puts the text for errno into `error`; success leaves `error` as it was, so only the
 * return value tells the outcome.
 */
#include "engine/os/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::os {
namespace {

std::string SystemError() {
    return std::strerror(errno);
}

int Flags(File::Mode mode) {
    switch (mode) {
    case File::Mode::read:
        return O_RDONLY | O_CLOEXEC | O_NOCTTY;
    case File::Mode::append:
        return O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    case File::Mode::appendExisting:
        return O_WRONLY | O_APPEND | O_CLOEXEC;
    case File::Mode::truncate:
        return O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    case File::Mode::createNew:
        return O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    }
    return O_RDONLY | O_CLOEXEC;
}

} // namespace

File::File(File&& other) noexcept : _fd(other._fd) {
    // Otherwise both objects would close the same number, which may by then belong to another
    // file.
    other._fd = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        _fd = other._fd;
        other._fd = -1;
    }
    return *this;
}

File File::Open(const std::filesystem::path& path, Mode mode, std::string& error) {
    // The 0600 applies only when this call makes the file; an existing one keeps its mode.
    const int fd = ::open(path.c_str(), Flags(mode), 0600);
    if (fd < 0) {
        error = SystemError();
        return File();
    }
    return File(fd);
}

bool File::IsDirectory() const {
    struct stat st {};
    return _fd >= 0 && ::fstat(_fd, &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t File::Read(void* buffer, std::size_t size, std::string& error) {
    while (true) {
        const ssize_t n = ::read(_fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = SystemError();
        return n;
    }
}

bool File::WriteAll(std::string_view bytes, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so the message would otherwise come from some
            // older failure.
            if (n == 0) errno = ENOSPC;
            error = SystemError();
            return false;
        }
        // If the system takes 4 of 10 bytes, the next turn writes the other 6 from offset 4.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool File::Sync(std::string& error) {
    if (::fsync(_fd) == 0) return true;
    error = SystemError();
    return false;
}

bool File::Resize(std::uint64_t size, std::string& error) {
    if (::ftruncate(_fd, static_cast<off_t>(size)) == 0) return true;
    error = SystemError();
    return false;
}

std::int64_t File::Size(std::string& error) const {
    struct stat st {};
    if (::fstat(_fd, &st) != 0) {
        error = SystemError();
        return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
}

void File::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

bool File::Rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error) {
    // Both paths must lie on one file system, since rename does not copy between two.
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = SystemError();
    return false;
}

bool File::Remove(const std::filesystem::path& path) {
    return ::unlink(path.c_str()) == 0;
}

} // namespace engine::os
