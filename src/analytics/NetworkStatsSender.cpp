/*
 * Turns score and amount submissions into request addresses and delivers each one to the stats
 * server, holding on to it until it is answered. A submission passes through _SubmitEvent, which
 * needs the advertising identifier, then the base class's LogEvent, then _Send, which stores it
 * and hands its id to Pump. The text of a report lives in _queue, while _waiting and _inFlight
 * hold only ids, so the two sides must be changed together. Pump starts requests, OnAnswered
 * settles them and calls Pump again, and OnFrame restarts sending after a pause.
 */
#include "analytics/NetworkStatsSender.h"

#include "analytics/GAIDGetter.h"
#include "analytics/StatsServerAddress.h"
#include "engine/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Url.h"
#include "engine/os/Thread.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/MainThreadQueue.h"
#include "engine/scene/Ref.h"
#include "engine/time/Time.h"
#include "engine/time/UtcClock.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {
IProgressStats* g_currentProgressStats = nullptr;
// Read once, by OpenStore during OnCreate; a path set later does not reach a sender that already
// exists.
std::filesystem::path g_storeFile;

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

void NetworkStatsSender::SetStoreFile(std::filesystem::path file) {
    g_storeFile = std::move(file);
}

void NetworkStatsSender::OnCreate() {
    _name = NAME;
    _serverList[ServerType::newServer] = StatsServerAddress::Get() + "games/";
    // One full cooldown in the past, so SubmitScoreCooldown can send at once: with a cooldown of
    // 10 and game time 3, the elapsed time comes out as 13.
    _timeLastSend = -_cooldown;
    GdprDependAnalyticsService::OnCreate();
    OpenStore();
}

void NetworkStatsSender::OpenStore() {
    if (g_storeFile.empty()) return;
    std::string error;
    // A failed open does not stop the sender: reports still pass through the queue in memory and
    // are sent as usual.
    if (!_queue->Open(g_storeFile, error))
        engine::LogWarning("Progress reports cannot be kept in " + g_storeFile.string() + " (" + error +
                           "); unsent ones are lost when the program ends");
    if (_queue->droppedCount() > 0)
        LogAlways("= Request Error: " + std::to_string(_queue->droppedCount()) +
                  " stored reports over the limit of " + std::to_string(ProgressReportQueue::MAX_STORED) +
                  " dropped, the oldest first");
    if (_queue->size() == 0) return;
    LogAlways("Progress reports: " + std::to_string(_queue->size()) +
              " unsent from an earlier run, sent first, in order");
    // The stored reports come in ascending id order, which _waiting must keep because Requeue does
    // a binary search in it.
    for (const auto& report : _queue->reports())
        _waiting.push_back(report.id);
    // Sent from the first frame on, ahead of this run's reports.
}

// Reverses the shortening done in _Send. A relative target gets the server address at the moment
// of sending, while one with its own scheme is used unchanged.
std::string NetworkStatsSender::AddressOf(const std::string& target) const {
    if (target.starts_with("http://") || target.starts_with("https://")) return target;
    return ServerAddress() + target;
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

// PROGRESS_PATH already ends in "game_id=", so the identifier follows it directly. For identifier
// "my.game", gaid "abc" and a score of 50, the result is the server address plus
// "progress?game_id=my.game&gaid=abc&score=50&is_new_record=False". Encoding keeps an "&" or "="
// inside a value from starting a new parameter.
std::string NetworkStatsSender::BuildAddress(const std::string& gaid, const Parameters& parameters) const {
    std::string address = ServerAddress() + PROGRESS_PATH + engine::Url::Encode(AppIdentifier()) +
                          "&gaid=" + engine::Url::Encode(gaid);
    for (const auto& [name, value] : parameters)
        address += "&" + engine::Url::Encode(name) + "=" + engine::Url::Encode(value);
    return address;
}

// The multiplier is applied here, at submission, so a report that waits for the identifier keeps
// the multiplier of its own moment.
void NetworkStatsSender::SubmitScore(int score, bool isNewRecord) {
    _SubmitEvent({{"score", std::to_string(GetScoreMultiplied(score))}}, isNewRecord);
}

void NetworkStatsSender::SubmitAmount(int amount, bool isNewRecord) {
    _SubmitEvent({{"amount", std::to_string(amount)}}, isNewRecord);
}

// Only the score is multiplied: with a multiplier of 3, score 10 and amount 4 go out as score=30
// and amount=4.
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
    // With the identifier known, CheckConditions holds too, so LogEvent sends straight away and
    // does not use the base class's queue.
    if (GAIDGetter::isGaidSet()) {
        LogEvent(BuildAddress(GAIDGetter::gaid(), parameters));
        return;
    }
    // Built when the identifier arrives, from the values as they are now.
    engine::Ref<NetworkStatsSender> self(this);
    // The parameters are captured now, but the server address and the game identifier are read
    // when the callback runs. The reference is tested there because the sender may be gone by
    // then.
    GAIDGetter::ExecuteOnGaid([self, parameters = std::move(parameters)](const std::string& gaid) {
        if (self) self->LogEvent(self->BuildAddress(gaid, parameters));
    });
}

