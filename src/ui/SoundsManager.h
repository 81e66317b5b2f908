#pragma once
// The game's one-shot sound effects: eight sources, each with one clip, played at
// fixed moments of play (the game's play events, or a direct call). A source the scene leaves unset gets a
// source on this object with the built-in clip, synthesised once per process. Each play starts its source
// from the beginning. One per scene; main thread only (callable from contact callbacks).
#include "core/SceneInstance.h"
#include "game/session/GameEvent.h"

#include <memory>

namespace engine {
class AudioSource;
struct AudioClip;
} // namespace engine

namespace Zentrix::Scripts {

class SoundsManager : public SceneInstance<SoundsManager> {
  public:
    // The built-in clips, made on first use and kept for the process.
    struct Clips {
        std::shared_ptr<const engine::AudioClip> bounce, brickHit, button, coin, gameOver, laser, plusOne,
            newRow;
    };
    static const Clips& BuiltInClips();

    // Scene-configured; filled with the built-in clips on creation when left empty.
    engine::Ref<engine::AudioSource> bounceAudio;
    engine::Ref<engine::AudioSource> brickHitAudio;
    engine::Ref<engine::AudioSource> buttonAudio;
    engine::Ref<engine::AudioSource> coinAudio;
    engine::Ref<engine::AudioSource> gameOverAudio;
    engine::Ref<engine::AudioSource> laserAudio;
    engine::Ref<engine::AudioSource> plusOneAudio;
    engine::Ref<engine::AudioSource> newRowAudio;

    // A ball touches a deflector.
    void PlayBounceAudio() { PlayAudioSource(bounceAudio.Get()); }
    // A ball hits a brick.
    void PlayBrickHitAudio() { PlayAudioSource(brickHitAudio.Get()); }
    // A ball collects a coin.
    void PlayCoinAudio() { PlayAudioSource(coinAudio.Get()); }
    // The game ends.
    void PlayGameOverAudio() { PlayAudioSource(gameOverAudio.Get()); }
    // A ball triggers a row or column laser.
    void PlayLaserAudio() { PlayAudioSource(laserAudio.Get()); }
    // A ball collects a +1.
    void PlayPlusOneAudio() { PlayAudioSource(plusOneAudio.Get()); }
    // A new row of bricks is created.
    void PlayNewRowAudio() { PlayAudioSource(newRowAudio.Get()); }
    // Bound to buttons.
    void PlayButtonAudio() { PlayAudioSource(buttonAudio.Get()); }
    // Plays `source` from its start (restarting it when it is playing); nullptr is ignored.
    void PlayAudioSource(engine::AudioSource* source);

    // Subscribes to the play events.
    void OnCreate() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

  private:
    EventSubscriptions _playEvents;
};

} // namespace Zentrix::Scripts
