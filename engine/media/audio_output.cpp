// The SDL2 sound output and its mixer. The main thread hands the playing
// sources to the mixer once per frame as a list of voice settings; the audio
// thread (SDL's callback) reads the voices and their shared, immutable sample
// buffers. The two meet only under the mixer's mutex, held briefly on both
// sides: the callback never waits on the frame loop for more than a copy of a
// few voice settings.
#include "engine/media/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/media/audio.h"
#include "engine/media/camera.h"

namespace eng {
namespace {

// What the mixer needs to know of one source for one frame. It is a copy, so the audio thread does
// not touch AudioSource objects, and its samples pointer keeps the buffer alive while a voice uses
// it.
struct VoiceSettings {
    std::uint64_t serial = 0;
    std::shared_ptr<const AudioSamples> samples;
    // Used when a voice is created; a running voice keeps its own position.
    double startPosition = 0;  // clip frames
    double step = 1;           // clip frames per output frame
    bool loop = false;
    HeardGains gains;
};

// A stopped voice fades out over this long instead of ending mid-wave.
constexpr double kReleaseSeconds = 0.005;

// A voice lives across buffers. Update replaces its settings from the main thread, while MixVoice
// moves its position and gains on the audio thread, both under the mixer's mutex.
struct Voice {
    VoiceSettings settings;
    double position = 0;
    float left = 0, right = 0;  // gains reached at the end of the last buffer
    // Fading out once its source is no longer wanted: frames left of the fade
    // (0 when not fading).
    int releaseLeft = 0;
    // A voice that reached the clip's end stays in the list while its source is still wanted.
    // Without it, Update would find no match and start the clip's tail again.
    bool finished = false;
    bool faded = false;  // finished by its fade-out (not by the clip's end)
};

class Mixer {
public:
    // At 48000 Hz the release is 240 frames. The minimum of 1 keeps the divisions by
    // releaseFrames_ valid at very low rates.
    explicit Mixer(int rate) : releaseFrames_(std::max(1, static_cast<int>(std::lround(kReleaseSeconds * rate)))) {}

    // Matches the wanted list to the running voices by serial and builds the new voice list in
    // next_. A serial may appear only once in the list: a second entry would match a voice that
    // has already been moved from. Track's duplicate check provides for this.
    void Update(const std::vector<VoiceSettings>& wanted) {
        std::lock_guard<std::mutex> lock(mutex_);
        next_.clear();
        for (const VoiceSettings& w : wanted) {
            // A voice that faded out entirely starts again like a new one.
            auto it = std::find_if(voices_.begin(), voices_.end(),
                                   [&](const Voice& v) { return v.settings.serial == w.serial && !v.faded; });
            if (it != voices_.end()) {
                Voice v = std::move(*it);
                // Gains, step and loop take effect from the next buffer, but the position is not
                // reset to the source's clock, since small differences between the two would be
                // heard as jumps.
                v.settings = w;
                if (v.releaseLeft > 0) {
                    // Wanted again while fading (a quick pause and resume):
                    // it ramps from the gains the fade had reached.
                    const float fade = static_cast<float>(v.releaseLeft) / static_cast<float>(releaseFrames_);
                    // During a release MixVoice leaves left and right at their values from before
                    // the fade, so the fade is folded in here. With 120 of 240 frames left, a gain
                    // of 0.8 becomes 0.4.
                    v.left *= fade;
                    v.right *= fade;
                    v.releaseLeft = 0;
                }
                next_.push_back(std::move(v));
            } else {
                Voice v;
                v.settings = w;
                v.position = w.startPosition;
                next_.push_back(std::move(v));  // ramps up from silence
            }
        }
        // Voices no longer wanted fade out, then go.
        for (Voice& v : voices_) {
            // This is where ended voices leave the list. It also skips finished voices already
            // moved into next_ above.
            if (v.finished) continue;
            // Voices moved above are still in voices_, but their serial is a plain number that
            // survives the move, so this test recognizes them and does not add them twice.
            const bool stillWanted = std::any_of(next_.begin(), next_.end(), [&](const Voice& n) {
                return n.settings.serial == v.settings.serial;
            });
            if (stillWanted) continue;
            // The fade length is set once; later updates find it above 0 and let the fade run on.
            if (v.releaseLeft == 0) v.releaseLeft = releaseFrames_;
            next_.push_back(std::move(v));
        }
        voices_.swap(next_);
    }

