#include "engine/io/RecordFile.h"

#include "engine/io/ReadFile.h"

#include <system_error>

namespace engine {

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
    std::string why;
    _file = os::File::Open(_path, os::File::Mode::append, why);
    if (!_file.isOpen()) {
        error = "'" + _path.string() + "' cannot be opened: " + why;
        return false;
    }
    // A torn last line (the program ended in the middle of a write), or a file too
    // large to read, is cut off, so the next record starts a line of its own.
    _size = whole;
    if (_file.Size(why) != static_cast<std::int64_t>(whole) && !_file.Resize(whole, why)) {
        error = "'" + _path.string() + "' cannot be written: " + why;
        Close();
        return false;
    }
    return true;
}

bool RecordFile::Append(const std::string& record, std::string& error) {
    if (!_file.isOpen()) {
        error = "'" + _path.string() + "' is not open";
        return false;
    }
    if (record.find_first_of("\r\n") != std::string::npos) {
        error = "a record may not contain a line break";
        return false;
    }
    const std::string line = record + "\n";
    std::string why;
    if (!_file.WriteAll(line, why)) {
        error = "'" + _path.string() + "' cannot be written: " + why;
        // What part of the line went out is taken back, so no torn record stays.
        if (!_file.Resize(_size, why)) Close();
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
    std::string why;
    os::File out = os::File::Open(temp, os::File::Mode::truncate, why);
    bool ok = out.isOpen() && out.WriteAll(text, why) && out.Sync(why);
    if (!ok) error = "'" + temp.string() + "' cannot be written: " + why;
    out.Close();
    if (ok && !os::File::Rename(temp, _path, why)) {
        error = "'" + _path.string() + "' cannot be replaced: " + why;
        ok = false;
    }
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return false;
    }
    _file.Close();
    _file = os::File::Open(_path, os::File::Mode::appendExisting, why);
    _size = text.size();
    if (!_file.isOpen()) {
        error = "'" + _path.string() + "' cannot be opened: " + why;
        return false;
    }
    return true;
}

void RecordFile::Close() {
    _file.Close();
}

} // namespace engine