// Gathers scores and sends their sum at most once per cooldown. With a cooldown of 10, a score of
// 5 at time 0 goes out at once, 3 at time 4 is held, and 2 at time 10 sends 5 in one report. With
// _isIgnoreOnCooldown the 3 is discarded and time 10 sends 2.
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

// Sends the held sum without looking at the cooldown. The cooldown restarts even when nothing was
// held, which delays the next SubmitScoreCooldown report as well.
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
    // The amount travels only together with a held score; when none is held, no report is made for
    // it.
    if (_scoreDelayed > 0) {
        SubmitScoreAmount(_scoreDelayed, amount, isNewRecord);
        _scoreDelayed = 0;
    }
}

// Nothing runs when the time is up: GetScoreMultiplied compares the clock with the start plus the
// duration on its next call and resets the multiplier then.
void NetworkStatsSender::SetScoreMultiplier(int multiplier, int seconds) {
    _scoreMultiplier = multiplier;
    _multiplierDuration = seconds;
    _multiplierStartsTime = engine::UtcClock::Now();
    _isMultiplierSet = true;
}

void NetworkStatsSender::SetScoreMultiplier(int multiplier) {
    _scoreMultiplier = multiplier;
    // Clearing the flag also cancels the end time of an earlier timed multiplier, which would
    // otherwise reset this one to 1.
    _isMultiplierSet = false;
}

int NetworkStatsSender::GetScoreMultiplied(int score) {
    Log("SCORE " + std::to_string(score) + " MULT " + std::to_string(_scoreMultiplier));
    // The end moment itself still counts: a 30 second multiplier applies at exactly 30 seconds and
    // is reset to 1 by the first call after that.
    if (_isMultiplierSet &&
        engine::UtcClock::Now() > _multiplierStartsTime + std::chrono::seconds(_multiplierDuration)) {
        _scoreMultiplier = 1;
        _isMultiplierSet = false;
    }
    // Wide product, kept in the int range.
    const long long product = static_cast<long long>(score) * _scoreMultiplier;
    return static_cast<int>(std::clamp<long long>(product, INT32_MIN, INT32_MAX));
}

// The base class ignores consent, so the identifier alone decides whether an event is sent or
// queued there.
bool NetworkStatsSender::CheckConditions() {
    return GAIDGetter::isGaidSet();
}

// The second argument is the complete request address built by BuildAddress; the event name plays
// no part.
void NetworkStatsSender::SendEvent(const std::string&, const std::string& parameters) {
    _Send(parameters);
}

void NetworkStatsSender::_Send(const std::string& address) {
    // Written down first: a report in the log is a report kept.
    const std::string& server = ServerAddress();
    // The server part is cut off before storing, so a report kept from an earlier run follows the
    // server address in use when it is sent.
    const std::string target =
        !server.empty() && address.starts_with(server) ? address.substr(server.size()) : address;
    // When full, the oldest report still waiting makes room (those on the wire stay).
    ProgressReportQueue::Added added =
        _queue->Add(target, [this](std::uint64_t id) { return _inFlight.contains(id); });
    // Logged once per sender, since lastError may stay set and would otherwise repeat the warning
    // for each report.
    if (!_queue->lastError().empty() && !_storeErrorLogged) {
        _storeErrorLogged = true;
        engine::LogWarning("Progress reports cannot be kept (" + _queue->lastError() +
                           "); unsent ones are lost when the program ends");
    }
    LogAlways("RequestString = " + address);
    if (added.dropped) {
        // The queue no longer holds this report's text, so its id must leave the line too, or
        // waitingCount would include a report that cannot be sent.
        std::erase(_waiting, added.dropped->id);
        LogAlways("= Request Error: too many reports waiting; dropped " + AddressOf(added.dropped->target) +
                  " (" + std::to_string(_queue->droppedCount()) + " dropped, at most " +
                  std::to_string(ProgressReportQueue::MAX_STORED) + " kept)");
    }
    // A new id is larger than all earlier ones, so appending keeps _waiting sorted.
    _waiting.push_back(added.id);
    Pump();
}

// Fills the free request slots from the front of the line. A pause holds back all reports, not
// just the one that failed, and leaving stops new requests for good.
void NetworkStatsSender::Pump() {
    if (_leaving || std::chrono::steady_clock::now() < _pausedUntil) return;
    while (static_cast<int>(_inFlight.size()) < MAX_IN_FLIGHT && !_waiting.empty()) {
        const std::uint64_t id = _waiting.front();
        _waiting.pop_front();
        // An id whose report is no longer stored is passed over without using a slot.
        if (const ProgressReportQueue::Report* report = _queue->Find(id))
            Request(id, AddressOf(report->target));
    }
}

