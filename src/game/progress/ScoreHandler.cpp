#include "game/progress/ScoreHandler.h"

#include "core/ZentrixPlayerPrefsManager.h"

#include <cmath>

namespace Zentrix::Scripts {

void ScoreHandler::OnCreate() {
    instance = this;
}

void ScoreHandler::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ScoreHandler::SetScore(std::int32_t value) {
    _score = value;
    // Wraps like the stored 32-bit total it is.
    SetLifeTimeScore(static_cast<std::int32_t>(static_cast<std::uint32_t>(lifeTimeScore()) +
                                               static_cast<std::uint32_t>(value)));
    if (value > highScore()) {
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
    highscoreScoredInThisSession = data.highScoreScoredInThisSession;
}

} // namespace Zentrix::Scripts
