#include "app/Autoplay.h"
#include "app/GameScene.h"

#include "consent/VpnCheckerController.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/dialogs/NativeDialogsStandIn.h"
#include "engine/sdk/review/StoreReviewStandIn.h"
#include "engine/sdk/social/SocialSdkStandIn.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/progress/ScoreHandler.h"
#include "game/rows/Brick.h"
#include "game/rows/Row.h"
#include "game/rows/RowObject.h"
#include "game/rows/RowsManager.h"
#include "game/session/GameBounds.h"
#include "game/session/GameManager.h"
#include "game/session/OneMoreChanceController.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/MainBall.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/ShootHandler.h"
#include "ui/GUIManager.h"
#include "ui/TutorialGUI.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

namespace Zentrix::Scripts {
namespace {

using engine::Vector2;

// ---- the shot tracer ------------------------------------------------------------------

struct Box {
    Vector2 min, max;
    int life = 1;
    float danger = 1; // lower bricks are closer to ending the game
};
struct Pickup {
    Vector2 center;
    float radius = 0;
    float value = 0;
};
struct Field {
    float left = -2.7f, right = 2.7f, top = 3.9f, launchY = -3.5f, ballRadius = 0.11f;
    Vector2 origin;
    int balls = 1;
    std::vector<Box> bricks;
    std::vector<Pickup> pickups;
};

constexpr float EPS = 1e-4f;
// A ray direction's component below this counts as parallel to the axis.
constexpr float PARALLEL = 1e-8f;
constexpr int MAX_BOUNCES = 10;
constexpr float BOUNCE_WEIGHT = 0.85f;
constexpr float AIM_LIMIT = 84;

float PickupValue(RowObject::ObjectType type) {
    switch (type) {
    case RowObject::ObjectType::PLUS:
        return 4;
    case RowObject::ObjectType::HORIZONTALBONUS:
    case RowObject::ObjectType::VERTICALBONUS:
        return 3;
    case RowObject::ObjectType::COIN:
        return 1;
    default:
        return 0;
    }
}

std::optional<Field> ReadField(const GameParts& parts) {
    auto* pointer = parts.pointer.Get();
    auto* bounds = parts.bounds.Get();
    if (!pointer || !bounds) return std::nullopt;
    Field f;
    const Vector2 tl = bounds->topLeftCorner();
    f.left = tl.x;
    f.right = tl.x + bounds->GetWidth();
    f.top = tl.y;
    f.origin = Vector2(pointer->transform().position());
    f.launchY = f.origin.y;
    if (parts.mainBall)
        if (auto* c = parts.mainBall->gameObject()->GetComponentInChildren<engine::CircleCollider2D>(true))
            f.ballRadius = c->bounds().size.x * 0.5f;
    if (parts.shooter) f.balls = std::max(1, parts.shooter->ammos);
    const float height = std::max(1.0f, f.top - f.launchY);
    if (!parts.rows) return f;
    for (const auto& row : parts.rows->rows) {
        if (!row) continue;
        for (const auto& ro : row->rowObjects) {
            if (!ro) continue;
            const engine::SceneObject* o = ro->gameObject();
            if (ro->objectType == RowObject::ObjectType::BRICK) {
                auto* brick = o->GetComponent<Brick>();
                auto* box = o->GetComponent<engine::BoxCollider2D>();
                if (!brick || !box || brick->isFalling() || brick->life <= 0) continue;
                engine::Bounds b = box->bounds();
                Box x;
                x.min = Vector2(b.min()) - Vector2{f.ballRadius, f.ballRadius};
                x.max = Vector2(b.max()) + Vector2{f.ballRadius, f.ballRadius};
                x.life = brick->life;
                x.danger = 1 + 3 * std::clamp(1 - (b.center.y - f.launchY) / height, 0.0f, 1.0f);
                f.bricks.push_back(x);
            } else if (float v = PickupValue(ro->objectType); v > 0) {
                auto* circle = o->GetComponent<engine::CircleCollider2D>();
                if (!circle) continue;
                engine::Bounds b = circle->bounds();
                f.pickups.push_back({Vector2(b.center), b.size.x * 0.5f + f.ballRadius, v});
            }
        }
    }
    return f;
}

// Ray against an axis-aligned box: entry distance and the entry face's normal.
bool RayBox(Vector2 p, Vector2 d, const Box& b, float& t, Vector2& n) {
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    Vector2 nmin{};
    const float pc[2] = {p.x, p.y}, dc[2] = {d.x, d.y};
    const float lo[2] = {b.min.x, b.min.y}, hi[2] = {b.max.x, b.max.y};
    for (int a = 0; a < 2; ++a) {
        if (std::fabs(dc[a]) < PARALLEL) {
            if (pc[a] < lo[a] || pc[a] > hi[a]) return false;
            continue;
        }
        float t1 = (lo[a] - pc[a]) / dc[a], t2 = (hi[a] - pc[a]) / dc[a];
        Vector2 n1 = a == 0 ? Vector2{-1, 0} : Vector2{0, -1};
        if (t1 > t2) {
            std::swap(t1, t2);
            n1 = -n1;
        }
        if (t1 > tmin) {
            tmin = t1;
            nmin = n1;
        }
        tmax = std::min(tmax, t2);
    }
    if (tmin > tmax || tmin <= EPS) return false;
    t = tmin;
    n = nmin;
    return true;
}

// A box wholly behind the ray on an axis it moves along: RayBox would find no entry
// (half the field is behind a ray, and the bot traces 171 rays a turn).
bool Behind(Vector2 p, Vector2 d, const Box& b) {
    return (d.x >= PARALLEL && b.max.x <= p.x) || (d.x <= -PARALLEL && b.min.x >= p.x) ||
           (d.y >= PARALLEL && b.max.y <= p.y) || (d.y <= -PARALLEL && b.min.y >= p.y);
}

bool RayCircle(Vector2 p, Vector2 d, Vector2 c, float r, float maxT) {
    const Vector2 m = p - c;
    const float b = Vector2::Dot(m, d);
    const float cc = Vector2::Dot(m, m) - r * r;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    const float t = -b - std::sqrt(disc);
    return t > EPS && t < maxT;
}

// How good a shot at `degrees` looks: damage the traced path deals (all balls follow
// it, capped at each brick's life, weighted by danger and fading with each bounce),
// a bonus for each brick it would break, and the pickups it passes.
float ScoreShot(const Field& f, float degrees) {
    Vector2 p = f.origin;
    Vector2 d = Pointer::Direction(degrees);
    // Kept between calls: the bot scores 171 shots a turn.
    static std::vector<int> hits;
    static std::vector<char> taken;
    static std::vector<float> brickWeight;
    hits.assign(f.bricks.size(), 0);
    taken.assign(f.pickups.size(), 0);
    brickWeight.assign(f.bricks.size(), 0);
    float pickupScore = 0, weight = 1;
    for (int bounce = 0; bounce < MAX_BOUNCES; ++bounce) {
        float best = std::numeric_limits<float>::infinity();
        Vector2 normal{};
        int brick = -1;
        bool end = false;
        const float r = f.ballRadius;
        if (d.x < 0) {
            float t = (f.left + r - p.x) / d.x;
            if (t > EPS && t < best) best = t, normal = {1, 0};
        } else if (d.x > 0) {
            float t = (f.right - r - p.x) / d.x;
            if (t > EPS && t < best) best = t, normal = {-1, 0};
        }
        if (d.y > 0) {
            float t = (f.top - r - p.y) / d.y;
            if (t > EPS && t < best) best = t, normal = {0, -1};
        } else if (d.y < 0) {
            float t = (f.launchY - p.y) / d.y;
            if (t > EPS && t < best) best = t, end = true;
        }
        for (size_t i = 0; i < f.bricks.size(); ++i) {
            if (Behind(p, d, f.bricks[i])) continue;
            float t;
            Vector2 n;
            if (RayBox(p, d, f.bricks[i], t, n) && t < best) {
                best = t;
                normal = n;
                brick = static_cast<int>(i);
                end = false;
            }
        }
        for (size_t i = 0; i < f.pickups.size(); ++i)
            if (!taken[i] && RayCircle(p, d, f.pickups[i].center, f.pickups[i].radius, best)) {
                taken[i] = 1;
                pickupScore += f.pickups[i].value * weight;
            }
        if (!std::isfinite(best) || end) break;
        p = p + d * best;
        if (brick >= 0) {
            hits[static_cast<size_t>(brick)] += 1;
            brickWeight[static_cast<size_t>(brick)] =
                std::max(brickWeight[static_cast<size_t>(brick)], weight);
        }
        d = d - normal * (2 * Vector2::Dot(d, normal));
        weight *= BOUNCE_WEIGHT;
    }
    float score = pickupScore;
    for (size_t i = 0; i < f.bricks.size(); ++i) {
        if (!hits[i]) continue;
        const Box& b = f.bricks[i];
        const int damage = std::min(hits[i] * f.balls, b.life);
        score += brickWeight[i] * b.danger * static_cast<float>(damage);
        if (damage >= b.life) score += brickWeight[i] * b.danger * 4;
    }
    return score;
}

double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

bool InGame(const GameParts& parts) {
    return parts.game && parts.game->gameState == GameManager::GameState::game;
}

int BallsInFlight(const GameParts& parts) {
    return parts.balls ? parts.balls->childCount() : 0;
}

void Press(Vector2 p) {
    engine::Input::Push({engine::InputEvent::Type::pointerDown, p});
}
void Release(Vector2 p) {
    engine::Input::Push({engine::InputEvent::Type::pointerUp, p});
}

using Offered = std::vector<engine::ui::EventSystem::OfferedButton>;

// A press and release on the button, through the input path.
bool Click(engine::ui::Button* b) {
    if (!b) return false;
    const Vector2 c = b->screenCenter();
    Press(c);
    Release(c);
    return true;
}

// A press and release on the active button named `name`.
bool ClickButton(const char* name) {
    return Click(engine::ui::EventSystem::FindActiveButton(name));
}

// A native dialog on screen is answered as a player who declines: the review card with
// "Not now" (its first buttons, the stars, only choose and show the card again), the
// login sheet with "Cancel"; any other dialog (a message) with its first button.
bool ClickDialog(const Offered& offered) {
    using engine::sdk::NativeDialogsStandIn;
    const std::string prefix = NativeDialogsStandIn::BUTTON_PREFIX;
    const std::string declines[] = {prefix + engine::sdk::StoreReviewStandIn::NOT_NOW,
                                    prefix + engine::sdk::SocialSdkStandIn::CANCEL};
    const std::string* first = nullptr;
    for (const auto& o : offered) {
        const std::string& name = o.object->name();
        if (name.rfind(prefix, 0) != 0) continue;
        for (const std::string& decline : declines)
            if (name == decline) return Click(engine::ui::EventSystem::FindOffered(offered, name));
        if (!first) first = &name;
    }
    return first && Click(engine::ui::EventSystem::FindOffered(offered, *first));
}

// Screens that stop the game clock (the tutorial, the pause screen) are closed the way
// a player closes them; true when one was open.
bool CloseStoppingScreen(const GameParts& parts) {
    if (engine::Time::timeScale() > 0) return false;
    for (const char* name : {"TutorialCloseButton", "PauseCloseButton"})
        if (ClickButton(name)) return true;
    // A tutorial without its close button on screen (yet): close it directly.
    if (auto* gui = parts.gui.Get(); gui && gui->tutorialGUI && gui->tutorialGUI->isOpen()) {
        gui->tutorialGUI->Deactivate();
        return true;
    }
    return false;
}

} // namespace

std::optional<Vector2> AimScreenPoint(const engine::Scene& scene, float degreesFromUp) {
    const GameParts* parts = GameParts::Of(scene);
    if (!parts || !InGame(*parts) || BallsInFlight(*parts) > 0 || !parts->pointer) return std::nullopt;
    auto* cam = parts->camera.Get();
    if (!cam) return std::nullopt;
    const Vector2 origin(parts->pointer->transform().position());
    const Vector2 d = Pointer::Direction(std::clamp(degreesFromUp, -89.0f, 89.0f));
    const Vector2 lo(cam->ScreenToWorldPoint({0, static_cast<float>(engine::Screen::height())}));
    const Vector2 hi(cam->ScreenToWorldPoint({static_cast<float>(engine::Screen::width()), 0}));
    const float margin = 0.05f;
    float reach = 3.0f;
    if (d.x < 0) reach = std::min(reach, (origin.x - (lo.x + margin)) / -d.x);
    if (d.x > 0) reach = std::min(reach, (hi.x - margin - origin.x) / d.x);
    if (d.y > 0) reach = std::min(reach, (hi.y - margin - origin.y) / d.y);
    reach = std::max(reach, 0.02f);
    return cam->WorldToScreenPoint(engine::Vector3(origin + d * reach));
}

std::optional<float> ChooseAim(const engine::Scene& scene) {
    const GameParts* parts = GameParts::Of(scene);
    auto field = parts ? ReadField(*parts) : std::nullopt;
    if (!field) return std::nullopt;
    float bestAngle = 0, bestScore = -1;
    for (int a = 0; a <= 2 * static_cast<int>(AIM_LIMIT); ++a) {
        // Outwards from straight up, left before right: ties go to the steeper shot.
        const int k = (a + 1) / 2;
        const float angle = static_cast<float>(a % 2 ? k : -k);
        const float s = ScoreShot(*field, angle);
        if (s > bestScore + 1e-4f) {
            bestScore = s;
            bestAngle = angle;
        }
    }
    return bestAngle;
}

int RunAutoplay(engine::Engine& engine, int games, std::ostream& out, AutoplayTiming* timing) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point runStart = Clock::now();
    double stepSeconds = 0;
    // A volley that lasts longer than this (game time) is taken as hung.
    constexpr double VOLLEY_PATIENCE_SECONDS = 20 * 60;
    constexpr int IDLE_FRAMES_BEFORE_AIM = 3;
    constexpr uint64_t BUTTON_SCAN_FRAMES = 30; // half a second
    int status = 0;
    int played = 0;
    int turns = 0, maxBalls = 0, idle = 0;
    uint64_t frames = 0;
    double cpuStart = ThreadCpuMs();
    double volleyStart = -1, longestVolley = 0;
    bool gameRunning = false, stuck = false;

