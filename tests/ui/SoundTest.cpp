/*
 * Tests the built-in sounds, the component that plays them and the button that mutes them. The
 * clips are measured directly on their samples, and playback is observed through the counters and
 * last volume that engine::Audio keeps. The button tests go through real taps and a preference
 * store on disk: a click changes the stored value, the visible face and the master volume
 * together. The counters and the master volume are shared by the whole process, so they are reset
 * before a measurement or after a test. A restart is imitated by closing the engine and the store
 * and opening the same folder again.
 */
#include "TempDir.h"
#include "TestEngine.h"

#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"
#include "ui/SoundButton.h"
#include "ui/SoundsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>

namespace {

using Zentrix::Scripts::SoundsManager;
using Zentrix::Scripts::GUIScripts::SoundButton;

TEST(SoundsManagerTest, BuiltInClipsAreShortDistinctAndStartAndEndInSilence) {
    const auto& c = SoundsManager::BuiltInClips();
    std::set<std::string> names;
    std::set<std::vector<float>> shapes;
    for (const auto& clip :
         {c.bounce, c.brickHit, c.button, c.coin, c.gameOver, c.laser, c.plusOne, c.newRow}) {
        // Ends the test before the clip is dereferenced, since the next lines read its name and
        // samples.
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->name);
        names.insert(clip->name);
        // The set holds complete waveforms, so two clips with the same samples under different
        // names would collapse into one and miss the count of 8.
        shapes.insert(clip->samples);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LE(clip->length(), 1.0f);
        EXPECT_GT(clip->Peak(), 0.1f) << "audible";
        EXPECT_LT(clip->Peak(), 0.95f) << "headroom: nothing clips";
        // A waveform that starts or stops away from zero jumps there, which is heard as a click.
        EXPECT_LT(std::fabs(clip->samples.front()), 0.01f);
        EXPECT_LT(std::fabs(clip->samples.back()), 0.01f) << "no click at the end";
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(shapes.size(), 8u);
    EXPECT_LE(c.brickHit->length(), 0.1f) << "the most frequent sound stays very short";
}

TEST(SoundsManagerTest, EachOperationPlaysItsOwnClip) {
    testing_support::HeadlessEngine h;
    auto* sounds = h.scene().CreateObject("SoundsManager")->AddComponent<SoundsManager>();
    // The static instance is set as soon as the component is added, without running a frame.
    ASSERT_EQ(SoundsManager::instance, sounds);
    const auto& clips = SoundsManager::BuiltInClips();
    struct Case {
        // A pointer to the member function, so one loop can call the eight operations on the same
        // object.
        void (SoundsManager::*play)();
        std::shared_ptr<const engine::AudioClip> clip;
    } cases[] = {
        {&SoundsManager::PlayBounceAudio, clips.bounce},
        {&SoundsManager::PlayBrickHitAudio, clips.brickHit},
        {&SoundsManager::PlayButtonAudio, clips.button},
        {&SoundsManager::PlayCoinAudio, clips.coin},
        {&SoundsManager::PlayGameOverAudio, clips.gameOver},
        {&SoundsManager::PlayLaserAudio, clips.laser},
        {&SoundsManager::PlayPlusOneAudio, clips.plusOne},
        {&SoundsManager::PlayNewRowAudio, clips.newRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip->name);
        // With the counters cleared for each case, a total of 2 and a count of 2 for this clip
        // together show that no other clip was played.
        engine::Audio::ResetCounters();
        (sounds->*c.play)();
        (sounds->*c.play)(); // a source already playing restarts
        EXPECT_EQ(engine::Audio::playCount(), 2);
        EXPECT_EQ(engine::Audio::PlayCountOf(c.clip->name), 2);
    }
    engine::Audio::ResetCounters();
    // A missing source is ignored and is not counted as a play.
    sounds->PlayAudioSource(nullptr);
    EXPECT_EQ(engine::Audio::playCount(), 0);
}

// A canvas with a sound button and the sounds, over a preference store in a temp folder.
class SoundButtonTest : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order: the engine first, then the store its flush handler
    // uses, then the folder that holds the file.
    testing_support::TempDir dir;
    std::unique_ptr<engine::PrefsStore> store;
    std::unique_ptr<testing_support::HeadlessEngine> h;
    SoundButton* button = nullptr;

