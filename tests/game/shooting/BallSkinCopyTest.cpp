/*
 * Clones the waiting ball while it wears one skin, keeps or changes the selected skin before the
 * clone's first frame, then looks at which picture object hangs under the clone. Two small
 * templates serve as skins, and a replaced Ball::selectedSkin function decides which one is
 * current. The order matters: the waiting ball has to be dressed before it is cloned, and the
 * selection has to change before the next frame runs.
 */
#include "game/shooting/ShootingFixture.h"

#include "game/shooting/BallSprite.h"
#include "game/shooting/MainBall.h"

namespace game_test {
namespace {

// A copy of a ball takes the skin of the ball it was copied from: dressed again on
// its first frame only when another skin is selected by then.
class BallSkinCopyTest : public ShootingFixture {
  protected:
    engine::SceneObject* SkinTemplate(const char* name, engine::Color color) {
        engine::SceneObject* skin = h->scene().CreateTemplate(name);
        skin->AddComponent<BallSprite>();
        skin->AddComponent<engine::SpriteRenderer>()->color = color;
        h->scene().CreateTemplate("Shine", skin)->AddComponent<engine::SpriteRenderer>();
        return skin;
    }
    // A picture already queued for destruction is left out, since it can still be listed among the
    // children after its replacement was added.
    static std::vector<engine::SceneObject*> Pictures(const Ball* ball) {
        std::vector<engine::SceneObject*> out;
        for (auto* child : ball->gameObject()->children())
            if (child->GetComponent<BallSprite>() && !child->isDestroyQueued()) out.push_back(child);
        return out;
    }
};

TEST_F(BallSkinCopyTest, ACopyKeepsTheSkinItWasCopiedWearingUntilAnotherIsSelected) {
    StartOnEmptyField();
    engine::SceneObject* gold = SkinTemplate("GoldSkin", engine::Color(1, 0.8f, 0.2f));
    engine::SceneObject* blue = SkinTemplate("BlueSkin", engine::Color(0.2f, 0.4f, 1));
    auto previous = Ball::selectedSkin;
    engine::SceneObject* selected = gold;
    // Reads the local through a reference, so a later assignment to selected changes what the
    // balls see without replacing the function again.
    Ball::selectedSkin = [&selected] { return Ball::Skin{selected, {0.5f, 0.5f}}; };
    engine::SceneObject* waiting = MainBall::instance->transform().Find("Ball")->gameObject();
    h->Frames(1); // the waiting ball puts on the gold skin
    ASSERT_EQ(waiting->GetComponent<Ball>()->currentBallSpriteName, "GoldSkin");

    struct Case {
        const char* what;
        engine::SceneObject* selectedAtFirstFrame;
        bool dressedAgain;
    };
    for (const Case& c : {Case{"the same skin", gold, false}, Case{"another skin", blue, true}}) {
        SCOPED_TRACE(c.what);
        selected = gold;
        engine::SceneObject* copy = h->scene().Clone(waiting, waiting->transform.position(), 0,
                                                     BallsContainer::instance->gameObject());
        Ball* ball = copy->GetComponent<Ball>();
        const std::vector<engine::SceneObject*> copied = Pictures(ball);
        ASSERT_EQ(copied.size(), 1u);
        EXPECT_EQ(copied[0]->name(), "GoldSkin");
        EXPECT_EQ(ball->currentBallSpriteName, "GoldSkin");
        const size_t objects = h->scene().objects().size();
        // Set between the cloning and the first frame, the only stretch in which the clone can
        // find a selection other than the skin it wears.
        selected = c.selectedAtFirstFrame;
        h->Frames(1);
        const std::vector<engine::SceneObject*> now = Pictures(ball);
        ASSERT_EQ(now.size(), 1u) << "one picture, whichever it is";
        EXPECT_EQ(now[0]->name(), c.selectedAtFirstFrame->name());
        EXPECT_EQ(ball->currentBallSpriteName, c.selectedAtFirstFrame->name());
        // The name check would accept a gold picture replaced by a new gold one, so the objects
        // themselves are compared: the same pointer for gold, a different one for blue.
        EXPECT_EQ(now[0] == copied[0], !c.dressedAgain);
        if (!c.dressedAgain) {
            EXPECT_EQ(h->scene().objects().size(), objects) << "nothing copied or made";
        }
        h->scene().Destroy(copy);
        h->Frames(1);
    }
    Ball::selectedSkin = previous;
}

} // namespace
} // namespace game_test
