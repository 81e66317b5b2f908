#include "engine/io/RecordFile.h"

#include "engine/io/ReadFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {
namespace {

std::string SystemError() {
    return std::strerror(errno);
}

// Writes all of `text`; false (errno set) when the system took less.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool RecordFile::Open(const std::filesystem::path& path, std::size_t maxBytes,
                      std::vector<std::string>& records, std::string& error) {
    Close();
    _path = path;
    records.clear();
    std::error_code ec;
    // A temporary left by a rewrite that was cut short: the file itself is whole.
    std::filesystem::remove(std::filesystem::path(path.string() + ".tmp"), ec);
    std::size_t whole = 0; // bytes up to the end of the last whole line
    if (std::filesystem::exists(path, ec)) {
        std::string text, why;
        if (ReadFileBounded(path, maxBytes, text, why)) {
            std::size_t start = 0;
            for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                records.push_back(text.substr(start, end - start));
            whole = start;
        }
    }
    _fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0) {
        error = "'" + _path.string() + "' cannot be opened: " + SystemError();
        return false;
    }
    // A torn last line (the program ended in the middle of a write), or a file too
    // large to read, is cut off, so the next record starts a line of its own.
    _size = whole;
    if (::lseek(_fd, 0, SEEK_END) != static_cast<off_t>(whole) &&
        ::ftruncate(_fd, static_cast<off_t>(whole)) != 0) {
        error = "'" + _path.string() + "' cannot be written: " + SystemError();
        Close();
        return false;
    }
    return true;
}

bool RecordFile::Append(const std::string& record, std::string& error) {
    if (_fd < 0) {
        error = "'" + _path.string() + "' is not open";
        return false;
    }
    if (record.find_first_of("\r\n") != std::string::npos) {
        error = "a record may not contain a line break";
        return false;
    }
    const std::string line = record + "\n";
    if (!WriteAll(_fd, line)) {
        error = "'" + _path.string() + "' cannot be written: " + SystemError();
        // What part of the line went out is taken back, so no torn record stays.
        if (::ftruncate(_fd, static_cast<off_t>(_size)) != 0) Close();
        return false;
    }
    _size += line.size();
    return true;
}

bool RecordFile::Rewrite(const std::vector<std::string>& records, std::string& error) {
    std::string text;
    for (const std::string& record : records) {
        if (record.find_first_of("\r\n") != std::string::npos) continue;
        text += record;
        text += '\n';
    }
    const std::filesystem::path temp(_path.string() + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) error = "'" + temp.string() + "' cannot be written: " + SystemError();
    if (fd >= 0) ::close(fd);
    if (ok && ::rename(temp.c_str(), _path.c_str()) != 0) {
        error = "'" + _path.string() + "' cannot be replaced: " + SystemError();
        ok = false;
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return false;
    }
    if (_fd >= 0) ::close(_fd);
    _fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    _size = text.size();
    if (_fd < 0) {
        error = "'" + _path.string() + "' cannot be opened: " + SystemError();
        return false;
    }
    return true;
}

void RecordFile::Close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

} // namespace engine
