// The sound manager plays each moment of play the game announces on its events: the
// event's own clip, exactly once per raise, from the scene's sound manager only, and
// nothing once it has gone.
#include "TestEngine.h"

#include "engine/audio/Audio.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/session/PlayEvents.h"
#include "ui/SoundsManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Zentrix::Scripts::GameEvent;
using Zentrix::Scripts::PlayEvents;
using Zentrix::Scripts::SoundsManager;

TEST(PlayEventSoundsTest, EachEventPlaysItsClipOnceFromTheScenesSoundManager) {
    testing_support::HeadlessEngine h;
    engine::SceneObject* first = h.scene().CreateObject("SoundsManager");
    first->AddComponent<SoundsManager>();
    // Of two managers only the scene's (the one in `instance`) plays.
    engine::SceneObject* second = h.scene().CreateObject("Another");
    second->AddComponent<SoundsManager>();
    const auto& clips = SoundsManager::BuiltInClips();
    struct Case {
        const char* name;
        GameEvent<>* event;
        std::shared_ptr<const engine::AudioClip> clip;
    } cases[] = {
        {"brick hit", &PlayEvents::onBrickHit, clips.brickHit},
        {"game over", &PlayEvents::onGameOver, clips.gameOver},
        {"+1", &PlayEvents::onPlusOneCollected, clips.plusOne},
        {"coin", &PlayEvents::onCoinCollected, clips.coin},
        {"laser", &PlayEvents::onLaserFired, clips.laser},
        {"bounce", &PlayEvents::onBounce, clips.bounce},
        {"new row", &PlayEvents::onRowCreated, clips.newRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Audio::ResetCounters();
        c.event->Invoke();
        EXPECT_EQ(engine::Audio::PlayCountOf(c.clip->name), 1);
        EXPECT_EQ(engine::Audio::playCount(), 1) << "no other clip";
    }
    // The moments the screens act on make no sound.
    engine::Audio::ResetCounters();
    PlayEvents::onGameStarted.Invoke();
    PlayEvents::onGameLost.Invoke();
    PlayEvents::onOneMoreChanceOffered.Invoke();
    EXPECT_EQ(engine::Audio::playCount(), 0);

    h.scene().Destroy(first);
    h.scene().Destroy(second);
    h.Frames(1);
    engine::Audio::ResetCounters();
    for (const Case& c : cases)
        c.event->Invoke();
    EXPECT_EQ(engine::Audio::playCount(), 0) << "the managers have gone";
}

} // namespace
