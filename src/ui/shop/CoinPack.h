#pragma once
// A button that earns coins: a rewarded video through the ads manager, 20 coins when
// the video reports the reward. Its own button's click is bound on creation.
// Main thread only; the reward callback is expected on the main thread.
#include "engine/scene/Component.h"

#include <cstdint>

namespace Zentrix::Scripts {
class ScoreHandler;
}

namespace Zentrix::Scripts::GUIScripts {

class CoinPack : public engine::ComponentT<CoinPack> {
  public:
    enum class CoinsPackType { rewarded = 0 };

    // Coins a watched video gives.
    static constexpr std::int32_t REWARDED_COINS = 20;

    CoinsPackType _type = CoinsPackType::rewarded;
    // The score handler a reward credits (handed over by the builder).
    engine::Ref<ScoreHandler> score;

    // For `rewarded`: shows a rewarded video; a reward adds REWARDED_COINS. Nothing
    // changes without a reward.
    void Buy(CoinsPackType type);

    void OnCreate() override;
};

} // namespace Zentrix::Scripts::GUIScripts