// Relies on _waiting being in ascending order: with 7 and 9 waiting, id 5 goes to the front and id
// 8 between them.
void NetworkStatsSender::Requeue(std::uint64_t id) {
    _waiting.insert(std::lower_bound(_waiting.begin(), _waiting.end(), id), id);
}

void NetworkStatsSender::Request(std::uint64_t id, const std::string& address) {
    Log("Send Request ");
    engine::HttpLimits limits = engine::HttpClient::DefaultTimeouts();
    limits.maxBodyBytes = MAX_REPLY_BYTES;
    // The game never waits for a report, so a headless run does not slow down to the
    // wall clock while one is on the wire.
    limits.pacesHeadless = false;
    auto cancel = std::make_shared<engine::HttpCancel>();
    // Entered before the request starts, because OnAnswered ignores an id that has no entry here.
    // The shared cancel handle lets OnFrame, OnDestroy and SettleBeforeExit stop the transfer
    // later.
    _inFlight[id] = {cancel, std::chrono::steady_clock::now()};
    engine::Ref<NetworkStatsSender> self(this);
    engine::HttpClient::Get(
        address, {},
        [self, id](const engine::HttpResponse& response) {
            if (self) self->OnAnswered(id, response);
        },
        limits, cancel);
    Log("Send Request SENDED");
}

void NetworkStatsSender::OnAnswered(std::uint64_t id, const engine::HttpResponse& response) {
    if (_inFlight.erase(id) == 0) return; // dropped meanwhile
    if (response.Ok()) {
        const std::string& body = response.body;
        Log("= Request responce: " + body.substr(0, LOGGED_BODY_CHARS) +
            (body.size() > LOGGED_BODY_CHARS ? "..." : ""));
        _queue->Remove(id);
        // Only a successful answer ends the run of failures; a refusal leaves the count, and so
        // the length of the next pause, as it was.
        _failuresInARow = 0;
    } else if (response.IsHttpError() && response.status < 500) {
        // The server refuses this report: sending it again would get the same answer.
        LogAlways("= Request Error: " + response.error);
        _queue->Remove(id);
    } else if (response.error != engine::HttpClient::CANCELLED || !_leaving) {
        // No answer: the report stays and goes again after a pause.
        const double pause =
            std::min(RETRY_MAX_SECONDS, RETRY_FIRST_SECONDS * std::pow(2.0, std::min(_failuresInARow, 10)));
        ++_failuresInARow;
        LogAlways("= Request Error: " + (response.error.empty() ? std::string("no answer") : response.error) +
                  "; kept, sent again in " + std::to_string(static_cast<int>(pause)) + " s");
        // Taking the later of the two times means a new failure can lengthen a running pause but
        // not shorten it.
        _pausedUntil =
            std::max(_pausedUntil, std::chrono::steady_clock::now() +
                                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(pause)));
        Requeue(id);
    }
    // The finished request has freed its slot. After a failure this call returns at once because
    // of the pause just set.
    Pump();
}

void NetworkStatsSender::OnFrame() {
    // A transfer ends within its time limit; should its answer still not come (the
    // client shut down and dropped it), the report goes back in line a little later.
    const auto now = std::chrono::steady_clock::now();
    const auto lost = engine::HttpClient::DefaultTimeouts().total + std::chrono::seconds(5);
    for (auto it = _inFlight.begin(); it != _inFlight.end();) {
        if (now - it->second.started < lost) {
            ++it;
            continue;
        }
        LogAlways("= Request Error: no answer");
        it->second.cancel->Cancel();
        // Put back without a pause or a counted failure, so it can go out again in this same
        // frame.
        Requeue(it->first);
        it = _inFlight.erase(it);
    }
    // No timer ends a pause; this call resumes sending once it is over, and also starts the
    // reports loaded by OpenStore.
    if (!_waiting.empty()) Pump();
}

void NetworkStatsSender::OnDestroy() {
    for (auto& [id, request] : _inFlight)
        request.cancel->Cancel();
    // With the entries gone, a late answer is ignored by OnAnswered. The stored records are not
    // touched.
    _inFlight.clear();
    GdprDependAnalyticsService::OnDestroy();
}

void NetworkStatsSender::SettleBeforeExit(std::chrono::milliseconds limit) {
    // Looks for an existing sender only, so that leaving the program does not create one.
    NetworkStatsSender* self = instanceIfAny();
    if (!self) return;
    // Must be set before the loop, since each answer handled there calls Pump, which would
    // otherwise start further requests.
    self->_leaving = true;
    const auto end = std::chrono::steady_clock::now() + limit;
    // Answers reach the sender through the main-thread queue.
    while (!self->_inFlight.empty() && std::chrono::steady_clock::now() < end) {
        engine::DrainMainThreadQueue();
        if (self->_inFlight.empty()) break;
        engine::os::SleepFor(std::chrono::milliseconds(2));
    }
    // Those still unanswered at the limit are stopped but stay in the store.
    for (auto& [id, request] : self->_inFlight)
        request.cancel->Cancel();
}
