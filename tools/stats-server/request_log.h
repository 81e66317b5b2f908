#pragma once
// The recorded requests, a bounded ring: the latest `capacity` entries, and never more
// than `maxBytes` of them in all (the oldest go first). Each entry is numbered ("seq",
// from 0, never reused) so a reader can page through them with Page(from, limit).
#include <nlohmann/json.hpp>

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace stats_server {

class RequestLog {
  public:
    RequestLog(size_t capacity, size_t maxBytes) : _capacity(capacity), _maxBytes(maxBytes) {}

    // Numbers `entry`, keeps it and returns its text (one JSON line).
    std::string Add(nlohmann::json entry) {
        std::lock_guard lock(_mutex);
        entry["seq"] = _next;
        std::string text = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        _bytes += text.size();
        _entries.push_back({_next++, text});
        while (!_entries.empty() && (_entries.size() > _capacity || _bytes > _maxBytes)) {
            _bytes -= _entries.front().text.size();
            _entries.pop_front();
        }
        return text;
    }

    struct PageOf {
        std::string json;      // a JSON array of the entries, oldest first
        long long next = -1;   // the "from" of the next page; -1 when this one reaches the end
        long long first = 0;   // the oldest entry still kept
        long long dropped = 0; // entries the ring let go
    };
    // At most `limit` entries from number `from` on (from the oldest kept when `from` is
    // older).
    PageOf Page(long long from, size_t limit) {
        std::lock_guard lock(_mutex);
        PageOf page;
        page.first = _entries.empty() ? _next : _entries.front().seq;
        page.dropped = page.first - _cleared;
        if (page.dropped < 0) page.dropped = 0;
        size_t start = from <= page.first ? 0
                                          : static_cast<size_t>(std::min<long long>(
                                                from - page.first, static_cast<long long>(_entries.size())));
        page.json = "[";
        size_t i = start;
        for (; i < _entries.size() && i - start < limit; ++i) {
            if (i > start) page.json += ',';
            page.json += _entries[i].text;
        }
        page.json += ']';
        if (i < _entries.size()) page.next = _entries[i].seq;
        return page;
    }

    void Clear() {
        std::lock_guard lock(_mutex);
        _entries.clear();
        _bytes = 0;
        _cleared = _next;
    }

  private:
    struct Entry {
        long long seq;
        std::string text;
    };
    std::mutex _mutex;
    std::deque<Entry> _entries;
    size_t _capacity, _maxBytes;
    size_t _bytes = 0;
    long long _next = 0;
    long long _cleared = 0; // entries before this were cleared, not dropped
};

} // namespace stats_server
