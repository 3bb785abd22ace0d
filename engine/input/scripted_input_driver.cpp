/*
 * Turns a text script into a list of steps sorted by frame and replays it against the engine's
 * frame counter. Load reads the file and hands the text to Parse, which cuts each line into a
 * frame head and a command and lets Builder append the steps. The sorted list is then checked by a
 * dry run, and lifts written without a point get one, before a driver is made. Poll walks the list
 * once through next_ and keeps moves that span frames in active_ until their last frame. The first
 * bad line ends parsing with a logged message and a null driver.
 */
#include "engine/input/scripted_input_driver.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/core/data_file.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/printable_line.h"

namespace eng {

namespace {

using Kind = ScriptedInputDriver::Step::Kind;

// A bad line; the message says what is wrong with it.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A word of the script as its error line quotes it: a short prefix with
// control bytes made printable, so that a token of megabytes or one holding
// a NUL neither floods nor cuts the line.
std::string Quote(const std::string& word) { return "'" + PrintablePrefix(word) + "'"; }

// Carriage returns count as blanks, so a script with CRLF line ends reads like one with LF. A
// blank line becomes empty.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Words are separated by whitespace alone, so the arrow of a move must stand apart: "20->30" stays
// one word and fails as a coordinate.
std::vector<std::string> Split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// from_chars skips no blanks and takes no plus sign; comparing the end pointer rejects trailing
// text such as "12x", and an empty or overflowing number comes back as an error code.
long long ParseFrame(const std::string& text) {
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || v < 0 || v > ScriptedInputDriver::kMaxFrame)
        throw LineError(Quote(text) + " is not a frame number (a whole number from 0 to " +
                        std::to_string(ScriptedInputDriver::kMaxFrame) + ")");
    return v;
}

// Same strictness as ParseFrame, with both bounds inclusive; `what` names the value in the error.
int ParseInt(const std::string& text, const char* what, int min, int max) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, v);
    if (r.ec != std::errc() || r.ptr != end || v < min || v > max)
        throw LineError(Quote(text) + " is not a " + what + " (" + std::to_string(min) + " to " + std::to_string(max) +
                        ")");
    return v;
}

// strtof stops at the first character it can't use, so the end pointer must reach the end of the
// word: "12px" fails. The finite test rejects "nan", "inf" and overflow, which keeps NaN free to
// mark a lift without a point (see TouchCommand).
float ParseCoord(const std::string& text) {
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
        throw LineError(Quote(text) + " is not a coordinate (a finite number)");
    return v;
}

// ParseKeyCode accepts "None" as a member name, but it is no key to press, so it is refused here.
KeyCode ParseKey(const std::string& text) {
    const auto key = ParseKeyCode(text);
    if (!key || *key == KeyCode::None) throw LineError(Quote(text) + " is not a key name");
    return *key;
}

// Both ends are inclusive. isRange records how the head was written, not its length: "frames 5-5"
// is still a range, so commands that need one accept it.
struct Range {
    long long first = 0, last = 0;
    bool isRange = false;
};

// The arguments of one command, consumed from the front.
class Args {
public:
    explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}
    bool empty() const { return pos_ >= words_.size(); }
    std::size_t left() const { return words_.size() - pos_; }
    // `what` only words the error for a missing argument. The returned reference points into
    // words_ and lives as long as this object.
    const std::string& Next(const char* what) {
        if (empty()) throw LineError(std::string("missing ") + what);
        return words_[pos_++];
    }
    // Consumes the word only when it matches, so callers can try one form after another before
    // falling back to reading a point.
    bool Accept(const char* word) {
        if (!empty() && words_[pos_] == word) {
            ++pos_;
            return true;
        }
        return false;
    }
    Vector2 Point() {
        const float x = ParseCoord(Next("x coordinate"));
        const float y = ParseCoord(Next("y coordinate"));
        return {x, y};
    }
    // Called once a command has read its last argument, so that surplus words fail the line
    // instead of being ignored.
    void End() {
        if (!empty()) throw LineError("unexpected " + Quote(words_[pos_]));
    }

private:
    std::vector<std::string> words_;
    std::size_t pos_ = 0;
};

