#include "analytics/NetworkStatsSender.h"

#include "consent/GAIDGetter.h"
#include "consent/VpnCheckerController.h"
#include "engine/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Ref.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>

namespace {
IProgressStats* g_currentProgressStats = nullptr;

// Written whatever _isLog says; the advertising id in an address shows only its end.
void LogAlways(const std::string& text) {
    engine::LogInfo(engine::Url::MaskQueryValue(text, "gaid"));
}
} // namespace

IProgressStats* IProgressStats::Current() {
    if (g_currentProgressStats) return g_currentProgressStats;
    return NetworkStatsSender::instance();
}

void IProgressStats::SetCurrent(IProgressStats* stats) {
    g_currentProgressStats = stats;
}

void NetworkStatsSender::OnCreate() {
    _name = NAME;
    _serverList[ServerType::newServer] = VpnCheckerController::StatsBaseUrl() + "games/";
    _timeLastSend = -_cooldown;
    GdprDependAnalyticsService::OnCreate();
}

std::string NetworkStatsSender::ServerAddress() const {
    auto it = _serverList.find(_server);
    return it == _serverList.end() ? std::string() : it->second;
}

std::string NetworkStatsSender::AppIdentifier() const {
    return _isCustomIdentifier ? _identifierCustom : engine::Platform::PackageIdentifier();
}

void NetworkStatsSender::SetAppIdentifier(const std::string& value) {
    _identifierCustom = value;
    _isCustomIdentifier = !value.empty();
    if (_isCustomIdentifier)
        Log("Set custom identifier: " + value);
    else
        Log("Set default identifier: " + engine::Platform::PackageIdentifier());
}

std::string NetworkStatsSender::BuildAddress(const std::string& gaid, const Parameters& parameters) const {
    std::string address = ServerAddress() + PROGRESS_PATH + engine::Url::Encode(AppIdentifier()) +
                          "&gaid=" + engine::Url::Encode(gaid);
    for (const auto& [name, value] : parameters)
        address += "&" + engine::Url::Encode(name) + "=" + engine::Url::Encode(value);
    return address;
}

void NetworkStatsSender::SubmitScore(int score, bool isNewRecord) {
    _SubmitEvent({{"score", std::to_string(GetScoreMultiplied(score))}}, isNewRecord);
}

void NetworkStatsSender::SubmitAmount(int amount, bool isNewRecord) {
    _SubmitEvent({{"amount", std::to_string(amount)}}, isNewRecord);
}

void NetworkStatsSender::SubmitScoreAmount(int score, int amount, bool isNewRecord) {
    _SubmitEvent({{"score", std::to_string(GetScoreMultiplied(score))}, {"amount", std::to_string(amount)}},
                 isNewRecord);
}

void NetworkStatsSender::SubmitCustomStats(const std::map<std::string, std::string>& stats,
                                           bool isNewRecord) {
    _SubmitEvent(Parameters(stats.begin(), stats.end()), isNewRecord);
}

void NetworkStatsSender::_SubmitEvent(Parameters parameters, bool isNewRecord) {
    parameters.emplace_back("is_new_record", isNewRecord ? "True" : "False");
    if (GAIDGetter::isGaidSet()) {
        LogEvent(BuildAddress(GAIDGetter::gaid(), parameters));
        return;
    }
    // Built when the identifier arrives, from the values as they are now.
    engine::Ref<NetworkStatsSender> self(this);
    GAIDGetter::ExecuteOnGaid([self, parameters = std::move(parameters)](const std::string& gaid) {
        if (self) self->LogEvent(self->BuildAddress(gaid, parameters));
    });
}

void NetworkStatsSender::SubmitScoreCooldown(int score, bool isNewRecord) {
    _scoreDelayed += score;
    const float elapsed = engine::Time::time() - _timeLastSend;
    // At least (not only more than) the cooldown: the first call of a run, exactly one
    // cooldown after the start value, goes out.
    if (elapsed >= _cooldown) {
        Log("SubmitScoreCooldown " + std::to_string(_scoreDelayed));
        _timeLastSend = engine::Time::time();
        SubmitScore(_scoreDelayed, isNewRecord);
        _scoreDelayed = 0;
    } else if (_isIgnoreOnCooldown) {
        Log("Not submit - cooldown: " + std::to_string(elapsed));
        _scoreDelayed = 0;
    } else {
        Log("Not submit - cooldown: " + std::to_string(elapsed) +
            " delayed: " + std::to_string(_scoreDelayed));
    }
}

