#pragma once
// The progress reports not yet answered by the stats server, oldest first, kept in a
// file of the data directory so that neither a quit, a crash nor a kill -9 loses one:
// a report is written down when it is built and crossed out when the server has
// answered it, and the next start sends what is left, in order. At most MAX_STORED are
// kept; one more drops the oldest (counted in droppedCount()). Without a file (or
// when it cannot be written) the queue lives in memory only. Main thread only.
//
// The file (engine::RecordFile, 0600) holds one record a line: "+ID TARGET" for a
// report, "-ID" for one answered. It is rewritten with the open reports only when it
// is opened and whenever the crossed-out lines outnumber them.
#include "engine/io/RecordFile.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class ProgressReportQueue {
  public:
    static constexpr std::size_t MAX_STORED = 1000;
    // A report longer than this is sent but not kept (none the game builds comes near).
    static constexpr std::size_t MAX_STORED_REPORT_BYTES = 8 * 1024;
    static constexpr std::size_t MAX_FILE_BYTES = 16u << 20;
    static constexpr const char* FILE_NAME = "progress-reports";

    struct Report {
        std::uint64_t id = 0;
        std::string target;
    };
    struct Added {
        std::uint64_t id = 0;
        std::optional<Report> dropped; // the oldest, dropped to make room
    };

    // Keeps the queue in `file` from now on, starting with the reports left there (beyond
    // MAX_STORED the oldest are dropped and counted). Call before the first Add. False
    // with the reason in `error` when the file cannot be used (the queue then lives in
    // memory only).
    bool Open(const std::filesystem::path& file, std::string& error);
    bool isStored() const { return _file.isOpen(); }

    // Adds a report at the end and writes it down (a failure shows in lastError()).
    // When the queue is full the oldest report for which `keep` is false (one not on
    // the wire, say) is dropped first; the oldest of all when `keep` holds for every one.
    Added Add(const std::string& target, const std::function<bool(std::uint64_t id)>& keep = {});
    // The server answered the report: it is crossed out. Unknown ids are ignored.
    void Remove(std::uint64_t id);

    const Report* Find(std::uint64_t id) const;
    const std::deque<Report>& reports() const { return _reports; }
    std::size_t size() const { return _reports.size(); }
    // Reports dropped because the queue was full (this run, the file's excess included).
    std::size_t droppedCount() const { return _dropped; }
    // The last failure to write the file ("" when none).
    const std::string& lastError() const { return _error; }

  private:
    void Write(const std::string& record);
    void Compact();

    engine::RecordFile _file;
    std::deque<Report> _reports;
    std::uint64_t _nextId = 1;
    std::size_t _dropped = 0;
    std::size_t _crossedOut = 0; // "-" lines in the file since it was last rewritten
    std::string _error;
};
