/*
 * Connects the components of an already built playfield: each one is found in the scene by its
 * type and assigned to the fields of the others that work with it. WirePlayfield first collects
 * the single managers and controls, then fills in the shooting side, then the rows and the objects
 * in them. A component the scene lacks is no error here: its own block is skipped, and the fields
 * that would refer to it are set to null. The objects must therefore exist before the call, since
 * anything created later is not visited. One small component is also added to the shooter's
 * object, to feed it a remotely tuned speed factor.
 */
#include "app/PlayfieldWiring.h"

#include "analytics/IProgressStats.h"
#include "analytics/IRemoteValues.h"
#include "engine/render/Render.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/progress/SaveStateController.h"
#include "game/progress/ScoreHandler.h"
#include "game/rows/BounceBonus.h"
#include "game/rows/Brick.h"
#include "game/rows/Coin.h"
#include "game/rows/ColorsManager.h"
#include "game/rows/GraphicEffectsContainer.h"
#include "game/rows/HitParticle.h"
#include "game/rows/PlusBonus.h"
#include "game/rows/Row.h"
#include "game/rows/RowsGenerator.h"
#include "game/rows/RowsManager.h"
#include "game/rows/VerticalBonus.h"
#include "game/session/BottomBound.h"
#include "game/session/GameBounds.h"
#include "game/session/GameManager.h"
#include "game/shooting/AimGuide.h"
#include "game/shooting/Arrow.h"
#include "game/shooting/AvailableBallsText.h"
#include "game/shooting/Ball.h"
#include "game/shooting/BallsContainer.h"
#include "game/shooting/Character.h"
#include "game/shooting/DragHandler.h"
#include "game/shooting/HelpLine.h"
#include "game/shooting/MainBall.h"
#include "game/shooting/Pointer.h"
#include "game/shooting/ShootHandler.h"
#include "game/shooting/StuckFixer.h"
#include "game/shooting/TouchPoint.h"

namespace Zentrix::Scripts {
namespace {

// The scene's component of type T on a live (not template) object, or nullptr.
template <class T> T* One(engine::Scene& s) {
    // FindAll also returns components on template objects, so these are passed over; with several
    // live ones, the first in FindAll's order wins.
    for (T* t : s.FindAll<T>())
        if (!t->gameObject()->isTemplate()) return t;
    return nullptr;
}

// Keeps the shooter's fast-forward factor in step with the remote value: read when
// the scene starts (the remote configuration is there by then) and again once its
// fetched values are in.
class FastForwardTuning : public engine::ComponentT<FastForwardTuning> {
  public:
    // Assigned only after AddComponent has returned, so it is still empty while the component is
    // being added; Refresh tests it for that reason.
    engine::Ref<ShootHandler> shooter;

    void OnStart() override {
        // Applied at once so that the shooter has a factor even if there is no remote source or
        // its values never arrive; the callback below then overwrites it.
        Refresh();
        if (IRemoteValues* remote = IRemoteValues::Current()) {
            // The callback may run after this component is gone, for example after a scene reload.
            // Capturing a Ref instead of the raw pointer lets the check inside turn such a late
            // call into a no-op.
            engine::Ref<FastForwardTuning> self(this);
            remote->ExecuteWhenInited([self] {
                if (self) self->Refresh();
            });
        }
    }

