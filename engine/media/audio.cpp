#include "engine/media/audio.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/data/registry.h"

namespace eng {

void AudioClip::Bind(TypeBinder<AudioClip>& b) {
    b.Property(
        "length", [](const AudioClip& c) { return c.length(); }, [](AudioClip& c, float v) { c.SetLength(v); });
}

void AudioSource::Play() {
    time_ = 0.0f;
    paused_ = false;
    playing_ = clip_ != nullptr;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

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
    time_ += Time::unscaledDeltaTime() * std::fabs(pitch);
    const float length = c->length();
    if (time_ < length) return;
    if (loop && length > 0.0f) {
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
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

}  // namespace eng

ENG_REGISTER_ASSET(eng::AudioClip, "AudioClip");
ENG_REGISTER_COMPONENT(eng::AudioSource, "AudioSource");