void NetworkStatsSender::SubmitScoreCooldownForced(bool isNewRecord) {
    Log("Force SubmitScoreCooldown " + std::to_string(_scoreDelayed));
    _timeLastSend = engine::Time::time();
    if (_scoreDelayed > 0) {
        SubmitScore(_scoreDelayed, isNewRecord);
        _scoreDelayed = 0;
    }
}

void NetworkStatsSender::SubmitScoreAmountCooldownForced(int amount, bool isNewRecord) {
    Log("Force SubmitScoreCooldown " + std::to_string(_scoreDelayed));
    _timeLastSend = engine::Time::time();
    if (_scoreDelayed > 0) {
        SubmitScoreAmount(_scoreDelayed, amount, isNewRecord);
        _scoreDelayed = 0;
    }
}

void NetworkStatsSender::SetScoreMultiplier(int multiplier, int seconds) {
    _scoreMultiplier = multiplier;
    _multiplierDuration = seconds;
    _multiplierStartsTime = engine::UtcClock::Now();
    _isMultiplierSet = true;
}

void NetworkStatsSender::SetScoreMultiplier(int multiplier) {
    _scoreMultiplier = multiplier;
    _isMultiplierSet = false;
}

int NetworkStatsSender::GetScoreMultiplied(int score) {
    Log("SCORE " + std::to_string(score) + " MULT " + std::to_string(_scoreMultiplier));
    if (_isMultiplierSet &&
        engine::UtcClock::Now() > _multiplierStartsTime + std::chrono::seconds(_multiplierDuration)) {
        _scoreMultiplier = 1;
        _isMultiplierSet = false;
    }
    // Wide product, kept in the int range.
    const long long product = static_cast<long long>(score) * _scoreMultiplier;
    return static_cast<int>(std::clamp<long long>(product, INT32_MIN, INT32_MAX));
}

bool NetworkStatsSender::CheckConditions() {
    return GAIDGetter::isGaidSet();
}

void NetworkStatsSender::SendEvent(const std::string&, const std::string& parameters) {
    _Send(parameters);
}

void NetworkStatsSender::_Send(const std::string& address) {
    LogAlways("RequestString = " + address);
    if (_waiting.size() >= MAX_WAITING) {
        LogAlways("= Request Error: too many reports waiting; dropped " + _waiting.front());
        _waiting.pop_front();
    }
    _waiting.push_back(address);
    Pump();
}

void NetworkStatsSender::Pump() {
    while (_inFlight < MAX_IN_FLIGHT && !_waiting.empty()) {
        std::string address = std::move(_waiting.front());
        _waiting.pop_front();
        ++_inFlight;
        StartTask(Request(std::move(address)));
    }
}

engine::Task NetworkStatsSender::Request(std::string address) {
    Log("Send Request ");
    // The game never waits for a report, so a headless run does not slow down to the
    // wall clock while one is on the wire.
    const auto pending =
        engine::HttpClient::GetPolled(std::move(address), {}, MAX_REPLY_BYTES, /*pacesHeadless=*/false);
    Log("Send Request SENDED");

    // The client ends every transfer within its time limit (wall clock); should its
    // answer still not come (the client shut down), the slot is given back a little later.
    const auto giveUp = std::chrono::steady_clock::now() + engine::HttpClient::DefaultTimeouts().total +
                        std::chrono::seconds(5);
    while (!pending->done && std::chrono::steady_clock::now() < giveUp)
        co_await engine::NextFrame();
    const engine::HttpResponse& response = pending->response;
    if (!pending->done) {
        LogAlways("= Request Error: no answer");
    } else if (!response.Ok()) {
        LogAlways("= Request Error: " + response.error);
    } else {
        const std::string& body = response.body;
        Log("= Request responce: " + body.substr(0, LOGGED_BODY_CHARS) +
            (body.size() > LOGGED_BODY_CHARS ? "..." : ""));
    }
    --_inFlight;
    Pump();
}
