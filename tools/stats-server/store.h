#pragma once
// The progress reports behind one interface, whatever keeps them (SQLite by default,
// PostgreSQL for several servers): each report once, under its request id, and for
// every player (game id, advertising id) a summary row kept in step with the reports
// so the players page reads one index, never the reports.
//
// Reports reach the store through ReportWriter, which writes them in batches on a
// thread of its own: a request hands its report over and waits until the batch that
// holds it is committed, so an answered report is a stored one.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace stats_server {

struct Report {
    std::string requestId; // the client's, or one the server made; unique across servers
    long long time = 0;    // ms since the epoch
    std::string gameId;
    std::string gaid;
    nlohmann::json parameters = nlohmann::json::object(); // the other query parameters, as texts
    std::optional<long long> score;                       // the "score" parameter, when there is one
    bool login = false;                                   // a type=fb_login report

    std::string ParametersText() const {
        return parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
};

struct PlayerSummary {
    std::string gameId;
    std::string gaid;
    std::optional<long long> coins; // the score of the latest report that carried one
    long long logins = 0;
    long long reports = 0;
    long long lastTime = 0; // of the latest report
};

// One player's change from the reports of a batch that were new.
struct PlayerDelta {
    std::string gameId;
    std::string gaid;
    std::optional<long long> coins;
    long long coinsTime = 0;
    long long logins = 0;
    long long reports = 0;
    long long lastTime = 0;
};

// The deltas of `reports` (those stored now, not before), one per player, in key order
// (so that concurrent writers lock players in the same order).
inline std::vector<PlayerDelta> Deltas(const std::vector<const Report*>& reports) {
    std::map<std::pair<std::string, std::string>, PlayerDelta> byPlayer;
    for (const Report* r : reports) {
        PlayerDelta& d = byPlayer[{r->gameId, r->gaid}];
        d.gameId = r->gameId;
        d.gaid = r->gaid;
        d.reports += 1;
        d.logins += r->login ? 1 : 0;
        d.lastTime = std::max(d.lastTime, r->time);
        if (r->score && (!d.coins || r->time >= d.coinsTime)) {
            d.coins = r->score;
            d.coinsTime = r->time;
        }
    }
    std::vector<PlayerDelta> out;
    for (auto& [key, d] : byPlayer)
        out.push_back(std::move(d));
    return out;
}

struct HistoryRow {
    long long time = 0;
    std::string requestId;
    std::string parameters; // JSON text
};

struct ScorePoint {
    long long time;
    long long score;
};

class Store {
  public:
    virtual ~Store() = default;
    // Empty when the store is usable, else why not.
    virtual std::string error() const = 0;
    // Writes the reports whose request id is new, with their players' summaries, in one
    // transaction. False (and `error` says why) when nothing was written.
    virtual bool Write(const std::vector<Report>& batch, std::string& error) = 0;
    virtual long long PlayerCount() = 0;
    // Players by their latest report, the latest first; `offset` rows skipped.
    virtual std::vector<PlayerSummary> Players(long long offset, int limit) = 0;
    virtual std::optional<PlayerSummary> Player(const std::string& gameId, const std::string& gaid) = 0;
    // A player's reports, the latest first.
    virtual std::vector<HistoryRow> History(const std::string& gameId, const std::string& gaid,
                                            long long offset, int limit) = 0;
    // A player's latest `limit` scores, oldest first.
    virtual std::vector<ScorePoint> Scores(const std::string& gameId, const std::string& gaid, int limit) = 0;
};

// Hands reports to the store in batches from a thread of its own.
class ReportWriter {
  public:
    static constexpr size_t MAX_BATCH = 500;

    explicit ReportWriter(Store& store) : _store(store), _thread([this] { Run(); }) {}
    ~ReportWriter() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    // Queues `report` and waits until its batch is written; false (and `error`) when it
    // was not, or not within `wait`.
    bool Submit(Report report, std::string& error,
                std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        std::unique_lock lock(_mutex);
        if (_stopping) {
            error = "the server is stopping";
            return false;
        }
        _queue.push_back(std::move(report));
        const unsigned long long ticket = _queued++;
        _wake.notify_all();
        if (!_done.wait_for(lock, wait, [&] { return _written > ticket; })) {
            error = "the store did not answer in time";
            return false;
        }
        auto failed = _failures.find(ticket);
        if (failed != _failures.end()) {
            error = failed->second;
            _failures.erase(failed);
            return false;
        }
        return true;
    }

  private:
    void Run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return; // stopping, and everything handed over is written
            const size_t n = std::min(_queue.size(), MAX_BATCH);
            std::vector<Report> batch(std::make_move_iterator(_queue.begin()),
                                      std::make_move_iterator(_queue.begin() + static_cast<long>(n)));
            _queue.erase(_queue.begin(), _queue.begin() + static_cast<long>(n));
            const unsigned long long first = _written;
            lock.unlock();
            std::vector<std::string> errors = WriteBatch(batch);
            lock.lock();
            for (size_t i = 0; i < errors.size(); ++i)
                if (!errors[i].empty()) _failures[first + i] = errors[i];
            _written = first + n;
            _done.notify_all();
        }
    }
    // One error text per report ("" when stored). A batch that fails is written again one
    // report at a time, so that one bad report does not take the others with it.
    std::vector<std::string> WriteBatch(const std::vector<Report>& batch) {
        std::vector<std::string> errors(batch.size());
        std::string error;
        if (_store.Write(batch, error)) return errors;
        if (batch.size() == 1) {
            errors[0] = error;
            return errors;
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            error.clear();
            if (!_store.Write({batch[i]}, error)) errors[i] = error;
        }
        return errors;
    }

    Store& _store;
    std::mutex _mutex;
    std::condition_variable _wake, _done;
    std::vector<Report> _queue;
    unsigned long long _queued = 0, _written = 0;
    std::map<unsigned long long, std::string> _failures;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace stats_server
