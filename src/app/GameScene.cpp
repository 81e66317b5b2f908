/*
 * Builds the whole game scene in code from the tuning in game.json, falling back to a built-in
 * value wherever the file's is unusable. BuildGameScene makes the playfield first, then the shop
 * and the screens, and collects the main components in one GameParts object. HandOver then passes
 * those parts to the game manager and the save controller, so it has to run after the builders
 * that fill them. RegisterGameScene makes all this the "Game" scene and adds a state report, which
 * reads the same GameParts. The auto-start and volley settings are file-wide variables read during
 * building, so they must be set before the scene is built.
 */
#include "app/GameScene.h"
#include "app/PlayfieldWiring.h"
#include "app/ScreensBuilder.h"
#include "app/ShopBuilder.h"

#include "app/SceneNeeds.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "engine/Log.h"
#include "engine/json/Json.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Render.h"
#include "engine/runtime/StateReport.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"
#include "game/progress/SaveStateController.h"
#include "game/progress/ScoreHandler.h"
#include "game/progress/ShopHandler.h"
#include "game/rows/BounceBonus.h"
#include "game/rows/Brick.h"
#include "game/rows/Coin.h"
#include "game/rows/ColorsManager.h"
#include "game/rows/GraphicEffectsContainer.h"
#include "game/rows/HitParticle.h"
#include "game/rows/HorizontalBonus.h"
#include "game/rows/PickupVisuals.h"
#include "game/rows/PlusBonus.h"
#include "game/rows/Row.h"
#include "game/rows/RowObject.h"
#include "game/rows/RowsGenerator.h"
#include "game/rows/RowsManager.h"
#include "game/rows/VerticalBonus.h"
#include "game/session/BottomBound.h"
#include "game/session/GameBounds.h"
#include "game/session/GameManager.h"
#include "game/session/GameOverBound.h"
#include "game/session/OneMoreChanceController.h"
#include "game/session/Tag.h"
#include "game/shooting/AimGuide.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/AvailableBallsText.h"
#include "game/shooting/Ball.h"
#include "game/shooting/BallSprite.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/Character.h"
#include "game/shooting/DragHandler.h"
#include "game/shooting/DragTresholdFixer.h"
#include "game/shooting/HelpLine.h"
#include "game/shooting/MainBall.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/ShootHandler.h"
#include "game/shooting/StuckFixer.h"
#include "game/shooting/TouchPoint.h"
#include "ui/GUIManager.h"
#include "ui/SoundButton.h"
#include "ui/SoundsManager.h"
#include "ui/TutorialGUI.h"
#include "ui/fitting/FastForwardButtonPosSetter.h"
#include "ui/fitting/ScreenScaler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace Zentrix::Scripts {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vector3;

// Read once, at the end of BuildPlayfield: changing it later has no effect on a scene that is
// already built.
bool g_autoStart = false;
// Number of balls the shooter starts with; SetGameVolley keeps it at 1 or more.
int g_startBalls = 1;
float g_shootInterval = 0; // 0: the tuning file's

// ---- tuning file -------------------------------------------------------------------

