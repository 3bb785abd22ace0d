/*
 * Runs the play clock of audio sources and turns WAV files into clips. Play, Stop, Pause and
 * UnPause change flags and the position, and OnFrame advances that position and loops or stops at
 * the clip's end, whether or not an output is open. Play and UnPause also hand the source to
 * AudioOutput, which reads its state later; Stop and Pause need no such call.
 */
#include "engine/media/audio.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "engine/media/audio_output.h"

namespace eng {

void AudioClip::SetSamples(AudioSamples samples) {
    // An unusable format drops the sound but leaves the length as it was. Otherwise the length is
    // frames over rate, so 44100 frames at 22050 Hz last 2 seconds.
    if (samples.channels <= 0 || samples.sampleRate <= 0) {
        samples_.reset();
        return;
    }
    length_ = static_cast<float>(static_cast<double>(samples.frames()) / samples.sampleRate);
    // The buffer is shared and const, so a voice still mixing the old samples keeps them alive
    // after a replacement.
    samples_ = std::make_shared<const AudioSamples>(std::move(samples));
}

void AudioClip::Bind(TypeBinder<AudioClip>& b) {
    b.Property(
        "length", [](const AudioClip& c) { return c.length(); }, [](AudioClip& c, float v) { c.SetLength(v); });
}

void AudioSource::Play() {
    time_ = 0.0f;
    paused_ = false;
    playing_ = clip_ != nullptr;
    static std::uint64_t lastSerial = 0;
    // The counter is shared by all sources, so no two Play calls get the same serial, even on
    // different sources.
    playSerial_ = ++lastSerial;
    if (playing_) AudioOutput::Track(*this);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
    // A paused source may already have been dropped from the output's list, so it is added again.
    // The serial stays the same, which lets a voice that is still fading out carry on.
    if (playing_) AudioOutput::Track(*this);
}

void AudioSource::OnBecameActive() {
    if (playOnAwake) Play();
}

void AudioSource::OnBecameInactive() { Stop(); }

void AudioSource::OnFrame() {
    if (!isPlaying()) return;
    const AudioClip* c = clip_.get();
    if (!c) {
        // The clip was destroyed while playing.
        Stop();
        return;
    }
    // A negative pitch moves the position forward just like a positive one.
    time_ += Time::unscaledDeltaTime() * std::fabs(pitch);
    const float length = c->length();
    if (time_ < length) return;
    if (loop && length > 0.0f) {
        // The overshoot is kept so that loops do not drift: 2.52 s in a 2.5 s clip becomes 0.02 s.
        // A looping clip of length 0 reaches neither branch and goes on playing.
        time_ = std::fmod(time_, length);
    } else if (!loop) {
        Stop();
    }
}

void AudioSource::Bind(TypeBinder<AudioSource>& b) {
    b.Field("clip", &AudioSource::clip_)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance);
}

}  // namespace eng

ENG_REGISTER_ASSET(eng::AudioClip, "AudioClip");
ENG_REGISTER_COMPONENT(eng::AudioSource, "AudioSource");

namespace {

// A WAV file as a clip: its samples converted to floats, keeping the file's
// rate and (up to two) channels.
std::unique_ptr<eng::Object> LoadWavFile(const std::filesystem::path& file, const std::string&, std::string& error) {
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &bytes)) {
        error = std::string("not a readable WAV file: ") + SDL_GetError();
        return nullptr;
    }
    const int channels = wav.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, static_cast<Uint8>(channels),
                          wav.freq) < 0) {
        error = std::string("unsupported WAV sample format: ") + SDL_GetError();
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest stage. 1000 bytes of 16-bit
    // samples become 2000 bytes of floats.
    std::vector<Uint8> work(static_cast<std::size_t>(bytes) *
                            static_cast<std::size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(work.data(), buffer, bytes);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = std::string("cannot convert the WAV samples: ") + SDL_GetError();
        return nullptr;
    }
    // len_cvt is filled in by the conversion, so when none was needed the loaded size is used.
    const int outBytes = cvt.needed ? cvt.len_cvt : static_cast<int>(bytes);
    eng::AudioSamples samples;
    samples.channels = channels;
    samples.sampleRate = wav.freq;
    samples.data.resize(static_cast<std::size_t>(outBytes) / sizeof(float));
    std::memcpy(samples.data.data(), work.data(), samples.data.size() * sizeof(float));
    auto clip = std::make_unique<eng::AudioClip>();
    clip->SetSamples(std::move(samples));
    return clip;
}

// The variable exists so that its initializer registers the loader during static initialization.
const bool kAudioLoadersRegistered = [] {
    eng::Resources::RegisterFileLoader(".wav", &LoadWavFile);
    return true;
}();

}  // namespace
