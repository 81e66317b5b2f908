#pragma once
// Short sound clips synthesised at start-up, sources that play them, and the master
// volume. Sound goes out through SDL_mixer once Audio::Open() found a device; without
// one (headless runs, tests, machines without sound) playing is silent but still
// counted, so tests can see what would have been heard. Main thread only.
#include "engine/scene/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

enum class Waveform { sine, square, triangle, saw };

// Amplitude over a clip's life: a linear rise over `attack`, an exponential fall with
// time constant `decay` (0: none), and a linear fade to silence over the last `release`.
struct Envelope {
    float attack = 0.005f;
    float decay = 0;
    float release = 0.02f;
};

// Mono PCM float samples in [-1, 1]. Copyable; copies share the prepared device data.
struct AudioClip {
    static constexpr int SAMPLE_RATE = 44100;

    std::string name;
    std::vector<float> samples; // fixed once the clip has been played

    float length() const { return static_cast<float>(samples.size()) / SAMPLE_RATE; }
    // Largest absolute sample value.
    float Peak() const;

    // A tone of constant pitch.
    static AudioClip Tone(std::string name, float frequency, float seconds, float amplitude = 0.5f,
                          Waveform wave = Waveform::sine, Envelope envelope = {});
    // A tone gliding from one pitch to another (exponentially, without phase jumps).
    static AudioClip Chirp(std::string name, float fromFrequency, float toFrequency, float seconds,
                           float amplitude = 0.5f, Waveform wave = Waveform::sine, Envelope envelope = {});
    // A burst of white noise; the same seed gives the same samples.
    static AudioClip Noise(std::string name, float seconds, float amplitude = 0.5f, Envelope envelope = {},
                           uint32_t seed = 1);
    // Adds `other` after this clip's end, after `gapSeconds` of silence.
    AudioClip& Append(const AudioClip& other, float gapSeconds = 0);
    // Adds `other` onto this clip starting at `atSeconds` (extending it as needed),
    // clamping the sum to [-1, 1].
    AudioClip& Mix(const AudioClip& other, float atSeconds = 0);

  private:
    friend class Audio;
    // Device data prepared on first play (shared by copies; rebuilt after the device changes).
    mutable std::shared_ptr<Mix_Chunk> _chunk;
    mutable int _chunkDevice = 0;
};

// The application's master volume, 0 (silent) to 1; applies to sounds started afterwards.
class AudioListener {
  public:
    static inline float volume = 1;
};

// A component that plays clips: its own with Play(), any with PlayOneShot().
class AudioSource : public ComponentT<AudioSource> {
  public:
    AudioSource() = default;
    // Copies the configuration, not what is playing.
    AudioSource(const AudioSource& o) : ComponentT(o), clip(o.clip), volume(o.volume), mute(o.mute) {}

    std::shared_ptr<const AudioClip> clip;
    float volume = 1; // 0..1, times AudioListener::volume
    bool mute = false;

    // Plays `clip` from the start, cutting this source's previous Play short.
    void Play();
    // Plays `oneShot` over whatever this source is playing, at volume × volumeScale.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1);
    // Stops what Play() started.
    void Stop();

  private:
    int _channel = -1;
    std::shared_ptr<const AudioClip> _playing;
};

// The output device and the play counters.
class Audio {
  public:
    // Opens the default output device through SDL_mixer. False (and logged once) when
    // there is none; playing then stays silent. Repeat calls are harmless.
    static bool Open();
    // Stops every sound and releases the device.
    static void Close();
    static bool isOpen();

    // Plays the clip at `volume` (already including the master volume) and counts it.
    // Returns the mixer channel, or -1 when nothing is audible (no device, silent,
    // no free channel). Safe to call from callbacks and physics steps.
    static int Play(const AudioClip& clip, float volume);
    // Stops the channel if it is still playing this clip (channels are reused).
    static void Stop(int channel, const AudioClip& clip);

    // Counters since the last ResetCounters(): every play request, audible or not.
    static int playCount();
    static const std::string& lastClipName();
    static float lastVolume();
    static int PlayCountOf(const std::string& clipName);
    static void ResetCounters();
};

} // namespace engine
