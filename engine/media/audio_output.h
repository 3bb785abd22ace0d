// The sound output: plays the engine's audio sources through an SDL2 audio
// device.
//
// AudioOutput::Open(settings) opens a device for the current engine run
// (stereo float samples at settings.sampleRate) and closes with the engine.
// Without an open output sources keep their state only and nothing is heard.
//
// Once per frame (Phase::EndOfFrame, order 200) the playing sources are handed
// to the mixer: which clip, at which pitch, looping or not, and the left and
// right gains they are heard with (Heard below). The mixer runs in SDL's audio
// callback on SDL's audio thread: it adds every voice's samples (linearly
// resampled by clip rate x |pitch| / device rate), ramping gains over one
// buffer so that changes do not click, and clips the sum to -1..1. A voice
// starts at the source's play position when it first appears, follows its own
// play head from then on, and ends when a non-looping clip runs out, or, faded
// out over 5 ms (so that it does not click either), when its source stops, is
// paused, disabled or destroyed (within a frame).
//
// Drivers: settings.driver names an SDL audio driver ("dummy", "disk",
// "pulseaudio"...); empty lets SDL choose (SDL_AUDIODRIVER when set). SDL's
// "disk" driver writes the mixed stream (float32 stereo, native byte order) to
// the file named by SDL_DISKAUDIOFILE, paced in real time: tests read it to
// hear what was played.
#pragma once

#include <string>

#include "engine/math/math.h"

namespace eng {

class AudioSource;

struct AudioOutputSettings {
    std::string driver;       // SDL audio driver; empty: SDL's choice
    int sampleRate = 44100;   // frames per second
    int bufferFrames = 1024;  // frames per callback
};

// What a listener hears of one source: the gains of the left and right
// channel (0..1 each).
struct HeardGains {
    float left = 0.0f;
    float right = 0.0f;
};

class AudioOutput {
public:
    // Opens the device; false with `error` set when SDL cannot (no such
    // driver, no device). Opening again closes the previous device first.
    static bool Open(const AudioOutputSettings& settings, std::string& error);
    static void Close();
    static bool isOpen();
    // The SDL driver in use ("" when closed).
    static std::string driverName();
    // Frames per second of the open device (0 when closed).
    static int sampleRate();
    // Frames the audio callback has produced since the device opened.
    static long long framesMixed();
    // Voices the mixer is playing now.
    static int voiceCount();

    // How a source is heard by a listener at `listenerPosition` whose right
    // is `listenerRight`: gain = volume (0..1, 0 when muted) x ((1 - blend) +
    // blend x attenuation), attenuation 1 up to minDistance, minDistance /
    // distance beyond it, 0 beyond maxDistance; pan = blend x the cosine
    // between the listener's right and the direction to the source; left =
    // gain x min(1, 1 - pan), right = gain x min(1, 1 + pan).
    static HeardGains Heard(const AudioSource& source, const Vector3& listenerPosition, const Vector3& listenerRight);
    // The same for the current listener: the main camera (at the origin,
    // facing +z, without one).
    static HeardGains Heard(const AudioSource& source);

    // Called by AudioSource::Play: the output follows the source from now on.
    static void Track(AudioSource& source);
};

}  // namespace eng