// Translates one command at a time into steps appended to the caller's vector, which must outlive
// the builder. Steps come out in script order, not frame order; Parse sorts them. Commands that
// press and release over A-B press at A and release at B + 1, so the input is held in every frame
// from A to B.
class Builder {
public:
    explicit Builder(std::vector<ScriptedInputDriver::Step>& out) : out_(out) {}

    void Command(const Range& r, Args& a, int line) {
        // Each step added for this command carries this line number, which later breaks ties
        // between steps of one frame and locates errors.
        line_ = line;
        const std::string cmd = a.Next("command");
        if (cmd == "key") Key(r, a);
        else if (cmd == "mouse") Mouse(r, a);
        else if (cmd == "click") Click(r, a);
        else if (cmd == "drag") Drag(r, a, -1);
        else if (cmd == "touch") TouchCommand(r, a);
        else if (cmd == "tap") {
            const Vector2 p = a.Point();
            a.End();
            Hold(r, 0, p);
        } else if (cmd == "screen") {
            SingleFrame(r, "screen");
            const int w = ParseInt(a.Next("width"), "screen width", 1, 100000);
            const int h = ParseInt(a.Next("height"), "screen height", 1, 100000);
            a.End();
            // A screen step has no position of its own: the width travels in code and the height
            // in position.x, and Poll casts it back. Heights up to 100000 are exact in a float.
            Add(r.first, Kind::Screen, w, {static_cast<float>(h), 0.0f});
        } else {
            throw LineError("unknown command " + Quote(cmd) + " (key, mouse, click, drag, touch, tap, screen)");
        }
    }

private:
    void Add(long long frame, Kind kind, int code, Vector2 p = {}) {
        ScriptedInputDriver::Step step;
        step.frame = frame;
        step.kind = kind;
        step.code = code;
        step.position = p;
        step.line = line_;
        out_.push_back(step);
    }
    static void SingleFrame(const Range& r, const char* what) {
        if (r.isRange) throw LineError(std::string("'") + what + "' takes a single frame, not a range");
    }

    void Key(const Range& r, Args& a) {
        const KeyCode key = ParseKey(a.Next("key name"));
        const int code = static_cast<int>(key);
        if (a.Accept("down")) {
            SingleFrame(r, "key ... down");
            Add(r.first, Kind::KeyDown, code);
        } else if (a.Accept("up")) {
            SingleFrame(r, "key ... up");
            Add(r.first, Kind::KeyUp, code);
        } else {
            // Without "down" or "up" the key is held for the whole range: "frames 10-12: key W"
            // presses at 10 and releases at 13, and "frame 10: key W" releases at 11.
            Add(r.first, Kind::KeyDown, code);
            Add(r.last + 1, Kind::KeyUp, code);
        }
        // The steps are already appended when this throws, but Parse then drops the whole list.
        a.End();
    }

    // The button is optional and defaults to 0, so this must be read last, when no other argument
    // can follow.
    static int Button(Args& a) {
        if (a.empty()) return 0;
        return ParseInt(a.Next("mouse button"), "mouse button", 0, 2);
    }

    void Mouse(const Range& r, Args& a) {
        if (a.Accept("down")) {
            SingleFrame(r, "mouse down");
            const int b = Button(a);
            a.End();
            Add(r.first, Kind::MouseDown, b);
        } else if (a.Accept("up")) {
            SingleFrame(r, "mouse up");
            const int b = Button(a);
            a.End();
            Add(r.first, Kind::MouseUp, b);
        } else {
            const Vector2 from = a.Point();
            if (a.Accept("->")) {
                if (!r.isRange) throw LineError("a mouse move from -> to needs a frame range");
                const Vector2 to = a.Point();
                a.End();
                // No start frame is passed, so the pointer is at `from` in the first frame and at
                // `to` in the last.
                Path(r, Kind::MouseMove, 0, from, to);
            } else {
                SingleFrame(r, "mouse X Y");
                a.End();
                Add(r.first, Kind::MouseMove, 0, from);
            }
        }
    }