    void Mix(float* out, int frames) {
        // Voices add to the buffer, so it has to start at zero, and with no voices this is the
        // silence that SDL plays.
        std::fill(out, out + 2 * frames, 0.0f);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (Voice& v : voices_) MixVoice(v, out, frames);
        }
        // Clamping comes after all voices are summed: 0.8 and 0.7 on one channel add up to 1.5 and
        // are output as 1.
        for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
        framesMixed_.fetch_add(frames);
    }

    long long framesMixed() const { return framesMixed_.load(); }
    int voiceCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        int n = 0;
        // Voices that are fading out still count; finished ones waiting to be removed do not.
        for (const Voice& v : voices_) n += v.finished ? 0 : 1;
        return n;
    }

private:
    // Adds one voice to the buffer: its gains ramp over the buffer to the
    // heard gains, or, fading out, fall from the gains reached to 0 over the
    // release (the voice then ends).
    void MixVoice(Voice& v, float* out, int frames) const {
        // The pointer is not null here, because Sync makes no voice for a clip without samples.
        const AudioSamples& s = *v.settings.samples;
        const long long n = s.frames();
        const int ch = s.channels;
        if (v.finished || n <= 0 || ch <= 0) return;
        const bool releasing = v.releaseLeft > 0;
        // While releasing, the targets equal the current gains, so the ramp is flat and the fade
        // factor alone lowers the sound.
        const float targetL = releasing ? v.left : v.settings.gains.left;
        const float targetR = releasing ? v.right : v.settings.gains.right;
        // The gain changes in equal steps to avoid clicks: from 0.2 to 0.6 over 400 frames is
        // 0.001 per frame.
        const float dl = (targetL - v.left) / static_cast<float>(frames);
        const float dr = (targetR - v.right) / static_cast<float>(frames);
        float gl = v.left, gr = v.right;
        const float releaseStep = 1.0f / static_cast<float>(releaseFrames_);
        const bool loop = v.settings.loop;
        for (int i = 0; i < frames; ++i) {
            float fade = 1.0f;
            if (releasing) {
                if (v.releaseLeft == 0) break;
                // Decrementing first makes the last frame exactly silent: a release of 240 frames
                // runs from 239/240 down to 0.
                fade = static_cast<float>(--v.releaseLeft) * releaseStep;
            }
            // Checked before reading, so a start position or a large step past the end cannot
            // index outside the data. When looping, the fraction is kept: 1000.5 in a clip of 1000
            // frames becomes 0.5.
            if (v.position >= static_cast<double>(n)) {
                if (!loop) {
                    v.finished = true;
                    break;
                }
                v.position = std::fmod(v.position, static_cast<double>(n));
            }
            const auto i0 = static_cast<long long>(v.position);
            const auto frac = static_cast<float>(v.position - static_cast<double>(i0));
            long long i1 = i0 + 1;
            // The last frame has no successor. A loop blends into frame 0 for a smooth seam, and a
            // single play holds the last frame.
            if (i1 >= n) i1 = loop ? 0 : i0;
            const float* a = &s.data[static_cast<std::size_t>(i0 * ch)];
            const float* b = &s.data[static_cast<std::size_t>(i1 * ch)];
            // Linear interpolation: position 10.25 takes three quarters of frame 10 and one
            // quarter of frame 11. A mono clip feeds the same value to both sides.
            const float sl = a[0] + (b[0] - a[0]) * frac;
            const float sr = ch > 1 ? a[1] + (b[1] - a[1]) * frac : sl;
            gl += dl;
            gr += dr;
            out[2 * i] += sl * gl * fade;
            out[2 * i + 1] += sr * gr * fade;
            v.position += v.settings.step;
        }
        // Storing the targets instead of gl and gr removes the rounding gathered over the ramp.
        v.left = targetL;
        v.right = targetR;
        // A voice whose clip ends in the middle of a release has frames left here, so it is
        // finished but not faded and will not restart.
        if (releasing && v.releaseLeft == 0) v.finished = v.faded = true;
    }

    const int releaseFrames_;
    std::mutex mutex_;
    // next_ is a member so that its storage is reused from one update to the next.
    std::vector<Voice> voices_, next_;
    std::atomic<long long> framesMixed_{0};
};

