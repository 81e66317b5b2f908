#include "game/shooting/BallsContainer.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/session/BottomBound.h"

namespace Zentrix::Scripts {

int BallsContainer::childCount() const {
    return static_cast<int>(gameObject()->children().size());
}

void BallsContainer::Reset() {
    auto children = gameObject()->children();
    for (auto* child : children)
        gameObject()->scene()->Destroy(child);
}

void BallsContainer::OnFrame() {
    if (childCount() == 0 && bottomBound) bottomBound->firstBallReturnedToPointer = false;
}

} // namespace Zentrix::Scripts
