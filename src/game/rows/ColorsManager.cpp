#include "game/rows/ColorsManager.h"

namespace Zentrix::Scripts {

void ColorsManager::OnCreate() {
    instance = this;
}

void ColorsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

engine::Color ColorsManager::GetColor(bool isDouble, float lerper) const {
    return (isDouble ? clrDouble : clrBlock).Evaluate(1.0f - lerper);
}

} // namespace Zentrix::Scripts