    // The loaded game scene's parts, looked up again when a scene load replaced them.
    engine::Ref<GameParts> parts;

    auto step = [&] {
        if (timing) {
            const Clock::time_point t0 = Clock::now();
            engine.Step();
            stepSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
            ++timing->frames;
        } else {
            engine.Step();
        }
        ++frames;
    };
    auto finishGame = [&] {
        const double cpu = ThreadCpuMs() - cpuStart;
        nlohmann::ordered_json line;
        line["score"] = parts && parts->score ? parts->score->score() : 0;
        line["turns"] = turns;
        line["maxBalls"] = maxBalls;
        line["frames"] = frames;
        line["cpuMsPerFrame"] = frames ? std::round(cpu / static_cast<double>(frames) * 1e4) / 1e4 : 0.0;
        line["longestVolleySeconds"] = std::round(longestVolley * 100) / 100;
        if (stuck) line["stuck"] = true;
        out << line.dump() << "\n" << std::flush;
        ++played;
        gameRunning = false;
    };
    auto startGame = [&] {
        turns = 0;
        maxBalls = 0;
        frames = 0;
        idle = 0;
        longestVolley = 0;
        volleyStart = -1;
        stuck = false;
        cpuStart = ThreadCpuMs();
        gameRunning = true;
    };

