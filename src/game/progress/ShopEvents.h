#pragma once
// What the shop asks of the screens: the shop handler and the skin entries raise these,
// the screen manager, the shop camera and the shop screen act on them. Raised and
// handled on the main thread; subscribers remove themselves when they go.
#include "game/session/GameEvent.h"

namespace Zentrix::Scripts {

struct ShopEvents {
    // The shop opens: its screen shows and its camera turns on.
    static inline GameEvent<> onShopOpened;
    // The shop closes: its camera turns off and its screen hides.
    static inline GameEvent<> onShopClosed;
    // A locked skin was tapped with too few coins to buy it.
    static inline GameEvent<> onNotEnoughCoins;
};

} // namespace Zentrix::Scripts
