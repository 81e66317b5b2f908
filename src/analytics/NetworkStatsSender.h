#pragma once
// Reports the player's progress to the stats server: one HTTP GET per event to
// <stats base>games/progress?game_id=<game>&gaid=<advertising id>&<name>=<value>...
// &is_new_record=True|False, every value percent-encoded. The address is built once
// the advertising identifier is known (events raised before wait for it, keeping the
// values they had when raised).
//
// Every report built is written down at once (ProgressReportQueue, in the data
// directory) and crossed out when the server has answered it, so none is lost to a
// quit, a crash or a kill: what is left goes first at the next start, in order. Up to
// MAX_IN_FLIGHT requests are on the wire at once, started in the order the reports
// were built (they may be answered in any order); the rest wait their turn. A report
// the server refuses (HTTP 4xx) is dropped, logged; one that gets no answer (network
// error, time-out, HTTP 5xx) stays, and sending pauses RETRY_FIRST_SECONDS (doubling
// up to RETRY_MAX_SECONDS, wall clock) before it is tried again. At most
// ProgressReportQueue::MAX_STORED reports are kept; one more drops the oldest, with a
// log line that counts the drops. Each request is bounded in time and answer size. The
// game never waits on any of it. Persistent singleton; main thread only.
#include "analytics/GdprDependAnalyticsService.h"
#include "analytics/IProgressStats.h"

#include "analytics/ProgressReportQueue.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class HttpCancel;
struct HttpResponse;
} // namespace engine

class NetworkStatsSender : public GdprDependAnalyticsService<NetworkStatsSender, std::string>,
                           public IProgressStats {
  public:
    enum class ServerType { newServer = 0 };
    // Parameter pieces in the order they are sent.
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* NAME = "NetworkStatsSender";
    static constexpr const char* PROGRESS_PATH = "progress?game_id=";
    // Requests on the wire at once.
    static constexpr int MAX_IN_FLIGHT = 4;
    // Built reports kept until answered (in flight included).
    static constexpr std::size_t MAX_WAITING = ProgressReportQueue::MAX_STORED;
    // The pause after a report got no answer, doubled after each one more, up to the most.
    static constexpr double RETRY_FIRST_SECONDS = 5;
    static constexpr double RETRY_MAX_SECONDS = 60;
    // The largest answer read; a longer one ends the request with an error.
    static constexpr std::size_t MAX_REPLY_BYTES = 16 * 1024;
    static constexpr std::size_t LOGGED_BODY_CHARS = 200;

    // Scene-configured.
    float _cooldown = 10;
    bool _isIgnoreOnCooldown = false;

    void SubmitScore(int score, bool isNewRecord) override;
    void SubmitAmount(int amount, bool isNewRecord);
    void SubmitScoreAmount(int score, int amount, bool isNewRecord);
    // One piece per entry, in the map's order.
    void SubmitCustomStats(const std::map<std::string, std::string>& stats, bool isNewRecord) override;

    // Cooldown batching on game time.
    void SubmitScoreCooldown(int score, bool isNewRecord);
    void SubmitScoreCooldownForced(bool isNewRecord);
    void SubmitScoreAmountCooldownForced(int amount, bool isNewRecord);
    int scoreDelayed() const { return _scoreDelayed; }

    // A multiplier that ends `seconds` later (UTC), or one without end.
    void SetScoreMultiplier(int multiplier, int seconds);
    void SetScoreMultiplier(int multiplier);
    int GetScoreMultiplied(int score);

    // The custom game identifier when set (non-empty), else the package identifier.
    std::string AppIdentifier() const;
    void SetAppIdentifier(const std::string& value);

    // The server address in use (the stats base followed by "games/").
    std::string ServerAddress() const;
    // The request address for `gaid` and the parameter pieces (the record flag included).
    std::string BuildAddress(const std::string& gaid, const Parameters& parameters) const;

    // Requests on the wire / built and waiting for their turn / kept until answered.
    int inFlightCount() const { return static_cast<int>(_inFlight.size()); }
    std::size_t waitingCount() const { return _waiting.size(); }
    std::size_t storedCount() const { return _queue->size(); }
    std::size_t droppedCount() const { return _queue->droppedCount(); }

    // Where the reports are kept (normally the data directory's
    // ProgressReportQueue::FILE_NAME); set before the sender is created. Empty: memory only.
    static void SetStoreFile(std::filesystem::path file);
    // The program is leaving: no new request starts, and the ones on the wire get up to
    // `limit` to be answered (those that are stay crossed out; the others go at the next
    // start). Main thread, after the last frame.
    static void SettleBeforeExit(std::chrono::milliseconds limit);

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  protected:
    void OnInitialization() override {}
    bool CheckConditions() override;
    void SendEvent(const std::string& name, const std::string& parameters) override;

  private:
    struct InFlight {
        std::shared_ptr<engine::HttpCancel> cancel;
        std::chrono::steady_clock::time_point started;
    };
    void _SubmitEvent(Parameters parameters, bool isNewRecord);
    void _Send(const std::string& address);
    void Pump();
    void Request(std::uint64_t id, const std::string& address);
    void OnAnswered(std::uint64_t id, const engine::HttpResponse& response);
    // Back in line, before the reports built after it.
    void Requeue(std::uint64_t id);
    void OpenStore();
    // A stored report's address: relative ones are under the server in use.
    std::string AddressOf(const std::string& target) const;

    std::map<ServerType, std::string> _serverList;
    ServerType _server = ServerType::newServer;
    int _scoreMultiplier = 1;
    std::chrono::system_clock::time_point _multiplierStartsTime{};
    int _multiplierDuration = 0;
    bool _isMultiplierSet = false;
    bool _isCustomIdentifier = false;
    std::string _identifierCustom;
    float _timeLastSend = 0;
    int _scoreDelayed = 0;
    // A copy of the component (a clone) starts with a queue of its own, empty.
    struct Queue {
        Queue() = default;
        Queue(const Queue&) {}
        Queue& operator=(const Queue&) { return *this; }
        ProgressReportQueue* operator->() { return &queue; }
        const ProgressReportQueue* operator->() const { return &queue; }
        ProgressReportQueue queue;
    };
    Queue _queue;
    std::deque<std::uint64_t> _waiting; // ids, in the order they go
    std::map<std::uint64_t, InFlight> _inFlight;
    std::chrono::steady_clock::time_point _pausedUntil{};
    int _failuresInARow = 0;
    bool _leaving = false;
    bool _storeErrorLogged = false;
};
