/*
 * Reads the gradients backwards: a lerper of 0.25 samples position 0.75.
 */
#include "game/rows/ColorsManager.h"

namespace Zentrix::Scripts {

engine::Color ColorsManager::GetColor(bool isDouble, float lerper) const {
    return (isDouble ? clrDouble : clrBlock).Evaluate(1.0f - lerper);
}

} // namespace Zentrix::Scripts