    void SetUp() override { OpenStore(); }
    void TearDown() override {
        // The engine goes first, while the store is still there for it. The volume is static and
        // would otherwise stay muted for the next test.
        h.reset();
        engine::PrefsStore::SetCurrent(nullptr);
        engine::AudioListener::volume = 1;
    }
    void OpenStore() {
        store = std::make_unique<engine::PrefsStore>();
        ASSERT_TRUE(store->Open(dir.path()).ok);
        engine::PrefsStore::SetCurrent(store.get());
    }
    void Launch() {
        // The old engine is destroyed before the new one is built; plain assignment would have
        // both alive for a moment.
        h.reset();
        h = std::make_unique<testing_support::HeadlessEngine>();
        // The handler looks up the store member when it is called, so it saves the store that is
        // open at that time.
        h->engine.onFlush = [this] { store->Save(); };
        h->scene().CreateObject("SoundsManager")->AddComponent<SoundsManager>();
        auto* canvas = engine::ui::UiFactory::CreateCanvas(h->scene(), "Canvas", 0);
        button = SoundButton::Create(canvas->gameObject(), {160, 160}, {0, 400});
        h->Frames(1);
    }
    // The application closes (the store is flushed) and starts again from the file.
    void Restart() {
        h->engine.Quit();
        h.reset();
        // The current pointer is cleared before the store it points to is destroyed.
        engine::PrefsStore::SetCurrent(nullptr);
        store.reset();
        OpenStore();
        Launch();
    }
    // A press and a release on the button through the input path.
    void Click() {
        auto* b = button->GetComponent<engine::ui::Button>();
        ASSERT_TRUE(b);
        h->Tap(b->screenCenter());
    }
    // Both pictures are looked at, so a button that shows both or neither is neither on nor off.
    bool FaceOn() const { return button->soundEnabled->activeSelf() && !button->soundDisabled->activeSelf(); }
    bool FaceOff() const {
        return !button->soundEnabled->activeSelf() && button->soundDisabled->activeSelf();
    }
    // The default of -1 sets a missing key apart from a stored 0.
    int Stored() const { return store->GetInt(SoundButton::KEY, -1); }
    // The master volume a played sound gets.
    float HeardVolume() {
        // The reset also lets a caller count the play made here, as the restart test does
        // afterwards.
        engine::Audio::ResetCounters();
        SoundsManager::instance->PlayCoinAudio();
        return engine::Audio::lastVolume();
    }
};

TEST_F(SoundButtonTest, StoredSwitchDecidesFaceAndVolumeAndEachClickFlipsIt) {
    // Traced for a stored 2: the button starts off, the first click stores 1 and turns the sound
    // on, and the second stores 0. The original 2 does not come back.
    struct Case {
        std::optional<int> stored;
        bool on;
        int afterOneClick;
    } cases[] = {
        {std::nullopt, true, 0}, // a fresh install plays sound
        {1, true, 0},
        {0, false, 1},
        {2, false, 1}, // anything but 1 is off; the next click stores 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "missing");
        // Removes what the previous case stored, so the missing-key case really starts without a
        // value.
        store->DeleteAll();
        if (c.stored) store->SetInt(SoundButton::KEY, *c.stored);
        Launch();
        EXPECT_EQ(SoundButton::isSoundEnabled(), c.on);
        EXPECT_TRUE(c.on ? FaceOn() : FaceOff());
        EXPECT_EQ(HeardVolume(), c.on ? 1.0f : 0.0f);

        Click();
        EXPECT_EQ(Stored(), c.afterOneClick);
        EXPECT_TRUE(c.on ? FaceOff() : FaceOn());
        EXPECT_EQ(HeardVolume(), c.on ? 0.0f : 1.0f);

        Click();
        EXPECT_EQ(Stored(), c.on ? 1 : 0);
        EXPECT_TRUE(c.on ? FaceOn() : FaceOff());
        EXPECT_EQ(HeardVolume(), c.on ? 1.0f : 0.0f);
    }
}

TEST_F(SoundButtonTest, TheSwitchSurvivesARestartAndMutesFromTheStart) {
    Launch();
    Click();
    ASSERT_EQ(Stored(), 0);
    // The click left the shared volume at 0. Setting it back makes sure that the silence after the
    // restart comes from the stored switch.
    engine::AudioListener::volume = 1; // as a new process starts
    Restart();
    EXPECT_TRUE(FaceOff());
    EXPECT_EQ(HeardVolume(), 0.0f) << "the button's first enable sets the master volume";
    EXPECT_EQ(engine::Audio::PlayCountOf(SoundsManager::BuiltInClips().coin->name), 1)
        << "muted, still played";
}

} // namespace
