#pragma once
// The numbers the player sees: the running game's score (rows created so far), the
// best score and the coin balance ("special points"), the last two kept in the
// preference store through the game's prefixed wrapper (which does not flush).
// One per scene; main thread only.
#include "core/SceneInstance.h"
#include "game/session/GameEvent.h"

#include <cstdint>

namespace Zentrix::Scripts {

// A snapshot of the running score.
struct ScoreHandlerData {
    std::int32_t score = 0;
    bool highScoreScoredInThisSession = false;
};

class ScoreHandler : public SceneInstance<ScoreHandler> {
  public:
    static constexpr const char* KEY_HIGHSCORE = "HIGHSCORE";
    static constexpr const char* KEY_LIFETIMESCORE = "LIFETIMESCORE";
    static constexpr const char* KEY_SPECIALPOINTS = "SPECIALPOINTS";

    // Raised with the new best score whenever it is stored.
    GameEvent<std::int32_t> OnHighscoreChanged;
    // Raised whenever the coin balance is stored, also with an unchanged value.
    GameEvent<> OnSpecialPointsChanged;
    // Raised with the score the first time a game beats the stored best (scene-wired).
    GameEvent<std::int32_t> OnScoredHighscore;
    // The running game has beaten the best score stored when it passed it.
    bool highscoreScoredInThisSession = false;

    std::int32_t score() const { return _score; }
    // Sets the score, adds the new value to the running total and raises the best
    // score (and its events) when the value beats it.
    void SetScore(std::int32_t value);
    std::int32_t highScore() const;
    void SetHighScore(std::int32_t value);
    std::int32_t lifeTimeScore() const;
    void SetLifeTimeScore(std::int32_t value);
    std::int32_t specialPoints() const;
    // Stores the balance at once and raises OnSpecialPointsChanged; callers that
    // subtract check the balance first.
    void SetSpecialPoints(std::int32_t value);
    // Adds `delta` coins (negative spends), held within 0 .. INT32_MAX: a balance near
    // the top stays at the top instead of wrapping. Stores and announces like the setter.
    void AddSpecialPoints(std::int64_t delta);
    // a + b held within the 32-bit range (counters that only grow stop at the top).
    static std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b);
    std::int32_t secondaryScore() const { return _secondaryScore; }
    void SetSecondaryScore(std::int32_t value) { _secondaryScore = value; }

    // False at score 0; otherwise whether score / multipleOf (32-bit floats) is whole.
    bool IsScoreMultipleOf(std::int32_t multipleOf) const;
    // Score 0 through the setter, the record flag cleared, the second counter 0.
    void reset();
    ScoreHandlerData Serialize() const;
    void Deserialize(const ScoreHandlerData& data);

  private:
    std::int32_t _score = 0;
    std::int32_t _secondaryScore = 0;
};

} // namespace Zentrix::Scripts