    void Click(const Range& r, Args& a) {
        const Vector2 p = a.Point();
        const int b = Button(a);
        a.End();
        // The move is added before the press of the same frame and line. The stable sorts keep
        // that order, so the button goes down at the clicked point.
        Add(r.first, Kind::MouseMove, 0, p);
        Add(r.first, Kind::MouseDown, b);
        Add(r.last + 1, Kind::MouseUp, b);
    }

    // Mouse drag (finger < 0) or touch drag over the range.
    void Drag(const Range& r, Args& a, int finger) {
        if (!r.isRange) throw LineError("'drag' needs a frame range (frames A-B:)");
        const Vector2 from = a.Point();
        if (!a.Accept("->")) throw LineError("expected '->' between the two points of a drag");
        const Vector2 to = a.Point();
        const int b = finger < 0 ? Button(a) : 0;
        a.End();
        if (finger < 0) {
            Add(r.first, Kind::MouseMove, 0, from);
            Add(r.first, Kind::MouseDown, b);
            // The press already covers the first frame, so the moves begin one later, yet progress
            // is counted from the press. For frames 10-14 from x 0 to 100, the press is at 0,
            // frames 11 to 14 move to 25, 50, 75 and 100, and the release comes at 15.
            Path({r.first + 1, r.last, true}, Kind::MouseMove, 0, from, to, r.first);
            Add(r.last + 1, Kind::MouseUp, b);
        } else {
            Add(r.first, Kind::TouchDown, finger, from);
            Path({r.first + 1, r.last, true}, Kind::TouchMove, finger, from, to, r.first);
            Add(r.last + 1, Kind::TouchUp, finger, to);
        }
    }

    // A move along the straight line from `from` (at frame `start`) to `to`
    // (at r.last), in every frame of r: one step, fed frame by frame.
    void Path(const Range& r, Kind kind, int code, Vector2 from, Vector2 to, long long start = -1) {
        // A drag over a range such as 5-5 leaves 6-5 here, so no move is added. This also
        // guarantees frame <= lastFrame, which the clamp in PositionAt needs.
        if (r.first > r.last) return;
        ScriptedInputDriver::Step step;
        step.frame = r.first;
        step.kind = kind;
        step.code = code;
        step.position = from;
        step.line = line_;
        step.lastFrame = r.last;
        // A negative start means the path itself begins at `from`; a drag passes the frame of its
        // press instead.
        step.startFrame = start < 0 ? r.first : start;
        step.to = to;
        out_.push_back(step);
    }

    // Shared by tap, with finger 0, and by touch hold: for frames 10-12 the finger goes down at 10
    // and lifts at 13 from the same point.
    void Hold(const Range& r, int finger, Vector2 p) {
        Add(r.first, Kind::TouchDown, finger, p);
        Add(r.last + 1, Kind::TouchUp, finger, p);
    }

    void TouchCommand(const Range& r, Args& a) {
        const int finger = ParseInt(a.Next("finger id"), "finger id", 0, 1000000);
        const std::string action = a.Next("touch action (down, move, up, cancel, hold, drag)");
        if (action == "down" || action == "move") {
            SingleFrame(r, ("touch ... " + action).c_str());
            const Vector2 p = a.Point();
            a.End();
            Add(r.first, action == "down" ? Kind::TouchDown : Kind::TouchMove, finger, p);
        } else if (action == "up") {
            SingleFrame(r, "touch ... up");
            // A missing point is stored as NaN, which ParseCoord never returns, so it can't be
            // confused with a written one. Parse replaces it once the steps are in order.
            std::optional<Vector2> p;
            if (!a.empty()) p = a.Point();
            a.End();
            // Without a point the finger lifts where it is (the feed keeps it).
            Add(r.first, Kind::TouchUp, finger, p.value_or(Vector2{NAN, NAN}));
        } else if (action == "cancel") {
            SingleFrame(r, "touch ... cancel");
            a.End();
            Add(r.first, Kind::TouchCancel, finger);
        } else if (action == "hold") {
            const Vector2 p = a.Point();
            a.End();
            Hold(r, finger, p);
        } else if (action == "drag") {
            // Drag reads the remaining arguments and checks for surplus words itself.
            Drag(r, a, finger);
        } else {
            throw LineError("unknown touch action " + Quote(action) + " (down, move, up, cancel, hold, drag)");
        }
    }