  private:
    void Refresh() {
        // speedupCoef is asked again on each call and nothing is cached here, which is how the
        // second Refresh picks up the fetched value.
        if (auto* s = shooter.Get()) s->SetFastForwardFactor(ShootHandler::speedupCoef());
    }
};

} // namespace

// All lookups come before the first assignment because some parts refer to each other: the rows
// manager needs the generator and the generator needs the rows manager.
void WirePlayfield(engine::Scene& s) {
    auto* camera = One<engine::Camera>(s);
    auto* gameManager = One<GameManager>(s);
    auto* score = One<ScoreHandler>(s);
    // The saved game outlives scene reloads: a reloaded scene's own copy goes on
    // activation, and the one already registered stays.
    SaveStateController* save = SaveStateController::instanceIfAny();
    // Reached only while no controller is registered yet; after that the scene's own copy must not
    // be wired, as it is about to go.
    if (!save) save = One<SaveStateController>(s);
    auto* bounds = One<GameBounds>(s);
    auto* bottomBound = One<BottomBound>(s);
    auto* colors = One<ColorsManager>(s);
    auto* effects = One<GraphicEffectsContainer>(s);
    auto* rowsManager = One<RowsManager>(s);
    auto* generator = One<RowsGenerator>(s);
    auto* pointer = One<Pointer>(s);
    auto* arrow = One<Arrow>(s);
    auto* helpLine = One<HelpLine>(s);
    auto* character = One<Character>(s);
    auto* mainBall = One<MainBall>(s);
    auto* container = One<BallsContainer>(s);
    auto* shooter = One<ShootHandler>(s);
    auto* stuckFixer = One<StuckFixer>(s);

    // The shooting side.
    if (shooter) {
        shooter->balls = container;
        shooter->pointer = pointer;
        shooter->character = character;
        shooter->mainBall = mainBall;
        shooter->gameManager = gameManager;
        // Created here, not looked up, so wiring the same scene twice would leave two pools, with
        // the shooter using the later one, and would add a second FastForwardTuning.
        engine::SceneObject* pool = s.CreateObject("BallPool");
        pool->SetActive(false);
        shooter->ballPool = pool;
        shooter->gameObject()->AddComponent<FastForwardTuning>()->shooter = shooter;
    }
    // Unlike One, this loop does not filter out templates, so a Ball on a template object gets its
    // references just as the live ones do. The loops over rows and row objects below work the same
    // way.
    for (Ball* b : s.FindAll<Ball>()) {
        b->shooter = shooter;
        b->pointer = pointer;
        b->bottomBound = bottomBound;
        b->stuckFixer = stuckFixer;
    }
    if (pointer) {
        pointer->camera = camera;
        pointer->character = character;
        pointer->bottomBound = bottomBound;
    }
    if (arrow) {
        arrow->pointer = pointer;
        arrow->shooter = shooter;
        arrow->balls = container;
    }
    if (helpLine) helpLine->arrow = arrow;
    if (auto* guide = One<AimGuide>(s)) {
        guide->helpLine = helpLine;
        guide->pointer = pointer;
        guide->arrow = arrow;
    }
    if (character) {
        character->pointer = pointer;
        character->mainBall = mainBall;
    }
    if (auto* label = One<AvailableBallsText>(s)) {
        label->bounds = bounds;
        label->shooter = shooter;
        label->balls = container;
    }
    if (auto* drag = One<DragHandler>(s)) {
        drag->gameManager = gameManager;
        drag->balls = container;
    }
    if (auto* touch = One<TouchPoint>(s)) touch->camera = camera;
    if (container) container->bottomBound = bottomBound;
    if (stuckFixer) {
        stuckFixer->rowsGenerator = generator;
        stuckFixer->balls = container;
    }

    // The rows, their objects and the row-object templates.
    if (rowsManager) {
        rowsManager->gameManager = gameManager;
        rowsManager->balls = container;
        rowsManager->rowsGenerator = generator;
        rowsManager->score = score;
        rowsManager->save = save;
    }
    if (generator) {
        generator->bounds = bounds;
        generator->rowsManager = rowsManager;
    }
    for (Row* r : s.FindAll<Row>()) {
        r->rowsGenerator = generator;
        r->rowsManager = rowsManager;
    }
    for (Brick* b : s.FindAll<Brick>()) {
        b->score = score;
        b->colors = colors;
        b->gameManager = gameManager;
    }
    for (HitParticle* p : s.FindAll<HitParticle>())
        p->effects = effects;
    for (PlusBonus* p : s.FindAll<PlusBonus>())
        p->shooter = shooter;
    for (BounceBonus* b : s.FindAll<BounceBonus>())
        b->shooter = shooter;
    for (VerticalBonus* v : s.FindAll<VerticalBonus>())
        v->rowsManager = rowsManager;
    for (Coin* c : s.FindAll<Coin>()) {
        c->score = score;
        // The coin total goes to the progress reporter current when the coin is taken.
        c->reportCoins = [](int coins) {
            // The reporter is looked up at the time of the call and the lambda captures nothing,
            // so it holds no pointer that could go stale. With no reporter present, the total is
            // not submitted.
            if (IProgressStats* stats = IProgressStats::Current()) stats->SubmitScore(coins, true);
        };
    }
}

} // namespace Zentrix::Scripts
