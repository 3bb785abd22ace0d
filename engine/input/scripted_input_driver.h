// Replays an input script: a text file of per-frame input lines (the format
// is described in engine/input/README.md). Used by headless runs
// (`snakehunt --headless --input FILE`) and by tests.
//
//   auto script = eng::ScriptedInputDriver::Load("walk.input");   // null on a bad file
//   if (script) eng::Input::AddDriver(script);
//
// Frame numbers are the engine's frame count (Time::frameCount(), 1 in the
// first frame a run steps). Lines for frames that have already passed when
// the driver is first polled are applied at that first poll, in order.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace eng {

class ScriptedInputDriver : public InputDriver {
public:
    // The last frame a script may name (about six months at 60 frames a
    // second): frame arithmetic never overflows.
    static constexpr long long kMaxFrame = 1'000'000'000;
    // The largest script file read.
    static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

    // One low-level event of the script. A move along a line over a range of
    // frames (`lastFrame` >= `frame`) is one step however long the range: it
    // moves to PositionAt(f) in every frame f from `frame` to `lastFrame`.
    struct Step {
        enum class Kind {
            KeyDown,
            KeyUp,
            MouseMove,
            MouseDown,
            MouseUp,
            TouchDown,
            TouchMove,
            TouchUp,
            TouchCancel,
            Screen
        };
        long long frame = 0;
        Kind kind = Kind::KeyDown;
        int code = 0;              // key code, mouse button or finger id; width for Screen
        Vector2 position;          // for moves, touches; (height, 0) for Screen; a path's start point
        int line = 0;              // script line it came from
        long long lastFrame = -1;  // a path's last frame; -1 for a single event
        long long startFrame = 0;  // a path's frame at `position`
        Vector2 to;                // a path's end point, reached in `lastFrame`

        bool isPath() const { return lastFrame >= 0; }
        // A path's position in frame f (clamped to its range).
        Vector2 PositionAt(long long f) const;
    };

    // Reads and checks a script file. On any bad line, logs an error naming
    // the file and the line number and returns null.
    static std::shared_ptr<ScriptedInputDriver> Load(const std::string& path);
    // The same for script text; `name` stands for the file in messages.
    static std::shared_ptr<ScriptedInputDriver> Parse(const std::string& text, const std::string& name,
                                                      std::string* error = nullptr);

    // True once every step has been fed.
    bool finished() const { return next_ >= steps_.size() && active_.empty(); }
    // The last frame that has a step, 0 for an empty script.
    long long lastFrame() const;
    const std::vector<Step>& steps() const { return steps_; }

    void Poll(InputFeed& feed) override;

private:
    std::vector<Step> steps_;  // sorted by first frame, then by line order
    std::size_t next_ = 0;
    std::vector<std::size_t> active_;  // paths that have started and not ended
};

}  // namespace eng
