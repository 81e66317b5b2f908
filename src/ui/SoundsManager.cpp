/*
 * Synthesises eight short sound effects and plays them when play events fire. MakeClips builds the
 * clips, BuiltInClips keeps them, and OnCreate adds a source with the matching clip for each slot
 * the scene left empty, then subscribes the Play methods. Events reach PlayAudioSource through
 * wrappers that check `instance`, while the button sound has no subscription and relies on a
 * direct call. The subscriptions capture `this`, so OnDestroy clears them.
 */
#include "ui/SoundsManager.h"

#include "engine/audio/Audio.h"
#include "engine/scene/SceneObject.h"
#include "game/session/PlayEvents.h"

namespace Zentrix::Scripts {
namespace {

using engine::AudioClip;
using engine::Envelope;
using engine::Waveform;

// Makes the clip immutable and shared, so the sources of several managers can use one copy.
std::shared_ptr<const AudioClip> Share(AudioClip clip) {
    return std::make_shared<const AudioClip>(std::move(clip));
}

// A plucked note: quick attack, exponential decay, a soft octave overtone.
AudioClip Pluck(std::string name, float frequency, float seconds, float amplitude, float decay) {
    AudioClip note = AudioClip::Tone(name, frequency, seconds, amplitude, Waveform::triangle,
                                     Envelope{0.003f, decay, 0.02f});
    // The overtone has a quarter of the amplitude and 0.6 of the decay, so a note starts bright
    // and then mellows. The first coin note, 987.77 Hz at 0.3, gets 1975.54 Hz at 0.075.
    note.Mix(AudioClip::Tone(name, frequency * 2, seconds, amplitude * 0.25f, Waveform::sine,
                             Envelope{0.003f, decay * 0.6f, 0.02f}));
    return note;
}

// Notes one after another (each starting `step` seconds after the previous), mixed so
// that tails overlap.
AudioClip Arpeggio(std::string name, std::initializer_list<float> frequencies, float step, float noteSeconds,
                   float amplitude, float decay) {
    AudioClip out;
    out.name = name;
    float at = 0;
    for (float f : frequencies) {
        // With a step of 0.2 and notes of 0.24 s, the second note starts 0.04 s before the first
        // one ends.
        out.Mix(Pluck(name, f, noteSeconds, amplitude, decay), at);
        at += step;
    }
    return out;
}

SoundsManager::Clips MakeClips() {
    SoundsManager::Clips c;
    // A springy upward glide with a hollow square edge kept low.
    {
        AudioClip boing =
            AudioClip::Chirp("bounce", 260, 620, 0.16f, 0.4f, Waveform::sine, {0.004f, 0.09f, 0.03f});
        // Both ends are twice those of the sine, but the sweep takes 0.12 s instead of 0.16 s, so
        // it climbs faster and ends first.
        boing.Mix(
            AudioClip::Chirp("bounce", 520, 1240, 0.12f, 0.06f, Waveform::square, {0.004f, 0.05f, 0.03f}));
        c.bounce = Share(std::move(boing));
    }
    // The most frequent sound: a soft wooden tick, very short.
    {
        AudioClip tick =
            AudioClip::Tone("brickHit", 720, 0.06f, 0.32f, Waveform::sine, {0.001f, 0.014f, 0.01f});
        // The noise lasts 0.012 s of the tone's 0.06 s, so it colours the strike and not the tail.
        tick.Mix(AudioClip::Noise("brickHit", 0.012f, 0.06f, {0.0005f, 0.004f, 0.004f}, 11));
        c.brickHit = Share(std::move(tick));
    }
    // A light interface click.
    {
        AudioClip click =
            AudioClip::Tone("button", 1320, 0.05f, 0.28f, Waveform::triangle, {0.001f, 0.012f, 0.01f});
        // 1980 Hz is 1.5 times the base tone, a fifth above it.
        click.Mix(AudioClip::Tone("button", 1980, 0.03f, 0.08f, Waveform::sine, {0.001f, 0.008f, 0.008f}));
        c.button = Share(std::move(click));
    }
    // Two bright notes, B5 then E6: the classic pickup chime.
    {
        AudioClip coin = Pluck("coin", 987.77f, 0.08f, 0.3f, 0.05f);
        // Starts 0.01 s before the first note ends, which joins the two without a gap; the whole
        // chime lasts 0.33 s.
        coin.Mix(Pluck("coin", 1318.51f, 0.26f, 0.32f, 0.11f), 0.07f);
        c.coin = Share(std::move(coin));
    }
    // A slow falling third-and-fourth: G4, E4, C4, the last one held.
    {
        AudioClip over = Arpeggio("gameOver", {392.0f, 329.63f}, 0.2f, 0.24f, 0.34f, 0.16f);
        // The held note is mixed in separately because Arpeggio gives all its notes one length.
        // Its offset of 0.4 s is two steps of 0.2 s, the place a third note would have.
        over.Mix(Pluck("gameOver", 261.63f, 0.6f, 0.36f, 0.3f), 0.4f);
        // The same note an octave lower, started together with it to give the ending weight.
        over.Mix(Pluck("gameOver", 130.81f, 0.6f, 0.16f, 0.3f), 0.4f);
        c.gameOver = Share(std::move(over));
    }
    // A quick falling zap.
    {
        AudioClip zap =
            AudioClip::Chirp("laser", 1900, 320, 0.2f, 0.26f, Waveform::sine, {0.002f, 0.12f, 0.03f});
        zap.Mix(AudioClip::Chirp("laser", 3800, 640, 0.14f, 0.05f, Waveform::saw, {0.002f, 0.05f, 0.03f}));
        c.laser = Share(std::move(zap));
    }
    // A rising major arpeggio, C5 E5 G5 C6: a ball more.
    c.plusOne = Share(Arpeggio("plusOne", {523.25f, 659.25f, 783.99f, 1046.5f}, 0.045f, 0.12f, 0.26f, 0.06f));
    // A soft low slide as the rows step down.
    {
        AudioClip slide =
            AudioClip::Chirp("newRow", 196, 147, 0.22f, 0.3f, Waveform::sine, {0.01f, 0.12f, 0.04f});
        // A steady tone at twice the slide's starting 196 Hz; it holds its pitch while the slide
        // falls away beneath it.
        slide.Mix(AudioClip::Tone("newRow", 392, 0.14f, 0.06f, Waveform::triangle, {0.01f, 0.06f, 0.03f}));
        c.newRow = Share(std::move(slide));
    }
    return c;
}

} // namespace

const SoundsManager::Clips& SoundsManager::BuiltInClips() {
    // Built on the first call and kept for the process, so later managers reuse the clips and the
    // returned reference stays valid.
    static const Clips clips = MakeClips();
    return clips;
}

void SoundsManager::OnCreate() {
    SceneInstance::OnCreate();
    const Clips& builtIn = BuiltInClips();
    auto fill = [this](engine::Ref<engine::AudioSource>& source,
                       const std::shared_ptr<const AudioClip>& clip) {
        // A source set by the scene is kept together with whatever clip it has.
        if (source) return;
        // Each sound gets its own source, because playing restarts a source: a coin sound must not
        // cut off a bounce.
        auto* s = gameObject()->AddComponent<engine::AudioSource>();
        s->clip = clip;
        source = s;
    };
    fill(bounceAudio, builtIn.bounce);
    fill(brickHitAudio, builtIn.brickHit);
    fill(buttonAudio, builtIn.button);
    fill(coinAudio, builtIn.coin);
    fill(gameOverAudio, builtIn.gameOver);
    fill(laserAudio, builtIn.laser);
    fill(plusOneAudio, builtIn.plusOne);
    fill(newRowAudio, builtIn.newRow);

    // Only the scene's sound manager plays.
    auto play = [this](void (SoundsManager::*sound)()) {
        // The inner lambda outlives `play`, so it copies the member pointer instead of referring
        // to the parameter.
        return [this, sound] {
            if (instance == this) (this->*sound)();
        };
    };
    _playEvents.Add(PlayEvents::onPlusOneCollected, play(&SoundsManager::PlayPlusOneAudio));
    _playEvents.Add(PlayEvents::onCoinCollected, play(&SoundsManager::PlayCoinAudio));
    _playEvents.Add(PlayEvents::onLaserFired, play(&SoundsManager::PlayLaserAudio));
    _playEvents.Add(PlayEvents::onBounce, play(&SoundsManager::PlayBounceAudio));
    _playEvents.Add(PlayEvents::onRowCreated, play(&SoundsManager::PlayNewRowAudio));
    _playEvents.Add(PlayEvents::onBrickHit, play(&SoundsManager::PlayBrickHitAudio));
    _playEvents.Add(PlayEvents::onGameOver, play(&SoundsManager::PlayGameOverAudio));
}

void SoundsManager::OnDestroy() {
    SceneInstance::OnDestroy();
    _playEvents.Clear();
}

void SoundsManager::OnCloned(const engine::CloneMap& map) {
    // The list holds the addresses of the fields, so each reference is replaced in place; a new
    // source has to be added here too.
    for (auto* r : {&bounceAudio, &brickHitAudio, &buttonAudio, &coinAudio, &gameOverAudio, &laserAudio,
                    &plusOneAudio, &newRowAudio})
        *r = map.Map(*r);
}

void SoundsManager::PlayAudioSource(engine::AudioSource* source) {
    if (source) source->Play();
}

} // namespace Zentrix::Scripts