// Runs on SDL's audio thread. A stereo float frame takes 8 bytes, so 8192 bytes are 1024 frames.
extern "C" void MixCallback(void* userdata, Uint8* stream, int bytes) {
    auto* mixer = static_cast<Mixer*>(userdata);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

// Owns the SDL device, the mixer and the list of sources to be heard. A nonzero device_ means
// open, and Track, Close and CloseDevice do nothing without it.
class AudioOutputModule : public EngineModule {
public:
    ~AudioOutputModule() override { CloseDevice(); }

    bool Open(const AudioOutputSettings& settings, std::string& error) {
        // Opening again replaces the current device. If a later step fails, the output is left
        // closed.
        Close();
        if (!settings.driver.empty())
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, settings.driver.c_str(), SDL_HINT_OVERRIDE);
        const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        // The hint applies to this start alone and is reset whether or not it succeeded.
        if (!settings.driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!started) {
            error = std::string("cannot start SDL audio") +
                    (settings.driver.empty() ? "" : " with the driver \"" + settings.driver + "\"") + ": " +
                    SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = settings.sampleRate > 0 ? settings.sampleRate : 44100;
        // The mixer is created before the device, because the callback receives its raw pointer as
        // userdata.
        mixer_ = std::make_unique<Mixer>(want.freq);
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        // The clamp also keeps the value within the 16 bits of SDL's field.
        want.samples = static_cast<Uint16>(std::clamp(settings.bufferFrames, 64, 16384));
        want.callback = &MixCallback;
        want.userdata = mixer_.get();
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the hardware takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        // Failure undoes the earlier steps, including the SDL_InitSubSystem call, which SDL counts
        // and expects to be matched.
        if (!device_) {
            error = std::string("cannot open an audio device: ") + SDL_GetError();
            mixer_.reset();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        const char* name = SDL_GetCurrentAudioDriver();
        driver_ = name ? name : "";
        rate_ = want.freq;
        // Sources that were already playing are heard from now on.
        for (Component* c : Engine::Current().CollectComponents(false)) {
            // Track ignores sources while device_ is 0, so this has to follow the successful open.
            if (auto* s = dynamic_cast<AudioSource*>(c); s && s->isPlaying()) Track(*s);
        }
        token_ = Engine::Current().AddPhaseCallback(Phase::EndOfFrame, 200, [this] { Sync(); });
        // SDL opens devices paused; the callback starts running from here.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // Closes while the engine runs (its phase callback goes too).
    void Close() {
        if (!device_) return;
        // Removed first, since Sync uses mixer_, which CloseDevice destroys.
        Engine::Current().RemovePhaseCallback(token_);
        CloseDevice();
    }

    bool isOpen() const { return device_ != 0; }
    const std::string& driver() const { return driver_; }
    int rate() const { return rate_; }
    long long framesMixed() const { return mixer_ ? mixer_->framesMixed() : 0; }
    int voiceCount() const { return mixer_ ? mixer_->voiceCount() : 0; }

    void Track(AudioSource& source) {
        if (!device_) return;
        for (const Ref<AudioSource>& r : tracked_) {
            // Playing a tracked source again must not list it twice; Sync picks up its new serial.
            if (r.get() == &source) return;
        }
        tracked_.emplace_back(&source);
    }

private:
    void CloseDevice() {
        if (!device_) return;
        // This has to come before the mixer is destroyed, as the callback still holds a pointer to
        // it.
        SDL_CloseAudioDevice(device_);  // waits for the callback to finish
        device_ = 0;
        mixer_.reset();
        tracked_.clear();
        driver_.clear();
        rate_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Turns the tracked sources into voice settings once per frame and passes them to the mixer.
    // Without a main camera the listener stands at the origin, facing so that right is
    // Vector3::Right().
    void Sync() {
        Vector3 listener = Vector3::Zero(), right = Vector3::Right();
        if (Camera* camera = Camera::main()) {
            listener = camera->transform().position();
            right = camera->transform().right();
        }
        wanted_.clear();
        for (std::size_t i = 0; i < tracked_.size();) {
            AudioSource* s = tracked_[i].get();
            if (!s || !s->isPlaying()) {
                // Destroyed, stopped and paused sources leave the list here, and the index stays
                // put because the next entry has moved into its place. Their voices then fade out,
                // being absent from wanted_.
                tracked_.erase(tracked_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;
            const AudioClip* clip = s->clip();
            auto samples = clip ? clip->samples() : nullptr;
            // A clip with a length only makes no voice, but its source stays tracked and is heard
            // once samples are set.
            if (!samples || samples->frames() <= 0 || samples->sampleRate <= 0) continue;
            VoiceSettings v;
            v.serial = s->playSerial();
            v.samples = samples;
            // Seconds become clip frames: 1.5 s at 44100 Hz is frame 66150.
            v.startPosition = static_cast<double>(s->time()) * samples->sampleRate;
            // Covers both resampling and pitch: a 22050 Hz clip on a 44100 Hz output steps 0.5
            // frames at pitch 1 and 1 frame at pitch 2.
            v.step = static_cast<double>(samples->sampleRate) * std::fabs(s->pitch) / rate_;
            v.loop = s->loop;
            v.gains = AudioOutput::Heard(*s, listener, right);
            wanted_.push_back(std::move(v));
        }
        // Called even with an empty list, since that is how the last voices learn to fade out.
        mixer_->Update(wanted_);
    }

    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<Mixer> mixer_;
    EventToken token_ = 0;
    std::vector<Ref<AudioSource>> tracked_;
    std::vector<VoiceSettings> wanted_;
    std::string driver_;
    int rate_ = 0;
};

// Gives null without an engine or module, in which case the queries below answer false, 0 or an
// empty string and Close and Track do nothing.
AudioOutputModule* FindOutput() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->FindModule<AudioOutputModule>() : nullptr;
}

}  // namespace

bool AudioOutput::Open(const AudioOutputSettings& settings, std::string& error) {
    return Engine::Current().Module<AudioOutputModule>().Open(settings, error);
}

void AudioOutput::Close() {
    if (AudioOutputModule* m = FindOutput()) m->Close();
}

bool AudioOutput::isOpen() {
    AudioOutputModule* m = FindOutput();
    return m && m->isOpen();
}

std::string AudioOutput::driverName() {
    AudioOutputModule* m = FindOutput();
    return m ? m->driver() : std::string();
}

int AudioOutput::sampleRate() {
    AudioOutputModule* m = FindOutput();
    return m ? m->rate() : 0;
}

long long AudioOutput::framesMixed() {
    AudioOutputModule* m = FindOutput();
    return m ? m->framesMixed() : 0;
}

int AudioOutput::voiceCount() {
    AudioOutputModule* m = FindOutput();
    return m ? m->voiceCount() : 0;
}

void AudioOutput::Track(AudioSource& source) {
    if (AudioOutputModule* m = FindOutput()) m->Track(source);
}

HeardGains AudioOutput::Heard(const AudioSource& source, const Vector3& listenerPosition,
                              const Vector3& listenerRight) {
    HeardGains g;
    // A muted source returns the default gains but keeps its voice, so unmuting resumes at the
    // right position.
    if (source.mute) return g;
    const float volume = std::clamp(source.volume, 0.0f, 1.0f);
    const float blend = std::clamp(source.spatialBlend, 0.0f, 1.0f);
    float attenuation = 1.0f, pan = 0.0f;
    if (blend > 0.0f) {
        const Vector3 to = source.transform().position() - listenerPosition;
        const float d = to.magnitude();
        // The floor keeps the reference distance above zero when minDistance is 0 or negative.
        const float minD = std::max(source.minDistance, 1e-3f);
        // With a minDistance of 2, a source 8 away is attenuated to 0.25.
        if (d > source.maxDistance) attenuation = 0.0f;
        else if (d > minD) attenuation = minD / d;
        // The dot product of two unit vectors is 1 directly to the right and -1 directly to the
        // left. A source almost at the listener has no usable direction and stays centred.
        if (d > 1e-5f) pan = std::clamp(Vector3::Dot(to / d, listenerRight.normalized()), -1.0f, 1.0f) * blend;
    }
    // Distance affects the 3D share alone: at volume 1, blend 0.5 and attenuation 0.25 the gain is
    // 0.625, and beyond maxDistance it is still 0.5.
    const float gain = volume * ((1.0f - blend) + blend * attenuation);
    // Panning lowers the far side and leaves the near side at full gain: a pan of 0.6 gives 0.4 of
    // the gain on the left and all of it on the right.
    g.left = gain * std::min(1.0f, 1.0f - pan);
    g.right = gain * std::min(1.0f, 1.0f + pan);
    return g;
}

HeardGains AudioOutput::Heard(const AudioSource& source) {
    if (Camera* camera = Camera::main())
        return Heard(source, camera->transform().position(), camera->transform().right());
    // The same listener as Sync assumes without a camera, so both give equal gains.
    return Heard(source, Vector3::Zero(), Vector3::Right());
}

}  // namespace eng