    std::vector<ScriptedInputDriver::Step>& out_;
    int line_ = 0;
};

Range ParseHead(const std::string& head) {
    const auto words = Split(head);
    if (words.empty()) throw LineError("expected 'frame N:' or 'frames A-B:' before the command");
    Range r;
    if (words[0] == "frame") {
        if (words.size() != 2) throw LineError("expected one frame number after 'frame'");
        r.first = r.last = ParseFrame(words[1]);
    } else if (words[0] == "frames") {
        std::string range;
        // The words are joined so that "frames 10 - 20" reads like "frames 10-20". The first dash
        // splits the range, so a leading minus leaves an empty first number, which ParseFrame
        // rejects.
        for (std::size_t i = 1; i < words.size(); ++i) range += words[i];
        const auto dash = range.find('-');
        if (dash == std::string::npos) throw LineError("expected a range 'A-B' after 'frames'");
        r.first = ParseFrame(range.substr(0, dash));
        r.last = ParseFrame(range.substr(dash + 1));
        if (r.last < r.first) throw LineError("the range ends before it starts");
        r.isRange = true;
    } else {
        throw LineError("expected 'frame N:' or 'frames A-B:' before the command, not " + Quote(words[0]));
    }
    return r;
}

// Only the kinds that CheckConsistency can report have a name; mouse moves and screen sizes fall
// to the default.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::KeyDown: return "key down";
        case Kind::KeyUp: return "key up";
        case Kind::MouseDown: return "mouse button down";
        case Kind::MouseUp: return "mouse button up";
        case Kind::TouchDown: return "touch down";
        case Kind::TouchMove: return "touch move";
        case Kind::TouchUp: return "touch up";
        case Kind::TouchCancel: return "touch cancel";
        default: return "event";
    }
}

// Replays the steps without input to find presses of what is already held,
// releases of what is not, and touches of fingers that are not down. A touch
// path needs its finger down from its first frame to its last.
std::optional<std::pair<int, std::string>> CheckConsistency(const std::vector<ScriptedInputDriver::Step>& steps) {
    using Step = ScriptedInputDriver::Step;
    // Each path also ends, at its last frame in its line's place.
    struct Event {
        const Step* step;
        bool pathEnd;
        long long frame;
    };
    // Holds pointers into `steps`, which must not change while the check runs.
    std::vector<Event> events;
    events.reserve(steps.size());
    for (const Step& s : steps) {
        events.push_back({&s, false, s.frame});
        if (s.isPath()) events.push_back({&s, true, s.lastFrame});
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return a.step->line < b.step->line;
    });
    std::set<int> keys, buttons, fingers;
    std::multimap<int, const Step*> paths;  // finger -> its touch paths under way
    for (const Event& e : events) {
        const Step& s = *e.step;
        const std::string at = " (" + std::string(KindName(s.kind)) + " at frame " + std::to_string(e.frame) + ")";
        if (e.pathEnd) {
            // One finger may have several paths under way, so the entry is matched by its step,
            // not by finger alone. The loop stops right after the erase, which invalidates the
            // iterator.
            for (auto [it, end] = paths.equal_range(s.code); it != end; ++it) {
                if (it->second == &s) {
                    paths.erase(it);
                    break;
                }
            }
            continue;
        }
        switch (s.kind) {
            case Kind::KeyDown:
                // insert reports false when the key was already in the set, and erase below
                // returns 0 when it was not, so each call both tests and updates the held state.
                if (!keys.insert(s.code).second)
                    return std::pair{s.line, "key " + std::string(KeyCodeName(static_cast<KeyCode>(s.code))) +
                                                 " is already held" + at};
                break;
            case Kind::KeyUp:
                if (!keys.erase(s.code))
                    return std::pair{s.line, "key " + std::string(KeyCodeName(static_cast<KeyCode>(s.code))) +
                                                 " is not held" + at};
                break;
            case Kind::MouseDown:
                if (!buttons.insert(s.code).second)
                    return std::pair{s.line, "mouse button " + std::to_string(s.code) + " is already held" + at};
                break;
            case Kind::MouseUp:
                if (!buttons.erase(s.code))
                    return std::pair{s.line, "mouse button " + std::to_string(s.code) + " is not held" + at};
                break;
            case Kind::TouchDown:
                if (!fingers.insert(s.code).second)
                    return std::pair{s.line, "finger " + std::to_string(s.code) + " is already down" + at};
                break;
            case Kind::TouchMove:
                if (!fingers.count(s.code))
                    return std::pair{s.line, "finger " + std::to_string(s.code) + " is not down" + at};
                if (s.isPath()) paths.emplace(s.code, &s);
                break;
            case Kind::TouchUp:
            case Kind::TouchCancel:
                if (auto it = paths.find(s.code); it != paths.end()) {
                    // The path moves the finger again after this lift: in this
                    // frame when its line comes later, else in the next.
                    const Step& path = *it->second;
                    const long long frame = path.line > s.line ? e.frame : e.frame + 1;
                    return std::pair{path.line, "finger " + std::to_string(s.code) +
                                                    " is not down (touch move at frame " + std::to_string(frame) + ")"};
                }
                if (!fingers.erase(s.code))
                    return std::pair{s.line, "finger " + std::to_string(s.code) + " is not down" + at};
                break;
            default: break;
        }
    }
    return std::nullopt;
}

}  // namespace

