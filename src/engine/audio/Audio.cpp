/*
 * Turns float clips into mixer chunks and plays them on a fixed set of channels, keeping a tally
 * of the requests. A source's Play or PlayOneShot works out a volume and calls Audio::Play, which
 * counts the request, converts the clip if its chunk is absent or belongs to an earlier device,
 * and starts it on a free channel. The device state and the counters are shared by the whole
 * program. Sound needs a successful Open first; until then requests are counted and return -1.
 */
#include "engine/audio/Audio.h"

#include "engine/Log.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace engine {

namespace {
// Upper limit on sounds heard at once: with 32 playing, a 33rd is dropped rather than cutting one
// off.
constexpr int CHANNELS = 32;

struct Device {
    bool open = false;
    bool failureLogged = false;
    int generation = 0; // bumped by every Open, so clips prepare their data again
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
};
Device g_device;

struct Counters {
    int plays = 0;
    std::string lastClip;
    float lastVolume = 0;
    std::map<std::string, int> perClip;
};
Counters g_counters;

// The clip's samples in the device's format, or nullptr.
Mix_Chunk* Convert(const std::vector<float>& samples) {
    SDL_AudioCVT cvt;
    // The result is 0 when the formats already match and positive when conversion is needed, so
    // just a negative value is a failure.
    if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, 1, AudioClip::SAMPLE_RATE, g_device.format,
                          static_cast<Uint8>(g_device.channels), g_device.frequency) < 0)
        return nullptr;
    const int bytes = static_cast<int>(samples.size() * sizeof(float));
    cvt.len = bytes;
    // Conversion happens in place and may grow the data on the way, so the buffer is len_mult
    // times the input size.
    cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(bytes) * static_cast<size_t>(cvt.len_mult)));
    if (!cvt.buf) return nullptr;
    std::memcpy(cvt.buf, samples.data(), static_cast<size_t>(bytes));
    if (SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    auto* chunk = static_cast<Mix_Chunk*>(SDL_calloc(1, sizeof(Mix_Chunk)));
    if (!chunk) {
        SDL_free(cvt.buf);
        return nullptr;
    }
    chunk->allocated = 1; // Mix_FreeChunk frees the buffer with SDL_free
    chunk->abuf = cvt.buf;
    // len_cvt is the length after conversion; the allocated buffer can be longer.
    chunk->alen = static_cast<Uint32>(cvt.len_cvt);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}
} // namespace

bool Audio::Open() {
    if (g_device.open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (!g_device.failureLogged)
            LogInfo(std::string("Audio: no sound device, sounds are silent (") + SDL_GetError() + ")");
        g_device.failureLogged = true;
        return false;
    }
    // Rate and channel count may differ from the request but the sample format may not, hence the
    // query below for what was really opened.
    if (Mix_OpenAudioDevice(AudioClip::SAMPLE_RATE, AUDIO_S16SYS, 2, 1024, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        if (!g_device.failureLogged)
            LogInfo(std::string("Audio: no sound device, sounds are silent (") + Mix_GetError() + ")");
        g_device.failureLogged = true;
        // Balances the successful SDL_InitSubSystem above, so a later Open starts afresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(CHANNELS);
    g_device.open = true;
    g_device.frequency = frequency;
    g_device.format = format;
    g_device.channels = channels;
    ++g_device.generation;
    LogInfo("Audio: " + std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channels (" +
            (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + ")");
    return true;
}

void Audio::Close() {
    if (!g_device.open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The generation is kept, so the next Open gets a new number and chunks made for this device
    // no longer match.
    g_device.open = false;
}

bool Audio::isOpen() {
    return g_device.open;
}

int Audio::Play(const AudioClip& clip, float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    // Counting comes before the early returns, so silent and dropped sounds are included.
    ++g_counters.plays;
    g_counters.lastClip = clip.name;
    g_counters.lastVolume = volume;
    ++g_counters.perClip[clip.name];
    if (!g_device.open || volume <= 0 || clip.samples.empty()) return -1;
    if (!clip._chunk || clip._chunkDevice != g_device.generation) {
        Mix_Chunk* chunk = Convert(clip.samples);
        if (!chunk) {
            LogWarning("Audio: clip '" + clip.name + "' could not be prepared: " + SDL_GetError());
            return -1;
        }
        clip._chunk = std::shared_ptr<Mix_Chunk>(chunk, [](Mix_Chunk* c) { Mix_FreeChunk(c); });
        clip._chunkDevice = g_device.generation;
    }
    // The channel is picked before playing so that its volume is set before the first sample.
    // Volume stays with a channel, so each play sets it again: 0.5 becomes 64 of 128.
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) return -1; // every channel busy: this sound is dropped
    Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
    return Mix_PlayChannel(channel, clip._chunk.get(), 0);
}

void Audio::Stop(int channel, const AudioClip& clip) {
    if (!g_device.open || channel < 0 || !clip._chunk) return;
    // Comparing chunks protects a newer sound that has since taken over the channel.
    if (Mix_Playing(channel) && Mix_GetChunk(channel) == clip._chunk.get()) Mix_HaltChannel(channel);
}

int Audio::playCount() {
    return g_counters.plays;
}
const std::string& Audio::lastClipName() {
    return g_counters.lastClip;
}
float Audio::lastVolume() {
    return g_counters.lastVolume;
}
int Audio::PlayCountOf(const std::string& clipName) {
    // find, unlike operator[], adds no entry for a name that was never played.
    auto it = g_counters.perClip.find(clipName);
    return it == g_counters.perClip.end() ? 0 : it->second;
}
void Audio::ResetCounters() {
    g_counters = {};
}

void AudioSource::Play() {
    // Without a clip, an earlier sound keeps playing.
    if (!clip) return;
    if (_playing) Audio::Stop(_channel, *_playing);
    // Muting still makes a request, at volume 0, so it is counted and yields channel -1.
    _channel = Audio::Play(*clip, mute ? 0.0f : volume * AudioListener::volume);
    _playing = clip;
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    // The channel is not kept, so neither Stop nor a later Play cuts a one-shot off.
    Audio::Play(*oneShot, mute ? 0.0f : volume * volumeScale * AudioListener::volume);
}

void AudioSource::Stop() {
    if (_playing) Audio::Stop(_channel, *_playing);
    _channel = -1;
    _playing.reset();
}

} // namespace engine
