// Audio clips and sources.
//
// A source keeps the play state and the play position in real (unscaled)
// time, so that game logic and tests see what a listener would hear. When an
// audio output is open (engine/media/audio_output.h) every playing source is
// also mixed into it: the clip's samples at the source's volume and pitch,
// looping when asked, and, for a 3D source (spatialBlend above 0), heard at
// its position relative to the listener (the main camera): farther is
// quieter, and a source to the listener's right is heard more on the right.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/data/asset.h"

namespace eng {

template <class T>
class TypeBinder;

// PCM samples of a clip: interleaved floats in -1..1.
struct AudioSamples {
    std::vector<float> data;
    int channels = 1;
    int sampleRate = 44100;
    long long frames() const { return channels > 0 ? static_cast<long long>(data.size()) / channels : 0; }
};

class AudioClip : public Asset {
public:
    AudioClip() = default;
    explicit AudioClip(float lengthSeconds) : length_(lengthSeconds < 0 ? 0 : lengthSeconds) {}

    // Length in seconds.
    float length() const { return length_; }
    void SetLength(float seconds) { length_ = seconds < 0 ? 0 : seconds; }

    // The clip's sound (a clip with a length only is silent). Setting samples
    // sets the length to theirs. `.wav` files in the resources load as clips
    // with samples.
    void SetSamples(AudioSamples samples);
    std::shared_ptr<const AudioSamples> samples() const { return samples_; }

    std::string TypeName() const override { return "eng::AudioClip"; }
    static void Bind(TypeBinder<AudioClip>& b);

private:
    float length_ = 0.0f;
    std::shared_ptr<const AudioSamples> samples_;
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

    float volume = 1.0f;  // clamped to 0..1 when mixed
    float pitch = 1.0f;   // play speed; the position advances by |pitch| x real time
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    // 0: heard the same everywhere (2D); 1: heard at the object's position
    // (3D); between: a mix of both.
    float spatialBlend = 0.0f;
    // 3D: full volume up to minDistance from the listener, then falling as
    // minDistance / distance, silent beyond maxDistance.
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    // Changes with every Play (the mixer starts a new voice for each).
    std::uint64_t playSerial() const { return playSerial_; }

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
    std::uint64_t playSerial_ = 0;
};

}  // namespace eng
