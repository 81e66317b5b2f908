/*
 * Turns score changes into stored totals and events. The score, the second counter and the session
 * flag live in memory, while the best score, running total and coins are read from the preference
 * store on each call, so no cached copy can fall out of step. SetScore drives the other score
 * setters; reset and Deserialize go through it too and settle the flag afterwards.
 */
#include "game/progress/ScoreHandler.h"

#include "core/ZentrixPlayerPrefsManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Zentrix::Scripts {

void ScoreHandler::SetScore(std::int32_t value) {
    _score = value;
    // The running total only grows: it stops at the top of its 32-bit store.
    SetLifeTimeScore(SaturatingAdd(lifeTimeScore(), value));
    if (value > highScore()) {
        // With a stored best of 10, score 11 raises this event and then OnHighscoreChanged; score
        // 12 raises only the latter, because the flag is already set.
        if (!highscoreScoredInThisSession) OnScoredHighscore.Invoke(value);
        highscoreScoredInThisSession = true;
        SetHighScore(value);
    }
}

std::int32_t ScoreHandler::highScore() const {
    return PlayerPrefsManager::GetInt(KEY_HIGHSCORE, 0);
}

void ScoreHandler::SetHighScore(std::int32_t value) {
    PlayerPrefsManager::SetInt(KEY_HIGHSCORE, value);
    OnHighscoreChanged.Invoke(value);
}

std::int32_t ScoreHandler::lifeTimeScore() const {
    return PlayerPrefsManager::GetInt(KEY_LIFETIMESCORE, 0);
}

void ScoreHandler::SetLifeTimeScore(std::int32_t value) {
    PlayerPrefsManager::SetInt(KEY_LIFETIMESCORE, value);
}

std::int32_t ScoreHandler::specialPoints() const {
    return PlayerPrefsManager::GetInt(KEY_SPECIALPOINTS, 0);
}

void ScoreHandler::SetSpecialPoints(std::int32_t value) {
    PlayerPrefsManager::SetInt(KEY_SPECIALPOINTS, value);
    OnSpecialPointsChanged.Invoke();
}

std::int32_t ScoreHandler::SaturatingAdd(std::int32_t a, std::int64_t b) {
    // `b` is clamped first so that the 64-bit sum itself cannot overflow. Adding 100 to 2147483600
    // gives 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(a) + std::clamp<std::int64_t>(b, INT32_MIN, INT32_MAX);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

void ScoreHandler::AddSpecialPoints(std::int64_t delta) {
    // A balance of 30 with delta -50 sums to -20 and is stored as 0.
    SetSpecialPoints(std::max(0, SaturatingAdd(specialPoints(), delta)));
}

bool ScoreHandler::IsScoreMultipleOf(std::int32_t multipleOf) const {
    if (_score == 0) return false;
    const float q = static_cast<float>(_score) / static_cast<float>(multipleOf);
    return q == std::nearbyint(q);
}

void ScoreHandler::reset() {
    SetScore(0);
    highscoreScoredInThisSession = false;
    _secondaryScore = 0;
}

ScoreHandlerData ScoreHandler::Serialize() const {
    return {_score, highscoreScoredInThisSession};
}

void ScoreHandler::Deserialize(const ScoreHandlerData& data) {
    SetScore(data.score);
    // Comes after SetScore, which can set the flag itself, so that the saved value wins.
    highscoreScoredInThisSession = data.highScoreScoredInThisSession;
}

} // namespace Zentrix::Scripts
