#pragma once
// The floating "+1" a collected coin leaves behind; behaves as BallPlus1.
#include "game/rows/BallPlus1.h"

namespace Zentrix::Scripts {

class CoinPlus1 : public FloatingPlus1<CoinPlus1> {};

} // namespace Zentrix::Scripts
