#pragma once
// The game scene with a game started on an empty field, and ways to put single row
// objects where a test needs them.
#include "game/GameFixture.h"

#include "engine/physics/Physics.h"
#include "game/rows/RowsGenerator.h"
#include "game/session/BottomBound.h"
#include "game/shooting/MainBall.h"

namespace game_test {

class ShootingFixture : public GameFixture {
  protected:
    // A game in state `game` with no row on the field.
    void StartOnEmptyField(const GameSceneConfig& config = GameSceneConfig{}) {
        Launch(config);
        Start();
        rm().DestroyAllRows();
        h->Frames(1);
    }
    // A one-object row at (x, y): a brick with `life`, or a pickup of `type`.
    RowObject* Place(RowObject::ObjectType type, float x, float y, int life = 0) {
        RowSaveable r;
        r.posy = y;
        BlockSaveable b;
        b.type = static_cast<int>(type);
        b.posx = x;
        b.hp = life;
        r.blocks.push_back(b);
        Row* row = RowsGenerator::instance->GenerateRowParams(r);
        rm().rows.emplace_back(row);
        return row->rowObjects.empty() ? nullptr : row->rowObjects[0].Get();
    }
    // Frames until `done` holds (at most `frames`); true when it did.
    template <class F> bool FramesUntil(F done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            h->Frames(1);
        }
        return done();
    }
    // Moves the launch line down to just above the bottom wall: balls in flight then
    // never come back, and the volley lasts until the test ends it.
    void KeepBallsFlying() {
        auto& t = Pointer::instance->transform();
        t.SetPosition({t.position().x, -3.85f, 0});
    }
    static engine::Rigidbody2D* Body(Ball* b) { return b->rigidBody.Get(); }
};

} // namespace game_test