// Returns null on the first error, which is logged and, if `error` is not null, also copied there.
// `name` only labels the messages.
std::shared_ptr<ScriptedInputDriver> ScriptedInputDriver::Parse(const std::string& text, const std::string& name,
                                                                std::string* error) {
    auto fail = [&](int line, const std::string& message, const std::string& lineText) {
        std::string m = "input script " + name + " line " + std::to_string(line) + ": " + message;
        // The line itself, as short and printable as its bad word.
        if (!lineText.empty()) m += ": \"" + PrintablePrefix(lineText, 2 * kQuotedTokenBytes) + "\"";
        Log::Error(m);
        if (error) *error = m;
        return std::shared_ptr<ScriptedInputDriver>();
    };

    std::vector<Step> steps;
    std::vector<std::string> lines;
    Builder builder(steps);
    std::istringstream in(text);
    int lineNo = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        // Kept with its comment, and for blank lines too, so that lines[n - 1] is line n when an
        // error found after this loop quotes it.
        lines.push_back(Trim(raw));
        std::string line = raw;
        // A '#' starts a comment anywhere in the line, not just at its beginning.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        line = Trim(line);
        if (line.empty()) continue;
        try {
            const auto colon = line.find(':');
            if (colon == std::string::npos) throw LineError("expected 'frame N: command' or 'frames A-B: command'");
            const Range r = ParseHead(line.substr(0, colon));
            Args args(Split(line.substr(colon + 1)));
            builder.Command(r, args, lineNo);
        } catch (const LineError& e) {
            return fail(lineNo, e.what(), lines.back());
        }
    }

    // Poll stops at the first step that lies in the future, so the list must be in frame order.
    // Being stable, the sort leaves several steps of one line and frame as Builder added them.
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return a.line < b.line;
    });
    if (const auto bad = CheckConsistency(steps))
        return fail(bad->first, bad->second, lines[static_cast<std::size_t>(bad->first - 1)]);
    // A finger lifted without a point lifts where it last was (a path's end:
    // no lift falls inside a path, as checked above).
    std::map<int, Vector2> fingerAt;
    // Runs after the check, so each lift has an earlier touch down and fingerAt already holds its
    // finger. With "touch 1 down 5 6" followed later by "touch 1 up", the lift gets the point (5,
    // 6).
    for (Step& s : steps) {
        if (s.kind == Kind::TouchDown || s.kind == Kind::TouchMove) fingerAt[s.code] = s.isPath() ? s.to : s.position;
        if (s.kind == Kind::TouchUp && std::isnan(s.position.x)) s.position = fingerAt[s.code];
    }

    auto driver = std::make_shared<ScriptedInputDriver>();
    driver->steps_ = std::move(steps);
    return driver;
}

