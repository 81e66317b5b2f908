#pragma once
// The bot that plays the game headless or in the window. It aims through the same
// input path as a player (pointer events pushed to engine::Input), prefers the shot
// whose traced path meets the most (and the most dangerous) bricks and pickups, and
// presses fast-forward whenever it shows. Screens are answered with their buttons:
// PLAY on the main menu, the tutorial's and pause screen's close buttons, "no thanks"
// to the continue offer, PLAY AGAIN after a game over, a native dialog's first button;
// a scene without such screens gets GameManager::StartGame after a few seconds. It
// uses no random numbers of its own: with the same seed it plays the same games.
#include "engine/Math.h"

#include <cstdint>

#include <optional>
#include <ostream>

namespace engine {
class Engine;
class Scene;
} // namespace engine

namespace Zentrix::Scripts {

// Behind the VPN gate the bot touches nothing but the gate's own dialogs (their first
// button: "Try Again"); after MAX_GATE_REFUSALS refusals it gives up.
constexpr int MAX_GATE_REFUSALS = 5;
// The exit status of a bot that gave up behind a VPN gate that refuses play.
constexpr int EXIT_GATE_REFUSED = 4;

// Plays `games` games (0: until the engine is asked to quit) on the loaded game scene
// (what it reads of the game: the scene's GameParts)
// and writes one JSON line per finished game to `out`: score, turns, maxBalls, frames,
// cpuMsPerFrame (main-thread CPU time per frame) and longestVolleySeconds. Returns the
// exit status: 0, 1 when a volley did not end within the bot's patience (logged;
// that game is then abandoned and a new one started), or EXIT_GATE_REFUSED when the
// VPN gate refused play MAX_GATE_REFUSALS times (logged; the bot stops there).
// Where a run's wall time went (for benchmarks): the engine's frames and the bot itself.
struct AutoplayTiming {
    uint64_t frames = 0;
    double stepSeconds = 0, botSeconds = 0;
};
int RunAutoplay(engine::Engine& engine, int games, std::ostream& out, AutoplayTiming* timing = nullptr);

// Screen pixel point above the launch point of the game scene in `scene` at
// `degreesFromUp` from straight up (positive = left), kept on screen; nullopt unless a
// game is in state `game` with no ball in flight. Main thread.
std::optional<engine::Vector2> AimScreenPoint(const engine::Scene& scene, float degreesFromUp);

// The angle, in degrees from straight up, the bot would shoot at now in the game scene
// in `scene`; nullopt when there is nothing to aim from. Main thread.
std::optional<float> ChooseAim(const engine::Scene& scene);

} // namespace Zentrix::Scripts