std::optional<Color> ParseColor(const engine::Json& v) {
    // Takes "#RRGGBB" (7 characters) or "#RRGGBBAA" (9). "#FF8000" gives 255, 128, 0 and keeps the
    // preset alpha of 255, so a colour without alpha is opaque. Any other value, a non-string
    // included, ends as nullopt, which the callers report as a bad setting.
    auto s = engine::JsonToString(v);
    if (!s || (s->size() != 7 && s->size() != 9) || (*s)[0] != '#') return std::nullopt;
    unsigned r = 0, g = 0, b = 0, a = 255;
    // sscanf's %2x would also accept a blank or a sign in place of a digit, so "#+1+2+3" would
    // pass as a colour without this check.
    for (char c : s->substr(1))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    if (s->size() == 7 && std::sscanf(s->c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) return std::nullopt;
    if (s->size() == 9 && std::sscanf(s->c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) != 4) return std::nullopt;
    return Color::RGBA8(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                        static_cast<uint8_t>(a));
}

// Reads settings by dotted path into fields that already hold their defaults. The readers share
// one rule: a missing key leaves the field alone silently, a bad value leaves it alone and is
// logged, and a list is taken whole or not at all. It keeps a reference to the JSON root, which
// therefore has to outlive the reader.
struct ConfigReader {
    const engine::Json& root;
    std::string file;

    // Returns void, as the readers do, so that they can log and leave in one statement with
    // "return Bad(...)".
    void Bad(const std::string& path, const std::string& expected) const {
        engine::LogError("GameScene: " + file + ": \"" + path + "\" must be " + expected +
                         "; the default is kept");
    }
    void Float(const std::string& path, float& out) const {
        const engine::Json* v = engine::FindJsonPath(root, path);
        if (!v) return;
        auto d = engine::JsonToDouble(*v);
        if (!d || !std::isfinite(*d)) return Bad(path, "a number");
        out = static_cast<float>(*d);
    }
    // Reads into a copy that starts as the default. When the key is missing, or Float has refused
    // and logged the value, v is still the positive default and passes quietly, so a mistake is
    // logged once. When the file says 0 or -2, Float accepts it, the test here fails, and out
    // keeps its old value.
    void PositiveFloat(const std::string& path, float& out) const {
        float v = out;
        Float(path, v);
        if (v > 0)
            out = v;
        else
            Bad(path, "a number above 0");
    }
    void Int(const std::string& path, int& out, int min, int max) const {
        const engine::Json* v = engine::FindJsonPath(root, path);
        if (!v) return;
        // The range is checked on the 64-bit value, before the cast: a number too large for int is
        // refused rather than cut down to one that happens to fit. Both ends of the range are
        // allowed.
        auto i = engine::JsonToInt64(*v);
        if (!i || *i < min || *i > max)
            return Bad(path, "an integer in " + std::to_string(min) + ".." + std::to_string(max));
        out = static_cast<int>(*i);
    }
    void Col(const std::string& path, Color& out) const {
        const engine::Json* v = engine::FindJsonPath(root, path);
        if (!v) return;
        auto c = ParseColor(*v);
        if (!c) return Bad(path, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        out = *c;
    }
    // Collects the keys in a list of its own, so one bad key drops the whole gradient from the
    // file and not half of it. A value that is no array leaves that list empty and gets the same
    // message as an empty array. An empty gradient must not get through, because MakeTemplates and
    // BuildPlayfield call front() and back() on the result.
    void Gradient(const std::string& path, std::vector<GameSceneConfig::ColorKey>& out) const {
        const engine::Json* v = engine::FindJsonPath(root, path);
        if (!v) return;
        std::vector<GameSceneConfig::ColorKey> keys;
        if (v->is_array())
            for (const auto& k : *v) {
                auto t = k.is_object() ? engine::JsonGet<double>(k, "time") : std::nullopt;
                auto c = k.is_object() && k.contains("color") ? ParseColor(k["color"]) : std::nullopt;
                if (!t || !c || *t < 0 || *t > 1)
                    return Bad(path, "a list of {\"time\": 0..1, \"color\": \"#RRGGBB\"}");
                keys.push_back({static_cast<float>(*t), *c});
            }
        if (keys.empty()) return Bad(path, "a non-empty list of colour keys");
        // The file may list its keys in any order. After sorting, front() is the key with the
        // lowest time and back() the one with the highest; the stable sort keeps two keys with the
        // same time in file order, so a hard colour step stays the way it was written.
        std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
        out = std::move(keys);
    }
    void Spawn(const std::string& path, std::vector<GameSceneConfig::SpawnEntry>& out) const {
        const engine::Json* v = engine::FindJsonPath(root, path);
        if (!v) return;
        // These names must equal what RowObject::TypeName returns, since BuildPlayfield finds the
        // template for an entry by comparing the two. EMPTY is the exception: no template is made
        // for it.
        static const std::vector<std::string> kinds{
            "BRICK", "COIN", "HORIZONTALBONUS", "VERTICALBONUS", "BOUNCEBONUS", "PLUS", "EMPTY"};
        std::vector<GameSceneConfig::SpawnEntry> entries;
        if (!v->is_array()) return Bad(path, "a list of {\"kind\", \"weight\"}");
        for (const auto& e : *v) {
            auto kind = e.is_object() ? engine::JsonGet<std::string>(e, "kind") : std::nullopt;
            auto weight = e.is_object() ? engine::JsonGet<int>(e, "weight") : std::nullopt;
            if (!kind || std::find(kinds.begin(), kinds.end(), *kind) == kinds.end() || !weight ||
                *weight < 0)
                return Bad(
                    path,
                    "a list of {\"kind\": BRICK|COIN|HORIZONTALBONUS|VERTICALBONUS|BOUNCEBONUS|PLUS|EMPTY, "
                    "\"weight\": integer >= 0}");
            entries.push_back({*kind, *weight});
        }
        // Reached only when every entry was good. An empty list is accepted and replaces the
        // default table with nothing; a weight of 0 is accepted too.
        out = std::move(entries);
    }
};

// ---- building blocks ---------------------------------------------------------------

SceneObject* Wall(engine::Scene& s, SceneObject* parent, const char* name, Vector3 pos, engine::Vector2 size,
                  Color color) {
    // pos is the centre of the wall, not a corner. Collider and picture get the same size, so what
    // the player sees is exactly where balls bounce. The drawing order of -5 puts walls behind the
    // game-over line (-4) and the bricks (0).
    SceneObject* o = s.CreateObject(name, parent);
    o->transform.SetPosition(pos);
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->size = size;
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->shape = engine::Shape::box;
    sprite->size = size;
    sprite->color = color;
    sprite->sortingOrder = -5;
    return o;
}

// The row objects' picture and label sit on children so that clips can scale them
// without touching the object scale the generator gives every cell.
SceneObject* Child(engine::Scene& s, SceneObject* parent, const char* name) {
    // Follows the parent's kind: a child of a template is made as a template too, so Picture can
    // be used both for templates and for objects that are in play from the start.
    return parent->isTemplate() ? s.CreateTemplate(name, parent) : s.CreateObject(name, parent);
}

// Sets the scale and does not multiply it, so a child's own scale is lost on the first sample.
// Size a picture or label through its renderer instead.
void ScaleChildren(SceneObject& o, float k) {
    for (auto* c : o.children())
        c->transform.SetLocalScale({k, k, 1});
}

// A growth that starts fast and slows down towards full size. With from = 0.3, t = 0 gives a scale
// of 0.3, t = 0.5 gives e = 0.75 and so 0.3 + 0.7 * 0.75 = 0.825, and t = 1 gives exactly 1, so
// the children are left at normal size when the clip is done.
engine::AnimationClip PopClip(const char* name, float duration, float from) {
    engine::AnimationClip clip;
    clip.name = name;
    clip.duration = duration;
    clip.sample = [from](SceneObject& o, float t) {
        float e = 1 - (1 - t) * (1 - t);
        ScaleChildren(o, from + (1 - from) * e);
    };
    return clip;
}

// Half a sine wave: the children shrink from 1 to 0.88 at t = 0.5 and are back at 1 at t = 1. It
// begins and ends at full size, so it leaves no lasting change behind.
engine::AnimationClip HitClip() {
    engine::AnimationClip clip;
    clip.name = Brick::CLIP_HIT;
    clip.duration = 0.12f;
    clip.sample = [](SceneObject& o, float t) {
        ScaleChildren(o, 1 - 0.12f * std::sin(t * engine::math::PI));
    };
    return clip;
}

// Makes a child object with one sprite and returns the sprite, so callers can adjust what the
// arguments do not cover. The thickness of 0.08 is a preset: the launcher ring, for instance,
// replaces it with a thinner one.
engine::SpriteRenderer* Picture(engine::Scene& s, SceneObject* parent, const char* name, engine::Shape shape,
                                engine::Vector2 size, Color color, int order) {
    SceneObject* o = Child(s, parent, name);
    auto* sprite = o->AddComponent<engine::SpriteRenderer>();
    sprite->shape = shape;
    sprite->size = size;
    sprite->color = color;
    sprite->sortingOrder = order;
    sprite->thickness = 0.08f;
    return sprite;
}

// byKind holds the brick as well as the pickups, so a loop over it reaches every row object kind
// that has a template; row is the empty carrier and is not part of it.
struct Templates {
    SceneObject* row = nullptr;
    SceneObject* brick = nullptr;
    std::map<RowObject::ObjectType, SceneObject*> byKind;
};

Templates MakeTemplates(engine::Scene& s, const GameSceneConfig& c) {
    Templates t;
    t.row = s.CreateTemplate("Row");
    t.row->AddComponent<Row>()->moveDownVelocity = c.moveDownVelocity;

    // The particle has to exist before the brick, which keeps a pointer to it in
    // hitParticlePrefab.
    SceneObject* particle = s.CreateTemplate("HitParticle");
    particle->AddComponent<HitParticle>()->time = c.hitParticleSeconds;
    Picture(s, particle, "Ring", engine::Shape::ring, {0.35f, 0.35f}, Color(1, 1, 1, 0.6f), 20);

    // Brick: the tagged object carries the collider and the (kinematic) body.
    SceneObject* brick = s.CreateTemplate("Brick");
    brick->AddComponent<Tag>(Tag::BRICK);
    brick->AddComponent<RowObject>();
    auto* b = brick->AddComponent<Brick>();
    auto* body = brick->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::BodyType::kinematicBody;
    auto* brickBox = brick->AddComponent<engine::BoxCollider2D>();
    // One unit each way, like the picture below: the scale the generator gives the cell then sizes
    // collider and picture together, and the two stay matched for any number of columns.
    brickBox->size = {1, 1};
    brickBox->tag = Tag::BRICK_ID;
    auto* anim = brick->AddComponent<engine::Animator>();
    // The clips carry the names CLIP_SPAWN and CLIP_HIT defined by Brick, so both sides share one
    // spelling.
    anim->clips = {PopClip(Brick::CLIP_SPAWN, 0.22f, 0.3f), HitClip()};
    auto* picture =
        Picture(s, brick, "Visual", engine::Shape::roundedBox, {1, 1}, c.blockGradient.front().color, 0);
    picture->cornerRadius = 0.14f;
    SceneObject* label = Child(s, brick, "LifeText");
    auto* text = label->AddComponent<engine::TextRenderer>();
    text->color = c.lifeTextColor;
    text->fontSize = 0.42f;
    text->sortingOrder = 1;
    b->spriteRenderer = picture;
    b->lifeText = text;
    b->hitParticlePrefab = particle;
    t.brick = brick;
    t.byKind[RowObject::ObjectType::BRICK] = brick;

    auto pickup = [&](const char* name, RowObject::ObjectType type, Color color) {
        SceneObject* o = s.CreateTemplate(name);
        o->AddComponent<RowObject>();
        // Starts from the default style of the kind and replaces just the colour, the one part of
        // a pickup's look that the tuning file sets. Storing the object in byKind is what makes
        // the kind available to the spawn table and the prefab list.
        PickupStyle style = DefaultPickupStyle(type);
        style.color = color;
        DecoratePickupTemplate(o, type, style);
        t.byKind[type] = o;
    };
    pickup("PlusBonus", RowObject::ObjectType::PLUS, c.plusColor);
    pickup("Coin", RowObject::ObjectType::COIN, c.coinColor);
    pickup("HorizontalBonus", RowObject::ObjectType::HORIZONTALBONUS, c.laserColor);
    pickup("VerticalBonus", RowObject::ObjectType::VERTICALBONUS, c.laserColor);
    pickup("BounceBonus", RowObject::ObjectType::BOUNCEBONUS, c.bounceColor);
    return t;
}

// Copies the keys in the order they have, so the list must already be sorted by time, as
// ConfigReader::Gradient leaves it. The two members change places on the way: a ColorKey has the
// time first, a gradient key the colour.
engine::Gradient ToGradient(const std::vector<GameSceneConfig::ColorKey>& keys) {
    engine::Gradient g;
    for (const auto& k : keys)
        g.keys.push_back({k.color, k.time});
    return g;
}

// ---- the shooting side ------------------------------------------------------------

// The ball template: the tagged object carries the body (not simulated while it waits
// at the launch point) and the Ball; the picture and the collider sit on children.
SceneObject* BallTemplate(engine::Scene& s, SceneObject* mainBall, const GameSceneConfig& c) {
    // Made with CreateObject and not CreateTemplate, because this ball is also the one seen
    // waiting at the launch point.
    SceneObject* ball = s.CreateObject("Ball", mainBall);
    ball->AddComponent<Tag>(Tag::BALL);
    auto* body = ball->AddComponent<engine::Rigidbody2D>();
    body->bodyType = engine::BodyType::kinematicBody;
    body->mass = c.ballMass;
    // No damping, no gravity and no rotation: between two contacts nothing changes the ball's
    // speed or direction, so it flies in a straight line, which the aim guide's straight line
    // relies on.
    body->linearDamping = 0;
    body->angularDamping = 0;
    body->gravityScale = 0;
    body->fixedRotation = true;
    // In flight the ball is carried by the engine's swept-circle solver: exact against
    // walls and bricks at any speed, balls meeting balls once per pair, hundreds of
    // balls within a frame. Should it ever fall back to Box2D, it is continuous against
    // walls and bricks there too, not a bullet against other balls.
    body->sweptCircle = true;
    body->bullet = false;
    body->SetSimulated(false);
    auto* b = ball->AddComponent<Ball>();
    b->velocity = c.launchForce;
    b->pointerReturnVelocity = c.returnVelocity;
    SceneObject* picture = s.CreateObject("BallSprite", ball);
    picture->AddComponent<BallSprite>();
    auto* sprite = picture->AddComponent<engine::SpriteRenderer>();
    sprite->shape = engine::Shape::circle;
    // size is the full width of the picture, hence twice the radius; the circle collider below
    // takes the radius itself. The two must change together, or balls would bounce before or after
    // they appear to touch.
    sprite->size = {2 * c.ballRadius, 2 * c.ballRadius};
    sprite->color = c.ballColor;
    sprite->sortingOrder = 5;
    SceneObject* collider = s.CreateObject("Collider", ball);
    auto* circle = collider->AddComponent<engine::CircleCollider2D>();
    circle->radius = c.ballRadius;
    // Full bounce without friction, so a ball leaves a wall as fast as it came and at the mirrored
    // angle.
    circle->bounciness = 1;
    circle->friction = 0;
    circle->tag = Tag::BALL_ID;
    // Two balls meet once: the engine answers the first meeting of a pair itself.
    circle->bounceOnce = true;
    return ball;
}

// The launch point with its arrow and dotted help line (both grow out of it).
Pointer* BuildPointer(engine::Scene& s, const GameSceneConfig& c) {
    SceneObject* pointer = s.CreateObject("Pointer");
    // Same spot as the Character object, so the arrow, the dots and the waiting ball start out
    // from one point.
    pointer->transform.SetPosition({0, c.launchY});
    auto* launchPoint = pointer->AddComponent<Pointer>();

    SceneObject* arrow = s.CreateObject("Arrow", pointer);
    arrow->AddComponent<Arrow>();
    SceneObject* head = s.CreateObject("ArrowSprite", arrow);
    // The arrow shape points along its x axis: turned to point along the aim.
    head->transform.SetLocalPosition({0, 0.72f});
    head->transform.SetLocalRotation(90);
    auto* arrowSprite = head->AddComponent<engine::SpriteRenderer>();
    arrowSprite->shape = engine::Shape::arrow;
    arrowSprite->size = {1.0f, 0.36f};
    arrowSprite->color = c.arrowColor;
    arrowSprite->sortingOrder = 6;

    SceneObject* line = s.CreateObject("HelpLine", pointer);
    line->AddComponent<HelpLine>();
    // The dots get smaller and fainter with distance. The first sits at 1.6 with size 0.085 and
    // 0.75 of the arrow's alpha; the last (i = 15) sits at 7.9 with size 0.04 and 0.225 of the
    // alpha. The alpha factor drops below 0 from i = 22 and the size from i = 29, so a longer line
    // needs smaller steps.
    constexpr int DOTS = 16;
    for (int i = 0; i < DOTS; ++i) {
        SceneObject* dot = s.CreateObject("Dot", line);
        dot->transform.SetLocalPosition({0, 1.6f + 0.42f * static_cast<float>(i)});
        auto* d = dot->AddComponent<engine::SpriteRenderer>();
        d->shape = engine::Shape::circle;
        const float r = 0.085f - 0.003f * static_cast<float>(i);
        d->size = {r, r};
        Color col = c.arrowColor;
        col.a *= 0.75f - 0.035f * static_cast<float>(i);
        d->color = col;
        d->sortingOrder = 6;
    }
    return launchPoint;
}

// The figure at the launch point: a launcher ring, the waiting ball (the template every
// fired ball is copied from) and the ball counter below it. Returns the ball's collider.
engine::Collider* BuildCharacter(engine::Scene& s, const GameSceneConfig& c, GameParts& parts) {
    SceneObject* character = s.CreateObject("Character");
    character->transform.SetPosition({0, c.launchY});
    character->AddComponent<Character>();
    auto* ring = Picture(s, character, "Figure", engine::Shape::ring,
                         {2 * c.ballRadius + 0.16f, 2 * c.ballRadius + 0.16f}, c.arrowColor, 4);
    // Only the alpha is changed, after Picture has copied the arrow's colour into the sprite, so
    // the ring follows the tuned arrow colour but stays paler.
    ring->color.a = 0.55f;
    ring->thickness = 0.035f;

    SceneObject* mainBall = s.CreateObject("MainBall", character);
    parts.mainBall = mainBall->AddComponent<MainBall>();
    // The collider sits on a child of the ball object, so it is looked up through the children.
    // The caller passes it on to the aim guide.
    engine::Collider* ballCollider =
        BallTemplate(s, mainBall, c)->GetComponentInChildren<engine::Collider>(true);

    // Beside the launcher ring, clear of it, at the launch height.
    SceneObject* counter = s.CreateObject("AvailableBallsText", character);
    // Half the width of the ring made above: (2 * ballRadius + 0.16) / 2 = ballRadius + 0.08. If
    // the ring's margin changes, this has to follow, or the counter no longer keeps its distance.
    const float ringRadius = c.ballRadius + 0.08f;
    counter->transform.SetLocalPosition({ringRadius + 0.26f, 0});
    auto* label = counter->AddComponent<engine::TextRenderer>();
    label->text = "x1";
    label->color = c.arrowColor;
    label->fontSize = 0.2f;
    label->sortingOrder = 12;
    counter->AddComponent<AvailableBallsText>();
    return ballCollider;
}

// The aim guide: a thin line to the first wall or brick along the aim, a ghost ball
// there and a short rebound (drawn with the help line's dots).
void BuildAimGuide(engine::Scene& s, const GameSceneConfig& c, engine::Collider* ballCollider) {
    SceneObject* root = s.CreateObject("AimGuide");
    auto* guide = root->AddComponent<AimGuide>();
    // The guide works with the waiting ball's own collider and radius, so it describes the same
    // circle that will fly.
    guide->ballCollider = ballCollider;
    guide->ballRadius = c.ballRadius;
    auto sprite = [&](const char* name, engine::Shape shape, engine::Vector2 size, Color color) {
        auto* sp = s.CreateObject(name, root)->AddComponent<engine::SpriteRenderer>();
        sp->shape = shape;
        sp->size = size;
        sp->color = color;
        sp->sortingOrder = 6;
        sp->thickness = 0.03f;
        return sp;
    };
    Color line = c.arrowColor;
    line.a = 0.3f;
    Color ghost = c.ballColor;
    ghost.a = 0.7f;
    Color rebound = c.arrowColor;
    rebound.a = 0.45f;
    // The sprites take guide->thickness for their height, so guide must exist before them and its
    // thickness must be set before this point to have an effect.
    guide->line = sprite("GuideLine", engine::Shape::box, {1, guide->thickness}, line);
    guide->ghost = sprite("GhostBall", engine::Shape::ring, {2 * c.ballRadius, 2 * c.ballRadius}, ghost);
    guide->rebound = sprite("GuideRebound", engine::Shape::box, {1, guide->thickness}, rebound);
}

// The event system and the fast-forward button on a canvas of its own, in the band
// below the field (hidden until balls have flown for a while).
engine::ui::Button* BuildControls(engine::Scene& s, const GameSceneConfig& c) {
    s.CreateObject("EventSystem")->AddComponent<engine::ui::EventSystem>();
    s.CreateObject("DragTresholdFixer")->AddComponent<DragTresholdFixer>();
    auto* canvas = engine::ui::UiFactory::CreateCanvas(s, "GameControls", 10);
    // The canvas scaler is fetched from the canvas that was just created; expand replaces whatever
    // mode the factory chose.
    canvas->GetComponent<engine::ui::CanvasScaler>()->screenMatchMode =
        engine::ui::CanvasScaler::ScreenMatchMode::expand;
    SceneObject* root = canvas->gameObject();
    auto* ff = engine::ui::UiFactory::CreateButton(root, "FastForwardButton", {300, 120}, c.fastForwardColor,
                                                   "", 48, {0, 92});
    auto* rect = ff->GetComponent<engine::ui::RectTransform>();
    // Bottom centre; FastForwardButtonPosSetter fits its height to the band under the field.
    rect->SetAnchors({0.5f, 0}, {0.5f, 0});
    ff->gameObject()->AddComponent<FastForwardButtonPosSetter>();
    if (auto* img = ff->GetComponent<engine::ui::Image>()) {
        img->shape = engine::Shape::roundedBox;
        img->cornerRadius = 30;
    }
    for (int i = 0; i < 2; ++i) {
        // The two triangles stand at x = -22 and x = 22, evenly about the middle of the button,
        // and are turned by -90 degrees to form the fast-forward sign.
        auto* tri = engine::ui::UiFactory::CreateImage(ff->gameObject(), "Chevron", {44, 52}, c.arrowColor,
                                                       engine::Shape::triangle,
                                                       {-22.0f + 44.0f * static_cast<float>(i), 0});
        // The pictures lie on top of the button, so they must not catch the pointer themselves;
        // the press has to reach the button.
        tri->raycastTarget = false;
        tri->gameObject()->transform.SetLocalRotation(-90);
    }
    // Built hidden. The button goes back to BuildShooting, which gives it to the shooter as
    // _fastForvardTrigger.
    ff->gameObject()->SetActive(false);
    return ff;
}

void BuildShooting(engine::Scene& s, const GameSceneConfig& c, GameParts& parts) {
    parts.pointer = BuildPointer(s, c);
    // The inner call runs first: BuildCharacter makes the ball, and the aim guide needs its
    // collider. It also fills parts.mainBall.
    BuildAimGuide(s, c, BuildCharacter(s, c, parts));
    parts.balls = s.CreateObject("BallsContainer")->AddComponent<BallsContainer>();
    auto* fastForward = BuildControls(s, c);
    auto* shooter = s.CreateObject("ShootHandler")->AddComponent<ShootHandler>();
    parts.shooter = shooter;
    // An interval set through SetGameVolley wins over the tuning file; 0 means none was set.
    shooter->shootRatio = g_shootInterval > 0 ? g_shootInterval : c.shootRatio;
    shooter->startAmmos = g_startBalls;
    shooter->_fastForvardTrigger = fastForward;
    s.CreateObject("StuckFixer")->AddComponent<StuckFixer>()->maxOnlyBoundHits = c.maxOnlyBoundHits;
    s.CreateObject("DragHandler")->AddComponent<DragHandler>();
    SceneObject* marker = s.CreateObject("TouchPoint");
    marker->AddComponent<TouchPoint>();
    // Order 7 draws the ring over the arrow, the dots and the aim guide, which use 6.
    Picture(s, marker, "Ring", engine::Shape::ring, {0.4f, 0.4f}, Color(1, 1, 1, 0.4f), 7);
}

// ---- until the main menu can start a game -------------------------------------------

class GameAutoStart : public engine::ComponentT<GameAutoStart> {
  public:
    engine::Ref<GameManager> game;

    // Run waits for a frame, so it is started as a task and does not hold up the start of the
    // other objects.
    void OnStart() override { StartTask(Run()); }

  private:
    engine::Task Run() {
        // One frame, so that a saved game restored at start has set the state first.
        co_await engine::NextFrame();
        // The reference is tested again after the wait, because the manager may be gone by then.
        // Any state other than menu means a game is already there, such as a restored one, and
        // starting another would throw it away.
        if (game && game->gameState == GameManager::GameState::menu) game->StartGame();
    }
};

// ---- state line -------------------------------------------------------------------

void ReportState(nlohmann::ordered_json& state) {
    // Adds nothing at all when there is no scene, no GameParts or no game manager. Past that
    // point, the keys for score, shooter and pointer are left out when their part is missing,
    // while rows, rowsMoving, ballsInFlight and save are written in any case, as empty, false or 0
    // if need be.
    const engine::Scene* scene = engine::Scene::Current();
    const GameParts* parts = scene ? GameParts::Of(*scene) : nullptr;
    if (!parts || !parts->game) return;
    state["gameState"] = GameManager::GameStateName(parts->game->gameState);
    if (auto* score = parts->score.Get()) {
        state["score"] = score->score();
        state["highScore"] = score->highScore();
        state["lifeTimeScore"] = score->lifeTimeScore();
        state["coins"] = score->specialPoints();
    }
    auto rows = nlohmann::ordered_json::array();
    if (auto* rm = parts->rows.Get())
        for (auto& row : rm->rows) {
            // Empty references in the list are passed over, here and among the row's objects
            // below, so the number of entries can be smaller than the size of the lists.
            if (!row) continue;
            nlohmann::ordered_json r;
            r["y"] = row->transform().position().y;
            auto objects = nlohmann::ordered_json::array();
            for (auto& o : row->rowObjects) {
                if (!o) continue;
                // x, life and double are taken from the data the object would save, so the state
                // line shows what a save would hold and not a separate reading.
                BlockSaveable b = o->GetSaveData();
                nlohmann::ordered_json jo;
                jo["type"] = RowObject::TypeName(o->objectType);
                jo["x"] = b.posx;
                jo["life"] = b.hp;
                jo["double"] = b.isDouble;
                objects.push_back(std::move(jo));
            }
            r["objects"] = std::move(objects);
            rows.push_back(std::move(r));
        }
    state["rows"] = std::move(rows);
    // Rows still moving down: the turn has not completed (nor been committed) yet.
    state["rowsMoving"] = parts->rows && parts->rows->isScrollingRows;
    if (auto* shooter = parts->shooter.Get()) {
        state["ammos"] = shooter->ammos;
        state["isShooting"] = shooter->isShooting;
        state["fastForward"] = shooter->isSpeedUp();
    }
    // Counts the children of the BallsContainer; the waiting ball hangs below MainBall and is not
    // counted.
    state["ballsInFlight"] = parts->balls ? parts->balls->childCount() : 0;
    if (auto* pointer = parts->pointer.Get()) state["pointerX"] = pointer->transform().position().x;
    auto* save = parts->save.Get();
    // held tells whether the controller has save text in memory, stored whether IsSaveAvailable
    // finds a save. The two can differ, so both are reported; without a controller both are false.
    state["save"] = {{"held", save && !save->json.empty()}, {"stored", save && save->IsSaveAvailable()}};
}

} // namespace

// ---- config -------------------------------------------------------------------------

std::filesystem::path GameSceneConfig::DefaultFile() {
    return Settings::FindDataFolder() / "game.json";
}

// Has no failure result: with an unreadable file, or one whose root is no object, the caller gets
// the complete built-in tuning, and a single bad setting costs just that setting. What went wrong
// is in the log.
GameSceneConfig GameSceneConfig::Load(const std::filesystem::path& file) {
    GameSceneConfig c;
    std::string error;
    auto root = engine::ParseJsonFile(file, &error);
    if (!root || !root->is_object()) {
        engine::LogError("GameScene: " + file.string() + " cannot be used (" +
                         (root ? "not an object" : error) + "); the built-in tuning is used");
        return c;
    }
    // Messages name the file without its folder. root stays alive until the function returns,
    // which the reference inside rd depends on.
    ConfigReader rd{*root, file.filename().string()};
    rd.PositiveFloat("camera.orthographicSize", c.orthographicSize);
    rd.Col("camera.background", c.background);
    rd.PositiveFloat("playfield.innerWidth", c.innerWidth);
    rd.PositiveFloat("playfield.wallThickness", c.wallThickness);
    rd.Float("playfield.ceilingLowerFace", c.ceilingLowerFace);
    rd.Float("playfield.bottomWallTopFace", c.bottomWallTopFace);
    rd.Float("playfield.launchY", c.launchY);
    rd.Float("playfield.gameOverLine", c.gameOverLine);
    rd.Col("playfield.wallColor", c.wallColor);
    // At least one column, so that a row can be divided into cells; the upper limit keeps a typing
    // error from producing an enormous row.
    rd.Int("rows.columns", c.columns, 1, 32);
    rd.Float("rows.gap", c.gap);
    rd.PositiveFloat("rows.moveDownVelocity", c.moveDownVelocity);
    rd.Spawn("spawnTable", c.spawnTable);
    rd.Gradient("colors.block", c.blockGradient);
    rd.Gradient("colors.double", c.doubleGradient);
    rd.Col("colors.lifeText", c.lifeTextColor);
    rd.Col("colors.plus", c.plusColor);
    rd.Col("colors.coin", c.coinColor);
    rd.Col("colors.laser", c.laserColor);
    rd.Col("colors.bounce", c.bounceColor);
    rd.Col("colors.ball", c.ballColor);
    rd.PositiveFloat("hitParticle.seconds", c.hitParticleSeconds);
    rd.PositiveFloat("ball.mass", c.ballMass);
    rd.PositiveFloat("ball.radius", c.ballRadius);
    rd.PositiveFloat("ball.launchForce", c.launchForce);
    rd.PositiveFloat("ball.returnVelocity", c.returnVelocity);
    rd.PositiveFloat("shooting.shootRatio", c.shootRatio);
    rd.Int("shooting.maxOnlyBoundHits", c.maxOnlyBoundHits, 1, 1000000);
    rd.Col("colors.arrow", c.arrowColor);
    rd.Col("colors.fastForward", c.fastForwardColor);
    // Each height may be a fine number by itself and still not fit the others, so the order is
    // checked once they are all read. Launch line and game-over line must both lie between bottom
    // wall and ceiling, but are not compared with each other.
    if (!(c.bottomWallTopFace < c.launchY && c.launchY < c.ceilingLowerFace &&
          c.bottomWallTopFace < c.gameOverLine && c.gameOverLine < c.ceilingLowerFace)) {
        engine::LogError(
            "GameScene: " + file.filename().string() +
            ": the playfield heights must run bottom wall < launch line, game-over line < ceiling; "
            "the built-in playfield is used");
        // All four heights go back together. Replacing one alone could leave it on the wrong side
        // of another that came from the file. The remaining settings from the file are kept.
        GameSceneConfig d;
        c.ceilingLowerFace = d.ceilingLowerFace;
        c.bottomWallTopFace = d.bottomWallTopFace;
        c.launchY = d.launchY;
        c.gameOverLine = d.gameOverLine;
    }
    return c;
}

// ---- scene --------------------------------------------------------------------------

namespace {

// The playfield: camera, walls, game-over area, the game's managers, the templates,
// the shooting side and the screen manager.
void BuildPlayfield(engine::Scene& s, const GameSceneConfig& c, GameParts& parts) {
    SceneObject* cameraObject = s.CreateObject("Main Camera");
    cameraObject->transform.SetPosition({0, 0, -10});
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->orthographicSize = c.orthographicSize;
    camera->background = c.background;
    parts.camera = camera;

    parts.game = s.CreateObject("GameManager")->AddComponent<GameManager>();
    parts.score = s.CreateObject("ScoreHandler")->AddComponent<ScoreHandler>();
    auto* save = s.CreateObject("SaveStateController")->AddComponent<SaveStateController>();
    // A controller kept from an earlier game scene stays the one (this copy goes when
    // the scene activates): it is handed this scene's parts.
    SaveStateController* kept = SaveStateController::instanceIfAny();
    parts.save = kept ? kept : save;
    parts.sounds = s.CreateObject("SoundsManager")->AddComponent<SoundsManager>();

    // Walls: the inner faces frame innerWidth; the ceiling's lower face and the bottom
    // wall's top face are the ball limits.
    const float half = c.innerWidth * 0.5f;
    const float th = c.wallThickness;
    const float outerWidth = c.innerWidth + 2 * th;
    // The side walls reach one thickness past both limits, level with the outer faces of ceiling
    // and bottom. With limits 4 and -4 and thickness 0.5 they are 9 high and run from -4.5 to 4.5.
    // Together with outerWidth this makes the walls overlap in the corners, leaving no gap for a
    // ball.
    const float sideHeight = (c.ceilingLowerFace - c.bottomWallTopFace) + 2 * th;
    const float midY = (c.ceilingLowerFace + c.bottomWallTopFace) * 0.5f;
    SceneObject* boundsObject = s.CreateObject("GameBounds");
    boundsObject->AddComponent<Tag>(Tag::GAME_BOUNDS);
    auto* bounds = boundsObject->AddComponent<GameBounds>();
    parts.bounds = bounds;
    bounds->leftBound =
        Wall(s, boundsObject, "LeftBound", {-half - th * 0.5f, midY}, {th, sideHeight}, c.wallColor);
    bounds->rightBound =
        Wall(s, boundsObject, "RightBound", {half + th * 0.5f, midY}, {th, sideHeight}, c.wallColor);
    bounds->uppderBound = Wall(s, boundsObject, "UpperBound", {0, c.ceilingLowerFace + th * 0.5f},
                               {outerWidth, th}, c.wallColor);
    SceneObject* bottom = Wall(s, boundsObject, "BottomBound", {0, c.bottomWallTopFace - th * 0.5f},
                               {outerWidth, th}, c.wallColor);
    auto* bottomBound = bottom->AddComponent<BottomBound>();
    bottomBound->spriteRenderer = bottom->GetComponent<engine::SpriteRenderer>();
    bounds->bottomBound = bottom;
    // Tags the collider of every wall in one go, so it must come after the last Wall call; a wall
    // added further down would go without the tag.
    for (SceneObject* wall : boundsObject->children())
        if (auto* box = wall->GetComponent<engine::BoxCollider2D>()) box->tag = Tag::GAME_BOUNDS_ID;

    // The game-over area: from the bottom wall up to the game-over line, across the field.
    SceneObject* gameOver = s.CreateObject("GameOverBound");
    // The object sits in the middle of the area. With the bottom at -4 and the line at -2 the
    // centre is -3 and the height 2.
    gameOver->transform.SetPosition({0, (c.gameOverLine + c.bottomWallTopFace) * 0.5f});
    auto* area = gameOver->AddComponent<engine::BoxCollider2D>();
    // A trigger notices what enters it but stops nothing, so balls fly through the area.
    area->isTrigger = true;
    area->size = {c.innerWidth, c.gameOverLine - c.bottomWallTopFace};
    gameOver->AddComponent<GameOverBound>()->game = parts.game;
    auto* line =
        Picture(s, gameOver, "Line", engine::Shape::box, {c.innerWidth, 0.02f}, Color(1, 1, 1, 0.12f), -4);
    // Raised by half the height of the area, which puts the drawn line on its upper edge: in the
    // example above -3 + 1 = -2, the game-over line itself.
    line->gameObject()->transform.SetLocalPosition({0, (c.gameOverLine - c.bottomWallTopFace) * 0.5f});

    auto* colors = s.CreateObject("ColorsManager")->AddComponent<ColorsManager>();
    colors->clrBlock = ToGradient(c.blockGradient);
    colors->clrDouble = ToGradient(c.doubleGradient);
    // Takes the ends of the sorted gradient: the key with the lowest time stands for the largest
    // life, the one with the highest time for the smallest.
    colors->brickColorOnMaxLife = c.blockGradient.front().color;
    colors->brickColorOnMinLife = c.blockGradient.back().color;
    colors->brickColorOnMaxLifeMinusOne = ToGradient(c.blockGradient).Evaluate(0.1f);
    colors->brickColorOnMaxDoubleLife = c.doubleGradient.front().color;
    colors->brickColorOnMinDoubleLife = c.doubleGradient.back().color;

    parts.effects = s.CreateObject("GraphicEffectsContainer")->AddComponent<GraphicEffectsContainer>();

    Templates t = MakeTemplates(s, c);
    parts.rows = s.CreateObject("RowsManager")->AddComponent<RowsManager>();
    auto* gen = s.CreateObject("RowsGenerator")->AddComponent<RowsGenerator>();
    parts.generator = gen;
    gen->numberOfBrickPerRow = c.columns;
    gen->spaceBetweenEachBrick = c.gap;
    gen->rowPrefab = t.row;
    gen->brickPrefab = t.brick;
    gen->plusBonus = t.byKind[RowObject::ObjectType::PLUS];
    gen->bounceBonus = t.byKind[RowObject::ObjectType::BOUNCEBONUS];
    for (const auto& e : c.spawnTable) {
        RowsGenerator::RowObjectAndItsSpawnProbability entry;
        entry.spawnProbability = e.weight;
        // Finds the template whose type name equals the entry's kind. An EMPTY entry matches none
        // and is added without a template, yet it keeps its weight, so it takes its share of the
        // draw.
        for (const auto& [kind, tmpl] : t.byKind)
            if (e.kind == RowObject::TypeName(kind)) entry.rowObject = tmpl;
        gen->rowObjectsAndTheirSpawnProbabilities.push_back(entry);
    }
    // Lists each template by its kind, whatever the spawn table says, so a kind that the table
    // leaves out still has a prefab here.
    for (const auto& [kind, tmpl] : t.byKind)
        gen->prefabs.push_back({kind, tmpl});

    BuildShooting(s, c, parts);

    // The manager must be made here, before BuildGameScene goes on to the shop, which receives
    // parts.gui as an argument.
    SceneObject* gui = s.CreateObject("GUIManager");
    auto* guiManager = gui->AddComponent<GUIScripts::GUIManager>();
    guiManager->tutorialGUI = s.CreateObject("TutorialGUI", gui)->AddComponent<GUIScripts::TutorialGUI>();
    parts.gui = guiManager;

    if (g_autoStart) s.CreateObject("GameAutoStart")->AddComponent<GameAutoStart>()->game = parts.game;
    // Comes last, when the objects of the playfield all exist.
    WirePlayfield(s);
}

// Hands each of the game's components the parts it works with. The save controller
// may be one kept from an earlier game scene: it is handed this scene's parts, and
// the store of this run.
void HandOver(const GameParts& p) {
    // Each of the two receivers is checked, and the parts are copied as they stand at this moment:
    // one that is filled in later does not reach them. A missing part is handed over as an empty
    // reference.
    if (GameManager* gm = p.game.Get()) {
        gm->score = p.score;
        gm->rows = p.rows;
        gm->shooter = p.shooter;
        gm->balls = p.balls;
        gm->effects = p.effects;
        gm->mainBall = p.mainBall;
        gm->save = p.save;
        gm->chance = p.chance;
    }
    if (SaveStateController* save = p.save.Get()) {
        // Set again for each scene, because a kept controller may still hold the store it was
        // given before.
        save->store = &engine::PrefsStore::Current();
        save->score = p.score;
        save->shooter = p.shooter;
        save->pointer = p.pointer;
        save->rows = p.rows;
        save->generator = p.generator;
        save->shop = p.shop;
        save->game = p.game;
    }
    // The playfield's own parts are made above; these come from the shop's and the
    // screens' builders.
    std::string missing;
    // These three come from builders that can return nothing. A missing one is logged and the
    // scene stays usable; without the shop and the screen manager the message reads "without the
    // shop, the screen manager".
    const std::pair<const char*, bool> needed[] = {
        {"the shop", static_cast<bool>(p.shop)},
        {"the continue offer", static_cast<bool>(p.chance)},
        {"the screen manager", static_cast<bool>(p.gui)},
    };
    for (const auto& [what, there] : needed)
        if (!there) missing += std::string(missing.empty() ? "" : ", ") + what;
    if (!missing.empty())
        engine::LogError("GameScene: the game scene was built without " + missing +
                         "; the game goes on without them");
}

// Screen fitting: the view widens on screens narrower than 9:16 (one scaler for the
// application; the copy a reloaded scene brings goes), and the fast-forward area sits
// between the banner and the bottom of the playfield.
void BuildFitting(engine::Scene& s, const GameSceneConfig& c) {
    s.CreateObject("ScreenScaler")->AddComponent<ScreenScaler>();
    SceneObject* bottom = s.CreateObject("PlayfieldBottom");
    // The lower face of the bottom wall: its top face less the thickness. From there down the band
    // for the fast-forward button begins.
    bottom->transform.SetPosition({0, c.bottomWallTopFace - c.wallThickness});
    auto* camera = SceneNeeds<engine::Camera>(s, "Camera", "BuildFitting");
    // The setter was attached in BuildControls, before this object and the camera lookup were at
    // hand, so its two fields are filled in here. This only works after BuildPlayfield.
    for (auto* setter : s.FindAll<FastForwardButtonPosSetter>()) {
        setter->posBottom = bottom;
        setter->camera = camera;
    }
}

// Every button of the scene clicks (templates too, so that their copies do).
void AddButtonSounds(engine::Scene& s, const engine::Ref<SoundsManager>& sounds) {
    // Runs once over the buttons that exist now, so it has to come after the shop and the screens;
    // a button created later from scratch gets no sound.
    for (auto* button : s.FindAll<engine::ui::Button>())
        button->onClick.AddListener([sounds] {
            // The listener holds its own copy of the reference and tests it at each click, since a
            // button may still be pressed after the sounds manager is gone.
            if (sounds) sounds->PlayButtonAudio();
        });
}

} // namespace

// Null when the scene has no GameParts, as with a scene that is not the game; callers have to
// check.
GameParts* GameParts::Of(const engine::Scene& scene) {
    return scene.FindFirst<GameParts>();
}

void BuildGameScene(engine::Scene& s, const GameSceneConfig& c) {
    // Keeps the new objects from starting while the scene is half built; their parts are not
    // handed over until HandOver has run.
    auto hold = s.HoldActivation();
    GameParts& parts = *s.CreateObject("GameParts")->AddComponent<GameParts>();
    BuildPlayfield(s, c, parts);
    // The shop and the screens sit on top of the playfield; both need the GUIManager
    // the playfield made.
    ShopConfig shop = ShopConfig::Load(ShopConfig::DefaultFile());
    // Replaces the size from the shop's own settings with the diameter of the ball in play, so the
    // shop shows balls as large as they are in the game.
    shop.ballSize = 2 * c.ballRadius;
    parts.shop = BuildShop(s, shop, parts.gui.Get()).handler;
    parts.chance = BuildScreens(s);
    // Needs parts.shop and parts.chance from the two lines above. Called any earlier, it would log
    // them as missing and leave the game manager and the save controller without them.
    HandOver(parts);
    BuildFitting(s, c);
    AddButtonSounds(s, parts.sounds);
}

void RegisterGameScene() {
    static bool registered = false;
    // A second call does nothing, so the "game" report is not added twice.
    if (registered) return;
    registered = true;
    engine::Scene::RegisterScene("Game", [](engine::Scene& s) {
        // BuildGameScene takes a hold of its own that ends when it returns. This outer one lasts
        // until Shell::Compose is done, so the game's objects do not start before the shell's are
        // there.
        auto hold = s.HoldActivation();
        // The tuning file is read each time the scene is loaded, so an edited game.json takes
        // effect with the next load.
        BuildGameScene(s, GameSceneConfig::Load(GameSceneConfig::DefaultFile()));
        // The shell comes last: its managers start after the game's objects.
        Shell::Compose(s);
    });
    engine::StateReport::Add("game", ReportState);
}

void SetGameAutoStart(bool enabled) {
    g_autoStart = enabled;
}

void SetGameVolley(int startBalls, float shootInterval) {
    // A count of 0 or less becomes 1, since a volley needs a ball. An interval of 0 or less is
    // stored as 0, which leaves the choice to the tuning file. Like the auto-start flag, both
    // values count from the next scene that is built.
    g_startBalls = std::max(1, startBalls);
    g_shootInterval = shootInterval > 0 ? shootInterval : 0;
}

} // namespace Zentrix::Scripts
