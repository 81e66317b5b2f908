/*
 * Runs a row's life as two tasks that meet in isScrollingDown. One watches the object list and
 * removes the row once it has emptied; the other slides the row down, and its flag holds that
 * removal back until the slide ends.
 */
#include "game/rows/Row.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/rows/RowObject.h"
#include "game/rows/RowsGenerator.h"
#include "game/rows/RowsManager.h"

#include <algorithm>

namespace Zentrix::Scripts {

void Row::OnCreate() {
    StartTask(CheckIfEmpty());
}

void Row::OnCloned(const engine::CloneMap& map) {
    for (auto& r : rowObjects)
        r = map.Map(r);
}

// The first wait is needed because a row is cloned before its objects are placed; without it a new
// row would count as used up.
engine::Task Row::CheckIfEmpty() {
    while (rowObjects.empty())
        co_await engine::EndOfFrame();
    while (!rowObjects.empty())
        co_await engine::EndOfFrame();
    while (isScrollingDown)
        co_await engine::EndOfFrame();
    DestroyThisRow();
}

engine::Task Row::MoveDown() {
    // The task belongs to RowsManager, so it outlives a row destroyed mid-move.
    engine::Ref<Row> self(this);
    // Raised before the flagged pickups go, so a row emptied by that still finishes its move.
    isScrollingDown = true;
    DestroyObjectThatNeedToBeDestroyedAtRowMoveDown();
    auto* gen = rowsGenerator.Get();
    const float step = gen ? gen->brickSideSize() + gen->spaceBetweenEachBrick : 0.0f;
    const engine::Vector3 start = transform().position();
    const engine::Vector2 target{start.x, start.y - step};
    while (self) {
        engine::Vector2 pos = transform().position();
        if ((pos - target).SqrMagnitude() < 1e-10f) {
            isScrollingDown = false;
            co_return;
        }
        const float maxDelta = moveDownVelocity * engine::Time::deltaTime();
        engine::Vector2 delta = target - pos;
        const float dist = delta.Magnitude();
        // Snaps to the target when the rest is within one frame's reach. At 0.02 s a frame
        // maxDelta is 0.03, so a 0.764 step takes 25 full moves and a shorter last one. The next
        // pass sees the arrival and clears the flag.
        engine::Vector2 next = (dist <= maxDelta || dist == 0) ? target : pos + delta / dist * maxDelta;
        transform().SetPosition({next.x, next.y, 0});
        co_await engine::EndOfFrame();
    }
}

void Row::DestroyThisRow() {
    if (auto* rm = rowsManager.Get()) {
        auto& rows = rm->rows;
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [this](const engine::Ref<Row>& r) { return r.GetUnchecked() == this; }),
                   rows.end());
    }
    gameObject()->scene()->Destroy(gameObject());
}

void Row::DestroyObjectThatNeedToBeDestroyedAtRowMoveDown() {
    // DestroySelf takes the object out of rowObjects, so the loop walks a copy.
    auto copy = rowObjects;
    for (auto& r : copy)
        if (r && r->hasToBeDestroyedAtNextRowMoveDown) r->DestroySelf();
}

bool Row::ContainsBrick() const {
    return std::any_of(rowObjects.begin(), rowObjects.end(), [](const engine::Ref<RowObject>& r) {
        return r && r->objectType == RowObject::ObjectType::BRICK;
    });
}

RowSaveable Row::GetSaveData() const {
    RowSaveable s;
    s.blocks.reserve(rowObjects.size());
    // The block of a gone object reads as a brick with hp 0, which GenerateRowParams skips.
    for (const auto& r : rowObjects)
        s.blocks.push_back(r ? r->GetSaveData() : BlockSaveable{});
    s.posy = transform().position().y;
    return s;
}

} // namespace Zentrix::Scripts