    // Frames spent on a screen waiting for its button; past NAVIGATION_PATIENCE the
    // bot starts the game itself (a scene without screens).
    constexpr int NAVIGATION_PATIENCE = 300;
    int navigating = 0;
    // Frames the bot waits for the continue video to end (a minute of play).
    constexpr int CONTINUE_PATIENCE_FRAMES = 60 * 60;
    int continueWait = 0;
    while (!engine.quitRequested() && (games <= 0 || played < games)) {
        if (!parts) parts = GameParts::Of(engine.scene());
        GameManager* gm = parts ? parts->game.Get() : nullptr;
        if (!gm) {
            step();
            continue;
        }
        // Buttons are looked for a few times a second, not every frame: walking the
        // canvases costs more than the bot's own thinking.
        const bool scanButtons = engine::Time::frameCount() % BUTTON_SCAN_FRAMES == 0;
        // One walk of the canvases serves every look of this frame.
        const Offered offered = scanButtons ? engine::ui::EventSystem::OfferedButtons() : Offered{};
        if (auto* gate = VpnCheckerController::instanceIfAny(); gate && !gate->isTestPassed()) {
            if (gate->refusalCount() >= MAX_GATE_REFUSALS) {
                engine::LogError("Autoplay: the VPN gate refused play " +
                                 std::to_string(gate->refusalCount()) +
                                 " times (a VPN interface is up and the stats server did not let this "
                                 "player through, or could not be reached); the bot gives up");
                status = EXIT_GATE_REFUSED;
                break;
            }
            // A tap on the overlay would only start the test again.
            if (scanButtons) ClickDialog(offered);
            step();
            continue;
        }
        if ((scanButtons &&
             (ClickDialog(offered) || Click(engine::ui::EventSystem::FindOffered(offered, "Ad/Close")))) ||
            CloseStoppingScreen(*parts)) {
            step();
            continue;
        }
        // The continue offer is taken whenever it shows (so soak runs cover that
        // path): the game goes on after the video, as the same game.
        if (auto* chance = parts->chance.Get(); chance && chance->isPanelShown()) {
            if (ClickButton("OneMoreChanceButton")) continueWait = CONTINUE_PATIENCE_FRAMES;
            step();
            continue;
        }
        if (continueWait > 0) {
            // The video runs; its reward brings the game back, its failure the
            // game-over screen.
            const bool over = engine::ui::EventSystem::FindActiveButton("RestartButton") != nullptr;
            if (gm->gameState == GameManager::GameState::game || over) {
                continueWait = 0;
            } else {
                --continueWait;
                step();
                continue;
            }
        }
        if (gm->gameState == GameManager::GameState::gameover && gameRunning) {
            finishGame();
            navigating = 0;
            continue;
        }
        if (gm->gameState != GameManager::GameState::game) {
            // Decline the continue offer, then play again; from the menu, play.
            const bool clicked = gm->gameState == GameManager::GameState::gameover
                                     ? ClickButton("GameOverButton") || ClickButton("RestartButton")
                                     : ClickButton("PlayButton");
            if (clicked) navigating = 0;
            if (++navigating > NAVIGATION_PATIENCE) {
                gm->StartGame();
                navigating = 0;
            }
            step();
            continue;
        }
        navigating = 0;
        if (!gameRunning) startGame();
        if (parts->shooter) maxBalls = std::max(maxBalls, parts->shooter->ammos);
        const bool inFlight = BallsInFlight(*parts) > 0 || (parts->shooter && parts->shooter->isShooting);
        if (inFlight) {
            idle = 0;
            if (volleyStart < 0) volleyStart = engine::Time::timeAsDouble();
            const double lasted = engine::Time::timeAsDouble() - volleyStart;
            longestVolley = std::max(longestVolley, lasted);
            if (lasted > VOLLEY_PATIENCE_SECONDS) {
                engine::LogError("Autoplay: a volley did not end within " +
                                 std::to_string(static_cast<int>(VOLLEY_PATIENCE_SECONDS)) +
                                 " s; the game is abandoned");
                stuck = true;
                status = 1;
                finishGame();
                gm->StartGame();
                continue;
            }
            if (scanButtons) Click(engine::ui::EventSystem::FindOffered(offered, "FastForwardButton"));
            step();
            continue;
        }
        volleyStart = -1;
        const bool settled = gm->gameState == GameManager::GameState::game && parts->rows &&
                             !parts->rows->isScrollingRows && parts->mainBall &&
                             parts->mainBall->gameObject()->activeInHierarchy();
        idle = settled ? idle + 1 : 0;
        if (idle < IDLE_FRAMES_BEFORE_AIM) {
            step();
            continue;
        }
        auto angle = ChooseAim(engine.scene());
        auto point = angle ? AimScreenPoint(engine.scene(), *angle) : std::nullopt;
        if (!point) {
            step();
            continue;
        }
        Press(*point);
        step();
        Release(*point);
        step();
        ++turns;
        idle = 0;
    }
    if (timing) {
        const double total = std::chrono::duration<double>(Clock::now() - runStart).count();
        timing->stepSeconds += stepSeconds;
        timing->botSeconds += total - stepSeconds;
    }
    return status;
}

} // namespace Zentrix::Scripts
