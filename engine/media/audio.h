// Audio clips and sources. There is no sound output: a source keeps the play
// state and the play position in real (unscaled) time, so that game logic and
// tests see what a listener would hear.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/data/asset.h"

namespace eng {

template <class T>
class TypeBinder;

class AudioClip : public Asset {
public:
    AudioClip() = default;
    explicit AudioClip(float lengthSeconds) : length_(lengthSeconds < 0 ? 0 : lengthSeconds) {}

    // Length in seconds.
    float length() const { return length_; }
    void SetLength(float seconds) { length_ = seconds < 0 ? 0 : seconds; }

    std::string TypeName() const override { return "eng::AudioClip"; }
    static void Bind(TypeBinder<AudioClip>& b);

private:
    float length_ = 0.0f;
};

class AudioSource : public Component {
public:
    AudioClip* clip() const { return clip_.get(); }
    void SetClip(AudioClip* clip) { clip_.Reset(clip); }

    // Starts the clip from the beginning (resumes nothing). Without a clip
    // nothing plays.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    // Play position in seconds within the clip.
    float time() const { return time_; }

    float volume = 1.0f;  // clamped to 0..1 when read by a mixer
    float pitch = 1.0f;   // play speed; the position advances by |pitch| x real time
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    void OnBecameActive() override;
    void OnBecameInactive() override;
    void OnFrame() override;

    std::string TypeName() const override { return "eng::AudioSource"; }
    static void Bind(TypeBinder<AudioSource>& b);

private:
    Ref<AudioClip> clip_;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
};

}  // namespace eng
