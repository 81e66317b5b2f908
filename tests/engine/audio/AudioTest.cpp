/*
 * Checks generated sound clips by measuring their samples, and playback by reading the counters
 * the audio layer keeps. Clips are judged by length, peak and zero crossings, so no sound device
 * is needed. The source tests play through a component and then look at the last clip name, the
 * last volume and the play counts, which are kept with or without a device. Counters, master
 * volume and the SDL driver variable are process-wide, so the fixture and the last test put them
 * back.
 */
#include "TestEngine.h"

#include "engine/audio/Audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace engine;
using testing_support::HeadlessEngine;

namespace {

// Sign changes per second over [from, to) seconds of the clip.
float CrossingsPerSecond(const AudioClip& c, float from, float to) {
    // Starts at a + 1 because each sample is compared with the one before it. A periodic wave
    // changes sign twice per cycle, so a 440 Hz tone gives about 880, which is why callers compare
    // with twice the frequency.
    size_t a = static_cast<size_t>(from * AudioClip::SAMPLE_RATE),
           b = static_cast<size_t>(to * AudioClip::SAMPLE_RATE);
    int n = 0;
    for (size_t i = a + 1; i < b && i < c.samples.size(); ++i)
        if ((c.samples[i - 1] < 0) != (c.samples[i] < 0)) ++n;
    return static_cast<float>(n) / (to - from);
}

TEST(AudioClipTest, ToneHasItsLengthPitchAndAmplitudeAndStartsAndEndsSilent) {
    struct Case {
        Waveform wave;
        float frequency, seconds, amplitude;
    } cases[] = {{Waveform::sine, 440, 0.2f, 0.5f},
                 {Waveform::square, 220, 0.1f, 0.3f},
                 {Waveform::triangle, 880, 0.05f, 0.8f},
                 {Waveform::saw, 330, 0.3f, 0.4f}};
    for (const Case& c : cases) {
        AudioClip clip = AudioClip::Tone("t", c.frequency, c.seconds, c.amplitude, c.wave);
        // Adding 0.5 rounds to the nearest sample: 0.2 s at 44100 per second is 8820 samples, 0.05
        // s is 2205.
        EXPECT_EQ(clip.samples.size(), static_cast<size_t>(c.seconds * 44100 + 0.5f));
        EXPECT_NEAR(clip.length(), c.seconds, 1e-4f);
        EXPECT_LE(clip.Peak(), c.amplitude + 1e-5f);
        EXPECT_GT(clip.Peak(), c.amplitude * 0.9f);
        // Leaves out 5 ms at each end, where the clip fades in and out. The tolerance scales with
        // pitch: 880 crossings give or take 22 for the 440 Hz case.
        EXPECT_NEAR(CrossingsPerSecond(clip, 0.005f, c.seconds - 0.005f), 2 * c.frequency,
                    0.05f * c.frequency)
            << static_cast<int>(c.wave);
        EXPECT_NEAR(clip.samples.front(), 0, 1e-3f);
        EXPECT_NEAR(clip.samples.back(), 0, 1e-3f) << "the release fades to silence, no click";
    }
}

TEST(AudioClipTest, ChirpGlidesAndDecayFades) {
    AudioClip up = AudioClip::Chirp("laser", 400, 1600, 0.4f);
    // The glide is exponential, so equal times multiply the pitch equally: 400 Hz at the start,
    // 800 Hz halfway at 0.2 s, 1600 Hz at 0.4 s.
    auto pitchAt = [](float t) { return 400 * std::pow(4.0f, t / 0.4f); };
    // Each window is 50 ms long and compared with the pitch at its middle: about 468 Hz at 0.045
    // s, hence some 935 crossings per second, and about 1369 Hz at 0.355 s.
    EXPECT_NEAR(CrossingsPerSecond(up, 0.02f, 0.07f), 2 * pitchAt(0.045f), 60);
    EXPECT_NEAR(CrossingsPerSecond(up, 0.33f, 0.38f), 2 * pitchAt(0.355f), 120);

    AudioClip hit = AudioClip::Tone("hit", 300, 0.5f, 0.6f, Waveform::sine, {0.001f, 0.05f, 0.02f});
    float early = 0, late = 0;
    // Compares the peak of samples 100 to 2099 (roughly 2 to 48 ms) with that of 13000 to 14999
    // (roughly 295 to 340 ms), both inside the 22050 samples of the clip.
    for (size_t i = 0; i < 2000; ++i)
        early = std::max(early, std::fabs(hit.samples[i + 100]));
    for (size_t i = 0; i < 2000; ++i)
        late = std::max(late, std::fabs(hit.samples[i + 13000]));
    EXPECT_LT(late, early * 0.01f);
}

TEST(AudioClipTest, NoiseIsBoundedAndRepeatableBySeed) {
    AudioClip a = AudioClip::Noise("n", 0.1f, 0.4f, {}, 7), b = AudioClip::Noise("n", 0.1f, 0.4f, {}, 7);
    AudioClip c = AudioClip::Noise("n", 0.1f, 0.4f, {}, 8);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, c.samples);
    EXPECT_LE(a.Peak(), 0.4f);
    EXPECT_GT(a.Peak(), 0.3f);
}

