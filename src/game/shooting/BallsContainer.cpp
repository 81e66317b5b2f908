/*
 * Clears the first-ball-back flag on every frame without children, so that the next volley has a
 * first ball again; Reset passes children holding a Ball to DestroyBall, which may pool them, and
 * destroys the others directly.
 */
#include "game/shooting/BallsContainer.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/session/BottomBound.h"
#include "game/shooting/Ball.h"

namespace Zentrix::Scripts {

int BallsContainer::childCount() const {
    return static_cast<int>(gameObject()->children().size());
}

void BallsContainer::Reset() {
    auto children = gameObject()->children();
    for (auto* child : children)
        if (auto* ball = child->GetComponent<Ball>())
            ball->DestroyBall();
        else
            gameObject()->scene()->Destroy(child);
}

void BallsContainer::OnFrame() {
    if (childCount() == 0 && bottomBound) bottomBound->firstBallReturnedToPointer = false;
}

} // namespace Zentrix::Scripts
