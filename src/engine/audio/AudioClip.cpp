/*
 * Computes clip samples from waveforms or noise, shapes them with an envelope, and joins or
 * overlays finished clips. Tone and Chirp differ just in the frequency function they hand to
 * Synthesise, while Noise runs its own loop with the same gain and length rules. Editing a clip
 * through Append or Mix drops its prepared chunk, so the next audible play converts the new
 * samples.
 */
#include "engine/audio/Audio.h"

#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Wave(Waveform w, double phase) {
    double cycles = phase / (2 * math::PI);
    switch (w) {
    case Waveform::sine:
        return static_cast<float>(std::sin(phase));
    case Waveform::square:
        return std::sin(phase) >= 0 ? 1.0f : -1.0f;
    case Waveform::triangle:
        // asin(sin) folds the phase into a straight-sided wave between -π/2 and π/2; the factor
        // scales it to -1..1.
        return static_cast<float>(2.0 / math::PI * std::asin(std::sin(phase)));
    case Waveform::saw:
        // Starts at 0 and jumps at half a cycle: 0.25 cycles gives 0.5, 0.5 cycles gives -1.
        return static_cast<float>(2.0 * (cycles - std::floor(cycles + 0.5)));
    }
    return 0;
}

// The three stages multiply. With the default envelope and a total of 0.1 s, the gain is 0.5 at
// 0.0025 s (attack) and 0.5 again at 0.09 s (release).
float Gain(const Envelope& e, float t, float total) {
    float g = e.attack > 0 ? std::min(1.0f, t / e.attack) : 1.0f;
    if (e.decay > 0) g *= std::exp(-t / e.decay);
    if (e.release > 0) g *= std::clamp((total - t) / e.release, 0.0f, 1.0f);
    return std::max(g, 0.0f);
}

// Rounds to the nearest sample, so 0.01 s is 441; zero or negative times give none.
size_t SampleCount(float seconds) {
    return seconds > 0 ? static_cast<size_t>(std::lround(seconds * AudioClip::SAMPLE_RATE)) : 0;
}

// Frequency as a function of time (seconds), integrated sample by sample.
template <class F>
AudioClip Synthesise(std::string name, float seconds, float amplitude, Waveform wave, Envelope env,
                     F frequency) {
    AudioClip clip;
    clip.name = std::move(name);
    size_t n = SampleCount(seconds);
    clip.samples.resize(n);
    // Taken from the rounded count, so the release ends where the samples do.
    const float total = static_cast<float>(n) / AudioClip::SAMPLE_RATE;
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / AudioClip::SAMPLE_RATE;
        clip.samples[i] = std::clamp(amplitude * Wave(wave, phase) * Gain(env, t, total), -1.0f, 1.0f);
        // Accumulating phase keeps the wave continuous while the frequency changes; computing it
        // as frequency times t would bend a glide's pitch.
        phase += 2 * math::PI * frequency(t) / AudioClip::SAMPLE_RATE;
    }
    return clip;
}
} // namespace

float AudioClip::Peak() const {
    float p = 0;
    for (float s : samples)
        p = std::max(p, std::fabs(s));
    return p;
}

AudioClip AudioClip::Tone(std::string name, float frequency, float seconds, float amplitude, Waveform wave,
                          Envelope envelope) {
    return Synthesise(std::move(name), seconds, amplitude, wave, envelope,
                      [frequency](float) { return frequency; });
}

AudioClip AudioClip::Chirp(std::string name, float fromFrequency, float toFrequency, float seconds,
                           float amplitude, Waveform wave, Envelope envelope) {
    // The floor of 1 Hz keeps the ratio below finite and positive. A glide from 220 to 880 passes
    // 440 halfway.
    float f0 = std::max(fromFrequency, 1.0f), f1 = std::max(toFrequency, 1.0f);
    float total = std::max(seconds, 1e-6f);
    return Synthesise(std::move(name), seconds, amplitude, wave, envelope,
                      [=](float t) { return f0 * std::pow(f1 / f0, t / total); });
}

AudioClip AudioClip::Noise(std::string name, float seconds, float amplitude, Envelope envelope,
                           uint32_t seed) {
    AudioClip clip;
    clip.name = std::move(name);
    size_t n = SampleCount(seconds);
    clip.samples.resize(n);
    const float total = static_cast<float>(n) / SAMPLE_RATE;
    // A zero state would stay zero through the shifts and xors, so seed 0 is replaced.
    uint32_t x = seed ? seed : 0x9e3779b9u;
    for (size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        float white = static_cast<float>(x) / 2147483648.0f - 1.0f;
        float t = static_cast<float>(i) / SAMPLE_RATE;
        clip.samples[i] = std::clamp(amplitude * white * Gain(envelope, t, total), -1.0f, 1.0f);
    }
    return clip;
}

AudioClip& AudioClip::Append(const AudioClip& other, float gapSeconds) {
    samples.resize(samples.size() + SampleCount(gapSeconds), 0.0f);
    samples.insert(samples.end(), other.samples.begin(), other.samples.end());
    // Just this clip lets go of the chunk; copies keep theirs, which still matches their samples.
    _chunk.reset();
    return *this;
}

AudioClip& AudioClip::Mix(const AudioClip& other, float atSeconds) {
    size_t at = SampleCount(atSeconds);
    // Clips grow but never shrink here: 22050 samples placed at 0.75 s (33075) need 55125.
    if (samples.size() < at + other.samples.size()) samples.resize(at + other.samples.size(), 0.0f);
    for (size_t i = 0; i < other.samples.size(); ++i)
        samples[at + i] = std::clamp(samples[at + i] + other.samples[i], -1.0f, 1.0f);
    _chunk.reset();
    return *this;
}

} // namespace engine
