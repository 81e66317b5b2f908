#pragma once
// A small file of text records, one a line, that survives whatever ends the program:
// each Append is one write(2) of a whole line to a file opened for appending, so a quit,
// a crash or a kill -9 leaves every appended record in the file (a power cut may take
// the last ones; the system writes them back within seconds). Rewrite replaces the
// whole file at once (a temporary file, flushed to the disk, renamed over it), so the
// file is always either the old records or the new ones. A last line without its
// line break (torn) is not read, and cut off when the file is opened. The file and its temporary are private
// to the user (0600). Not thread-safe: one owner.
#include "engine/os/File.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

class RecordFile {
  public:
    RecordFile() = default;
    ~RecordFile() { Close(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Reads the records of `path` (none when it does not exist) into `records` and opens
    // it for appending, creating it. A file larger than `maxBytes` is not read (it
    // counts as empty and is replaced by the next Rewrite). False with the reason in
    // `error` when the file cannot be opened; `records` then holds what could be read.
    bool Open(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::string>& records,
              std::string& error);
    bool isOpen() const { return _file.isOpen(); }
    const std::filesystem::path& path() const { return _path; }

    // Appends one record (it may not contain a line break). False with the reason in
    // `error` when it could not be written whole.
    bool Append(const std::string& record, std::string& error);
    // Replaces the whole file by `records`. False with the reason in `error` when it
    // could not (the file then keeps its old records and stays open for appending).
    bool Rewrite(const std::vector<std::string>& records, std::string& error);
    void Close();

  private:
    std::filesystem::path _path;
    os::File _file;
    std::size_t _size = 0; // bytes of whole records in the file
};

} // namespace engine
