#pragma once
// The authored game scene "Game": camera, walls and game-over area, the game's
// managers, the row and row-object templates and the spawn table. Its tuning comes
// from data/game.json; which objects and components it holds is code.
#include "engine/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Scene;
} // namespace engine
namespace Zentrix::Scripts::GUIScripts {
class GUIManager;
}

namespace Zentrix::Scripts {

struct GameSceneConfig {
    struct ColorKey {
        float time = 0;
        engine::Color color;
    };
    struct SpawnEntry {
        // A RowObject kind name ("BRICK", "COIN", ...) or "EMPTY" for a cell left empty.
        std::string kind;
        int weight = 0;
    };

    float orthographicSize = 5.0f;
    engine::Color background = engine::Color::RGBA8(0x12, 0x14, 0x22);

    float innerWidth = 5.4f;
    float wallThickness = 0.2f;
    float ceilingLowerFace = 3.9f;
    float bottomWallTopFace = -3.9f;
    float launchY = -3.5f;
    // Top edge of the game-over area; it spans down to the bottom wall.
    float gameOverLine = -3.2f;
    engine::Color wallColor = engine::Color::RGBA8(0x2B, 0x2F, 0x4A);

    int columns = 7;
    float gap = 0.05f;
    float moveDownVelocity = 1.5f;

    std::vector<SpawnEntry> spawnTable{{"BRICK", 58},          {"EMPTY", 27},        {"COIN", 7},
                                       {"HORIZONTALBONUS", 3}, {"VERTICALBONUS", 3}, {"BOUNCEBONUS", 2}};

    std::vector<ColorKey> blockGradient{{0.0f, engine::Color::RGBA8(0xFF, 0x4F, 0x6D)},
                                        {0.35f, engine::Color::RGBA8(0xFF, 0x9A, 0x3C)},
                                        {0.7f, engine::Color::RGBA8(0xFF, 0xD2, 0x3F)},
                                        {1.0f, engine::Color::RGBA8(0x3D, 0xDC, 0x97)}};
    std::vector<ColorKey> doubleGradient{{0.0f, engine::Color::RGBA8(0xB0, 0x4B, 0xFF)},
                                         {0.5f, engine::Color::RGBA8(0x6C, 0x63, 0xFF)},
                                         {1.0f, engine::Color::RGBA8(0x2E, 0xC4, 0xF1)}};
    engine::Color lifeTextColor = engine::Color::White();
    engine::Color plusColor = engine::Color::RGBA8(0xF5, 0xF7, 0xFF);
    engine::Color coinColor = engine::Color::RGBA8(0xFF, 0xC8, 0x3D);
    engine::Color laserColor = engine::Color::RGBA8(0x4C, 0xE0, 0xFF);
    engine::Color bounceColor = engine::Color::RGBA8(0xC7, 0x7D, 0xFF);
    engine::Color ballColor = engine::Color::RGBA8(0xF5, 0xF7, 0xFF);

    float hitParticleSeconds = 0.35f;

    // Balls: the launch speed is launchForce × physics step / ballMass (400 / 60 / 0.5
    // = 13.3 world units per second at the default step).
    float ballMass = 0.5f;
    float ballRadius = 0.11f;
    float launchForce = 400;
    float returnVelocity = 8;
    float shootRatio = 0.1f;
    int maxOnlyBoundHits = 15;
    engine::Color arrowColor = engine::Color::RGBA8(0xF5, 0xF7, 0xFF, 0xE6);
    engine::Color fastForwardColor = engine::Color::RGBA8(0x2B, 0x2F, 0x4A, 0xE6);

    // The tuning in `file` over these defaults. A file that cannot be read or parsed,
    // and each value of the wrong type or out of range, is logged and leaves the default.
    static GameSceneConfig Load(const std::filesystem::path& file);
    // data/game.json of the authored data folder.
    static std::filesystem::path DefaultFile();
};

class BallsContainer;
class GameBounds;
class GameManager;
class GraphicEffectsContainer;
class MainBall;
class OneMoreChanceController;
class Pointer;
class RowsGenerator;
class RowsManager;
class SaveStateController;
class ScoreHandler;
class ShootHandler;
class ShopHandler;
class SoundsManager;

// The parts of a built game scene, as BuildGameScene handed them to each other: one
// per game scene (on the object "GameParts"), for what reads the game from outside
// it (the state line, the bot). The save controller and the continue offer are the
// persistent ones the scene was handed. Main thread only.
class GameParts : public engine::ComponentT<GameParts> {
  public:
    engine::Ref<GameManager> game;
    engine::Ref<ScoreHandler> score;
    engine::Ref<RowsManager> rows;
    engine::Ref<RowsGenerator> generator;
    engine::Ref<ShootHandler> shooter;
    engine::Ref<BallsContainer> balls;
    engine::Ref<GraphicEffectsContainer> effects;
    engine::Ref<MainBall> mainBall;
    engine::Ref<Pointer> pointer;
    engine::Ref<GameBounds> bounds;
    engine::Ref<engine::Camera> camera;
    engine::Ref<SoundsManager> sounds;
    engine::Ref<GUIScripts::GUIManager> gui;
    engine::Ref<ShopHandler> shop;
    engine::Ref<SaveStateController> save;
    engine::Ref<OneMoreChanceController> chance;

    // The game scene's parts in `scene`, or nullptr when it holds no game scene.
    static GameParts* Of(const engine::Scene& scene);
};

// Builds the whole game scene "Game" into `scene` (empty or freshly cleared): the
// playfield with `config`, the shop (data/skins.json), the screens, screen fitting and
// the button sounds. The program and the tests build it here (the program adds the
// shell's managers, Shell::Compose). Each component is handed the parts it works with
// here; one the scene lacks is named in an error at build time.
void BuildGameScene(engine::Scene& scene, const GameSceneConfig& config);

// Registers the scene "Game" (tuning read from data/game.json at each load) and the
// game's keys of the `state` line. Call once at start-up; repeat calls do nothing new.
void RegisterGameScene();

// When on, a game starts by itself one frame after the scene loads if no saved game
// was restored (until the main menu can start one). Off by default.
void SetGameAutoStart(bool enabled);
// The balls a new game starts with (1 is the game's own start; a saved game resumes
// with the balls it was saved with) and the seconds between two balls of a volley (0:
// the tuning file's shooting.shootRatio). Benchmarks and soak runs put many balls in
// flight at once with them. Scenes built afterwards use them.
void SetGameVolley(int startBalls, float shootInterval);

} // namespace Zentrix::Scripts