std::shared_ptr<ScriptedInputDriver> ScriptedInputDriver::Load(const std::string& path) {
    std::string text, error;
    if (!ReadDataFile(path, text, error, kMaxFileBytes)) {
        // rfind with position 0 is a prefix test: a message that begins with "cannot be read" is
        // cut to those words, and other errors are logged in full.
        Log::Error("input script " + path + ": " + (error.rfind("cannot be read", 0) == 0 ? "cannot be read" : error));
        return nullptr;
    }
    return Parse(text, path);
}

// Gives the point of a path at frame f, held to the path's own frames; a step that is no path
// ignores f.
Vector2 ScriptedInputDriver::Step::PositionAt(long long f) const {
    if (!isPath()) return position;
    f = std::clamp(f, frame, lastFrame);
    const long long span = lastFrame - startFrame;
    // For frames 10-20 from x 0 to 100, frame 15 gives t = 5 / 10 and x = 50. A path that starts
    // and ends in one frame has span 0 and goes straight to `to`.
    const float t = span > 0 ? static_cast<float>(f - startFrame) / static_cast<float>(span) : 1.0f;
    return Vector2::LerpUnclamped(position, to, t);
}

// Looks at every step because the list is sorted by first frame, and an early path may end after
// later steps. Releases count, so "frames 1-3: key W" gives 4; an empty script gives 0.
long long ScriptedInputDriver::lastFrame() const {
    long long last = 0;
    for (const Step& s : steps_) last = std::max(last, s.isPath() ? s.lastFrame : s.frame);
    return last;
}

void ScriptedInputDriver::Poll(InputFeed& feed) {
    const long long frame = Time::frameCount();
    // This frame's events: every single step that is due and one move of
    // each path under way, in frame and then line order (a first poll late
    // in a run catches up on what it missed, a path at its latest point).
    struct Due {
        const Step* step;
        long long frame;
    };
    std::vector<Due> due;
    // next_ only moves forward, so each single step is fed once. Paths are remembered by index and
    // produce a move on every poll until they end.
    while (next_ < steps_.size() && steps_[next_].frame <= frame) {
        if (steps_[next_].isPath()) active_.push_back(next_);
        else due.push_back({&steps_[next_], steps_[next_].frame});
        ++next_;
    }
    for (std::size_t index : active_) {
        const Step& path = steps_[index];
        // Capping at the path's end puts a late move in its proper place. If the first poll comes
        // at frame 20, a drag over 10-14 feeds its press, one move at 14 and then its release at
        // 15.
        due.push_back({&path, std::min(frame, path.lastFrame)});
    }
    // The list holds the single steps first and the path moves after them, so it is sorted again,
    // by the same frame and line rule that CheckConsistency used; otherwise a lift could overtake
    // the move before it.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return a.step->line < b.step->line;
    });
    for (const Due& d : due) {
        const Step& s = *d.step;
        switch (s.kind) {
            case Kind::KeyDown: feed.KeyDown(static_cast<KeyCode>(s.code)); break;
            case Kind::KeyUp: feed.KeyUp(static_cast<KeyCode>(s.code)); break;
            case Kind::MouseMove: feed.MouseMove(s.PositionAt(d.frame)); break;
            case Kind::MouseDown: feed.MouseButtonDown(s.code); break;
            case Kind::MouseUp: feed.MouseButtonUp(s.code); break;
            case Kind::TouchDown: feed.TouchDown(s.code, s.position); break;
            case Kind::TouchMove: feed.TouchMove(s.code, s.PositionAt(d.frame)); break;
            case Kind::TouchUp: feed.TouchUp(s.code, s.position); break;
            case Kind::TouchCancel: feed.TouchCancel(s.code); break;
            case Kind::Screen: feed.SetScreenSize(s.code, static_cast<int>(s.position.x)); break;
        }
    }
    // A path is dropped only after its move for the last frame has been fed, so the pointer or
    // finger reaches `to` even when frames were skipped.
    std::erase_if(active_, [&](std::size_t index) { return steps_[index].lastFrame <= frame; });
}

}  // namespace eng
