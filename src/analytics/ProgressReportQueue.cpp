/*
 * Holds the unanswered reports in memory, oldest first, and mirrors them in a text log where "+12
 * target" adds report 12 and "-12" crosses it out. Open replays that log, Add and Remove append to
 * it, and Compact rewrites it with just the live reports. While the file is not open the same
 * calls work in memory alone.
 */
#include "analytics/ProgressReportQueue.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

namespace {

// The whole text must be a positive number: "12x", "0", an empty text and a number too large for
// 64 bits all give no id.
std::optional<std::uint64_t> ParseId(std::string_view text) {
    std::uint64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id == 0) return std::nullopt;
    return id;
}

std::string AddRecord(const ProgressReportQueue::Report& report) {
    return "+" + std::to_string(report.id) + " " + report.target;
}

// A line break inside a target would split its record in two when the log is read back.
bool Storable(const std::string& target) {
    return !target.empty() && target.size() <= ProgressReportQueue::MAX_STORED_REPORT_BYTES &&
           target.find_first_of("\r\n") == std::string::npos;
}

} // namespace

bool ProgressReportQueue::Open(const std::filesystem::path& file, std::string& error) {
    std::vector<std::string> records;
    const bool opened = _file.Open(file, MAX_FILE_BYTES, records, error);
    // Ids only grow, from run to run: their order is the order the reports were built.
    std::map<std::uint64_t, std::string> stored;
    for (const std::string& record : records) {
        if (record.size() < 2) continue;
        if (record[0] == '+') {
            const std::size_t space = record.find(' ');
            if (space == std::string::npos) continue;
            // In "+12 abc" the space is at index 3, so two characters from index 1 form the id and
            // the rest is the target, which may itself contain spaces.
            auto id = ParseId(std::string_view(record).substr(1, space - 1));
            std::string target = record.substr(space + 1);
            if (!id || !Storable(target)) continue; // a damaged line
            stored[*id] = std::move(target);
        } else if (record[0] == '-') {
            if (auto id = ParseId(std::string_view(record).substr(1))) stored.erase(*id);
        }
    }
    // One above the largest id still stored: with 3 and 7 left the next is 8, and with none left
    // numbering starts at 1.
    _nextId = stored.empty() ? 1 : stored.rbegin()->first + 1;
    // The map is sorted by id, so its first entry is the oldest report.
    while (stored.size() > MAX_STORED) {
        stored.erase(stored.begin());
        ++_dropped;
    }
    _reports.clear();
    for (auto& [id, target] : stored)
        _reports.push_back({id, std::move(target)});
    // Records that were read are kept in memory even when opening failed.
    if (!opened) return false;
    // Clears crossed-out, damaged and over-limit lines from the log; the reports trimmed above
    // have no "-" record, so they would otherwise return at the next start.
    Compact();
    return _error.empty();
}

void ProgressReportQueue::Write(const std::string& record) {
    if (!_file.isOpen()) return;
    std::string why;
    if (!_file.Append(record, why)) _error = why;
}

void ProgressReportQueue::Compact() {
    std::vector<std::string> records;
    records.reserve(_reports.size());
    for (const Report& report : _reports)
        records.push_back(AddRecord(report));
    std::string why;
    // The count is reset only on success, so after a failed rewrite the next Remove over the
    // threshold tries again.
    if (_file.Rewrite(records, why))
        _crossedOut = 0;
    else
        _error = why;
}

ProgressReportQueue::Added ProgressReportQueue::Add(const std::string& target,
                                                    const std::function<bool(std::uint64_t)>& keep) {
    Added added;
    if (_reports.size() >= MAX_STORED) {
        auto victim = _reports.begin();
        if (keep)
            while (victim != _reports.end() && keep(victim->id))
                ++victim;
        // When `keep` protects every report, the oldest one goes anyway, so the limit holds.
        if (victim == _reports.end()) victim = _reports.begin();
        added.dropped = std::move(*victim);
        _reports.erase(victim);
        ++_dropped;
        Write("-" + std::to_string(added.dropped->id));
        ++_crossedOut;
    }
    added.id = _nextId++;
    _reports.push_back({added.id, target});
    // A target that cannot be stored is still queued and sent in this run, but is not written to
    // the log.
    if (Storable(target)) Write(AddRecord(_reports.back()));
    return added;
}

void ProgressReportQueue::Remove(std::uint64_t id) {
    auto it = std::find_if(_reports.begin(), _reports.end(), [id](const Report& r) { return r.id == id; });
    // An unknown id, such as one already dropped by Add, changes nothing and writes no record.
    if (it == _reports.end()) return;
    _reports.erase(it);
    Write("-" + std::to_string(id));
    ++_crossedOut;
    // Rewrites only after many removals, so the cost is spread: with 10 reports left it happens at
    // the 85th crossed-out record, with none left at the 65th.
    if (_crossedOut > 2 * _reports.size() + 64) Compact();
}

// The pointer leads into the queue's own list, so use it before the next Add or Remove.
const ProgressReportQueue::Report* ProgressReportQueue::Find(std::uint64_t id) const {
    auto it = std::find_if(_reports.begin(), _reports.end(), [id](const Report& r) { return r.id == id; });
    return it == _reports.end() ? nullptr : &*it;
}