TEST(AudioClipTest, AppendAndMixCombineClips) {
    AudioClip a = AudioClip::Tone("a", 500, 0.1f, 0.9f);
    AudioClip b = AudioClip::Tone("b", 700, 0.05f, 0.9f);
    AudioClip seq = a;
    seq.Append(b, 0.02f);
    // 0.1 s of a, a gap of 0.02 s and 0.05 s of b.
    EXPECT_NEAR(seq.length(), 0.17f, 1e-4f);
    AudioClip sum = a;
    sum.Mix(b, 0.08f);
    // Mixed in at 0.08 s, b outlasts a and stretches the clip to 0.08 + 0.05 s. Where the two
    // overlap, peaks of 0.9 each could add up to 1.8, hence the clamp. Sample 100 lies before the
    // overlap and must be unchanged.
    EXPECT_NEAR(sum.length(), 0.13f, 1e-4f);
    EXPECT_LE(sum.Peak(), 1.0f) << "sums are clamped";
    EXPECT_EQ(sum.samples[100], a.samples[100]);
}

struct AudioSourceTest : ::testing::Test {
    HeadlessEngine eng;
    AudioSource* source = nullptr;
    std::shared_ptr<const AudioClip> coin = std::make_shared<AudioClip>(AudioClip::Tone("coin", 990, 0.1f));
    void SetUp() override {
        Audio::ResetCounters();
        AudioListener::volume = 1;
        source = eng.scene().CreateObject("Sounds")->AddComponent<AudioSource>();
        source->clip = coin;
    }
    void TearDown() override { AudioListener::volume = 1; }
};

TEST_F(AudioSourceTest, PlaysAreCountedWithoutADevice) {
    ASSERT_FALSE(Audio::isOpen());
    source->volume = 0.5f;
    source->Play();
    source->PlayOneShot(std::make_shared<AudioClip>(AudioClip::Noise("thud", 0.05f)), 0.5f);
    EXPECT_EQ(Audio::playCount(), 2);
    EXPECT_EQ(Audio::lastClipName(), "thud");
    // The one-shot's own 0.5 is multiplied by the source's volume of 0.5.
    EXPECT_FLOAT_EQ(Audio::lastVolume(), 0.25f);
    EXPECT_EQ(Audio::PlayCountOf("coin"), 1);
    EXPECT_EQ(Audio::Play(*coin, 1), -1) << "nothing audible without a device";
}

TEST_F(AudioSourceTest, MasterVolumeAndMuteScaleWhatIsPlayed) {
    struct Case {
        float master, volume;
        bool mute;
        float expected;
    } cases[] = {{1, 1, false, 1}, {0, 1, false, 0}, {0.5f, 0.5f, false, 0.25f}, {1, 1, true, 0}};
    for (const Case& c : cases) {
        AudioListener::volume = c.master;
        source->volume = c.volume;
        source->mute = c.mute;
        source->Play();
        EXPECT_FLOAT_EQ(Audio::lastVolume(), c.expected) << c.master << " " << c.volume << " " << c.mute;
    }
    EXPECT_EQ(Audio::PlayCountOf("coin"), 4) << "silent plays still count";
}

TEST_F(AudioSourceTest, MissingDriverLeavesPlaybackSilentAndDummyDeviceMixesClips) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because a later setenv may invalidate the pointer getenv returned. The pointer itself
    // is only tested for null at the end, to tell an unset variable from an empty one.
    std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(Audio::Open());
    source->Play();
    EXPECT_EQ(Audio::playCount(), 1);

    // SDL's dummy driver opens without any sound hardware, so real channels can be handed out on a
    // machine that has none.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(Audio::Open());
    EXPECT_TRUE(Audio::Open()) << "opening twice is harmless";
    source->Play();
    int channel = Audio::Play(*coin, 0.5f);
    EXPECT_GE(channel, 0);
    source->Play(); // cuts its own previous play short, no crash
    source->Stop();
    Audio::Close();
    EXPECT_FALSE(Audio::isOpen());
    EXPECT_EQ(Audio::Play(*coin, 1), -1);
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace
