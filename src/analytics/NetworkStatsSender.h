#pragma once
// Reports the player's progress to the stats server: one HTTP GET per event to
// <stats base>games/progress?game_id=<game>&gaid=<advertising id>&<name>=<value>...
// &is_new_record=True|False, every value percent-encoded. The address is built once
// the advertising identifier is known (events raised before wait for it, keeping the
// values they had when raised). Requests go out one at a time in the order they were
// built, so the server receives them in that order; the rest wait (at most
// MAX_WAITING, the oldest dropped beyond that). Each request is bounded in time and
// answer size; a failure is logged and the report is lost. The game never waits on
// any of it. Persistent singleton; main thread only.
#include "analytics/GdprDependAnalyticsService.h"
#include "analytics/IProgressStats.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

class NetworkStatsSender : public GdprDependAnalyticsService<NetworkStatsSender, std::string>,
                           public IProgressStats {
  public:
    enum class ServerType { newServer = 0 };
    // Parameter pieces in the order they are sent.
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* NAME = "NetworkStatsSender";
    static constexpr const char* PROGRESS_PATH = "progress?game_id=";
    // Requests on the wire at once.
    static constexpr int MAX_IN_FLIGHT = 1;
    // Built requests waiting for their turn.
    static constexpr std::size_t MAX_WAITING = 1000;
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

    // Requests on the wire / built and waiting for their turn.
    int inFlightCount() const { return _inFlight; }
    std::size_t waitingCount() const { return _waiting.size(); }

    void OnCreate() override;

  protected:
    void OnInitialization() override {}
    bool CheckConditions() override;
    void SendEvent(const std::string& name, const std::string& parameters) override;

  private:
    void _SubmitEvent(Parameters parameters, bool isNewRecord);
    void _Send(const std::string& address);
    void Pump();
    engine::Task Request(std::string address);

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
    std::deque<std::string> _waiting;
    int _inFlight = 0;
};
