/*
 * Steps an engine frame by frame and checks what the static Input and Screen queries report.
 * Events come from two kinds of driver, both attached through Input::AddDriver: a manual one that
 * tests call between steps, and a scripted one that parses text and plays it back by frame number.
 * Most expectations are tables with one row per step, so row 0 belongs to frame 1. The script
 * error tests work without the fixture: they parse or load bad scripts and compare the returned
 * error or the captured log with the expected file, line and wording.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/input/manual_input_driver.h"
#include "engine/input/scripted_input_driver.h"

namespace eng {
namespace {

// Step length for the whole file. Touch times are checked as multiples of it, so three frames mean
// 0.05 seconds.
constexpr float kDt = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
protected:
    Engine engine;
    std::shared_ptr<ManualInputDriver> manual = std::make_shared<ManualInputDriver>();

    // Members are built before SetUp runs, so the engine exists by the time the driver is
    // attached. In tests that also call Script, two drivers are attached at once.
    void SetUp() override { Input::AddDriver(manual); }

    // Attaches a script (which must parse) and returns it.
    std::shared_ptr<ScriptedInputDriver> Script(const std::string& text) {
        auto d = ScriptedInputDriver::Parse(text, "test.input");
        // EXPECT rather than ASSERT, because the fatal macros need a function returning void. A
        // bad script therefore marks the test as failed and still returns null, so a caller that
        // uses the result has to check it first.
        EXPECT_TRUE(d) << text;
        if (d) Input::AddDriver(d);
        return d;
    }
};

// Expected answers of GetKey, GetKeyDown and GetKeyUp for one key in one frame.
struct KeyFrame {
    bool held, down, up;
};

TEST_F(InputTest, KeyHeldDownAndUpPerFrame) {
    // Frames 3 to 5 held: down on 3, up on 6.
    Script("frames 3-5: key W\nframe 8: key Space   # a single-frame press\n");
    // A range includes both its ends, and the release is reported one frame after the last. Space,
    // named for frame 8 alone, is held and down on 8 and up on 9, which is why the table runs one
    // frame past the script.
    const std::vector<std::pair<KeyCode, std::vector<KeyFrame>>> expected = {
        {KeyCode::W,
         {{false, false, false},
          {false, false, false},
          {true, true, false},
          {true, false, false},
          {true, false, false},
          {false, false, true},
          {false, false, false},
          {false, false, false},
          {false, false, false}}},
        {KeyCode::Space,
         {{false, false, false},
          {false, false, false},
          {false, false, false},
          {false, false, false},
          {false, false, false},
          {false, false, false},
          {false, false, false},
          {true, true, false},
          {false, false, true}}},
    };
    for (int frame = 1; frame <= 9; ++frame) {
        engine.Step(kDt);
        // Ties the loop counter to the engine's own count: the first Step is frame 1, the same
        // numbering the scripts use.
        ASSERT_EQ(Time::frameCount(), frame);
        for (const auto& [key, frames] : expected) {
            const KeyFrame& k = frames[static_cast<std::size_t>(frame - 1)];
            EXPECT_EQ(Input::GetKey(key), k.held) << KeyCodeName(key) << " frame " << frame;
            EXPECT_EQ(Input::GetKeyDown(key), k.down) << KeyCodeName(key) << " frame " << frame;
            EXPECT_EQ(Input::GetKeyUp(key), k.up) << KeyCodeName(key) << " frame " << frame;
        }
        // anyKey follows held keys only. On frames 6 and 9 a key reports up, yet the result is
        // false.
        EXPECT_EQ(Input::anyKey(), (frame >= 3 && frame <= 5) || frame == 8) << frame;
    }
}

// A press and release that arrive between two steps are spread over two frames: the first shows
// the press as held, the second the release. If they cancelled out, a quick tap would go
// unnoticed.
TEST_F(InputTest, PressAndReleaseInOneFrameAreBothSeen) {
    manual->KeyDown(KeyCode::Q);
    manual->KeyUp(KeyCode::Q);
    manual->MouseButtonDown(1);
    manual->MouseButtonUp(1);
    manual->TouchDown(4, {10, 20});
    manual->TouchUp(4, {30, 20});
    engine.Step(kDt);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Q));
    EXPECT_TRUE(Input::GetKey(KeyCode::Q));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // The first frame keeps the position of the press; the lift position (30, 20) shows only
    // together with Ended.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 20));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the touch presses button 0

    engine.Step(kDt);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Q));
    EXPECT_FALSE(Input::GetKey(KeyCode::Q));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    // An ended touch stays in the list for the one frame that reports it, and is gone after the
    // next step.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(30, 20));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));

    engine.Step(kDt);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    // With no touches even index 0 is out of range, so callers must check touchCount first.
    EXPECT_THROW(Input::GetTouch(0), std::out_of_range);
}

// Expected state after one step. Where count is 0 the phase, position, delta and time are fillers
// that the loop skips, while the mouse fields are still compared.
struct TouchFrame {
    int count;
    TouchPhase phase;
    Vector2 position, delta;
    float deltaTimeFrames;  // in frames of kDt
    bool mouseHeld, mouseDown, mouseUp;
    Vector2 mouse;
};

TEST_F(InputTest, TouchPhasesAndMouseMirroring) {
    Script(
        "frame 2: touch 0 down 100 200\n"
        "frame 3: touch 0 move 110 205\n"
        "frame 6: touch 0 up\n");
    // The time column counts frames since the touch last began or moved. The move on frame 3 comes
    // one frame after the press; frames 4, 5 and 6 are then 1, 2 and 3 frames after that move. The
    // last row shows that the mouse stays at (110, 205) once the finger is gone.
    const std::vector<TouchFrame> frames = {
        {0, TouchPhase::Began, {}, {}, 0, false, false, false, {0, 0}},
        {1, TouchPhase::Began, {100, 200}, {0, 0}, 0, true, true, false, {100, 200}},
        {1, TouchPhase::Moved, {110, 205}, {10, 5}, 1, true, false, false, {110, 205}},
        {1, TouchPhase::Stationary, {110, 205}, {0, 0}, 1, true, false, false, {110, 205}},
        {1, TouchPhase::Stationary, {110, 205}, {0, 0}, 2, true, false, false, {110, 205}},
        {1, TouchPhase::Ended, {110, 205}, {0, 0}, 3, false, false, true, {110, 205}},
        {0, TouchPhase::Began, {}, {}, 0, false, false, false, {110, 205}},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        engine.Step(kDt);
        const TouchFrame& f = frames[i];
        const std::string at = "frame " + std::to_string(i + 1);
        ASSERT_EQ(Input::touchCount(), f.count) << at;
        if (f.count) {
            const Touch t = Input::GetTouch(0);
            EXPECT_EQ(t.fingerId, 0) << at;
            EXPECT_EQ(t.phase, f.phase) << at;
            EXPECT_EQ(t.position, f.position) << at;
            EXPECT_EQ(t.deltaPosition, f.delta) << at;
            EXPECT_NEAR(t.deltaTime, f.deltaTimeFrames * kDt, 1e-4f) << at;
        }
        EXPECT_EQ(Input::GetMouseButton(0), f.mouseHeld) << at;
        EXPECT_EQ(Input::GetMouseButtonDown(0), f.mouseDown) << at;
        EXPECT_EQ(Input::GetMouseButtonUp(0), f.mouseUp) << at;
        EXPECT_EQ(Vector2(Input::mousePosition()), f.mouse) << at;
    }
}

// The mouse is bound to the finger that went down first, for as long as that finger lasts. A
// second finger is listed as a touch but changes neither button 0 nor the mouse position.
TEST_F(InputTest, OnlyTheFirstTouchDrivesTheMouse) {
    manual->TouchDown(3, {10, 10});
    engine.Step(kDt);
    manual->TouchDown(7, {300, 300});
    manual->TouchMove(7, {320, 300});
    engine.Step(kDt);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 7);
    EXPECT_EQ(Vector2(Input::mousePosition()), Vector2(10, 10));

    manual->TouchUp(3, {10, 10});
    engine.Step(kDt);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    manual->TouchMove(7, {350, 300});
    engine.Step(kDt);
    ASSERT_EQ(Input::touchCount(), 1);
    // Finger 7 was at index 1 and is now at index 0. An index can shift when another finger lifts,
    // so fingerId is what identifies a touch across frames.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_FALSE(Input::GetMouseButton(0));  // the second finger does not take over
    EXPECT_EQ(Vector2(Input::mousePosition()), Vector2(10, 10));
}

TEST_F(InputTest, MouseClickAndDragFromScript) {
    Script(
        "frame 2: click 270 480\n"
        "frames 5-7: drag 0 0 -> 20 10\n");
    struct Expect {
        bool held, down, up;
        Vector2 pos;
    };
    // A click without a length is held for one frame and released on the next. The drag covers
    // three frames with both ends included, so it stands at 0, 1/2 and 1 of the way: (0, 0), (10,
    // 5), (20, 10). Its release comes on frame 8 at the end point.
    const std::vector<Expect> frames = {
        {false, false, false, {0, 0}},     {true, true, false, {270, 480}}, {false, false, true, {270, 480}},
        {false, false, false, {270, 480}}, {true, true, false, {0, 0}},     {true, false, false, {10, 5}},
        {true, false, false, {20, 10}},    {false, false, true, {20, 10}},
    };
    for (std::size_t i = 0; i < frames.size(); ++i) {
        engine.Step(kDt);
        const std::string at = "frame " + std::to_string(i + 1);
        EXPECT_EQ(Input::GetMouseButton(0), frames[i].held) << at;
        EXPECT_EQ(Input::GetMouseButtonDown(0), frames[i].down) << at;
        EXPECT_EQ(Input::GetMouseButtonUp(0), frames[i].up) << at;
        EXPECT_EQ(Vector2(Input::mousePosition()), frames[i].pos) << at;
        EXPECT_EQ(Input::touchCount(), 0) << at;  // the mouse makes no touches
    }
    // The axis reports movement within the last frame, and the mouse stood at (20, 10) on both
    // frames 7 and 8.
    EXPECT_NEAR(Input::GetAxis("Mouse X"), 0.0f, 1e-6f);
}

TEST_F(InputTest, TouchDragInterpolatesAndEnds) {
    Script("frames 1-3: touch 2 drag 100 100 -> 140 100\n");
    // Four rows for a range of three frames: the path gives 100, 120 and 140, then the lift is
    // reported on frame 4 at the last position.
    const std::vector<std::pair<TouchPhase, float>> frames = {{TouchPhase::Began, 100},
                                                              {TouchPhase::Moved, 120},
                                                              {TouchPhase::Moved, 140},
                                                              {TouchPhase::Ended, 140}};
    for (const auto& [phase, x] : frames) {
        engine.Step(kDt);
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, phase);
        EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, x);
    }
}

TEST_F(InputTest, AHugeRangeIsOneStepFedFrameByFrame) {
    // A billion frames of drag and mouse move: a handful of steps, not one per frame.
    auto script = Script(
        "frames 1-1000000000: touch 0 drag 0 0 -> 1000000000 0\n"
        "frames 2-1000000000: mouse 0 0 -> 999999998 0\n"
        "frames 1-1000000000: key Space\n");
    ASSERT_TRUE(script);
    // Three commands may make six steps at most, whatever the length of their ranges. Storing a
    // step for each frame would need billions.
    EXPECT_LE(script->steps().size(), 6u);
    // The releases fall one frame after the end of the ranges, hence one more than a billion.
    EXPECT_EQ(script->lastFrame(), 1000000001);
    for (int frame = 1; frame <= 4; ++frame) {
        engine.Step(kDt);
        ASSERT_EQ(Input::touchCount(), 1);
        EXPECT_EQ(Input::GetTouch(0).phase, frame == 1 ? TouchPhase::Began : TouchPhase::Moved);
        // The path covers 1000000000 units in 999999999 frame gaps, so about one unit a frame: 0,
        // 1, 2, 3 on the four frames stepped here.
        EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, static_cast<float>(frame - 1));
        EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    }
    EXPECT_FALSE(script->finished());
}

TEST_F(InputTest, AxesFromKeys) {
    struct Case {
        std::vector<KeyCode> keys;
        float horizontal, vertical;
    };
    // Opposite keys cancel and letters count the same as arrows: A with RightArrow is -1 + 1 = 0,
    // and S, UpArrow and A together give -1 across and 0 up.
    const std::vector<Case> cases = {
        {{}, 0, 0},
        {{KeyCode::D}, 1, 0},
        {{KeyCode::LeftArrow}, -1, 0},
        {{KeyCode::A, KeyCode::RightArrow}, 0, 0},
        {{KeyCode::W, KeyCode::D}, 1, 1},
        {{KeyCode::DownArrow}, 0, -1},
        {{KeyCode::S, KeyCode::UpArrow, KeyCode::A}, -1, 0},
    };
    for (const Case& c : cases) {
        for (KeyCode k : c.keys) manual->KeyDown(k);
        engine.Step(kDt);
        EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal);
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical);
        EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal);  // not smoothed
        EXPECT_EQ(Input::GetAxis("Vertical"), c.vertical);
        // The extra step lets the releases take effect in a frame of their own, so the next case
        // starts with no key held.
        manual->ReleaseAll();
        engine.Step(kDt);
    }
    // The first move only sets a known start. The second differs from it by (30, -20), and the
    // expected axes of 3 and -2 fix the scale at 0.1 per unit of mouse position.
    manual->MouseMove({100, 100});
    engine.Step(kDt);
    manual->MouseMove({130, 80});
    engine.Step(kDt);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.0f);
    // An axis name that is not known throws instead of reading as 0, so a misspelt name cannot
    // pass for an idle axis.
    EXPECT_THROW(Input::GetAxis("Jump"), std::invalid_argument);
}

TEST_F(InputTest, ScreenSizeDefaultsAndScriptedChange) {
    // The default size can be read before any step. The scripted size must wait for its own frame,
    // so the first step still shows 540.
    EXPECT_EQ(Screen::width(), 540);
    EXPECT_EQ(Screen::height(), 960);
    Script("frame 2: screen 800 600\n");
    engine.Step(kDt);
    EXPECT_EQ(Screen::width(), 540);
    engine.Step(kDt);
    EXPECT_EQ(Screen::width(), 800);
    EXPECT_EQ(Screen::height(), 600);
}

TEST(InputScriptErrors, BadLineNamesTheFileAndLine) {
    Engine engine;
    struct Case {
        std::string text;
        int line;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"frame 1: key W\nframe x: key W\n", 2, "not a frame number"},
        {"# comment\n\nframe 1: jump\n", 3, "unknown command 'jump'"},
        {"frame 1: key Blah\n", 1, "'Blah' is not a key name"},
        {"frames 5-3: key W\n", 1, "ends before it starts"},
        {"frame 1 key W\n", 1, "expected 'frame N: command'"},
        {"frame 1: click 10\n", 1, "missing y coordinate"},
        {"frame 1: click 10 20 1 40\n", 1, "unexpected '40'"},
        {"frame 1: mouse down 3\n", 1, "not a mouse button"},
        {"frame 1: drag 0 0 -> 1 1\n", 1, "needs a frame range"},
        {"frames 1-2: touch 0 down 5 5\n", 1, "single frame"},
        {"frame 1: touch 0 move 1 2\n", 1, "finger 0 is not down"},
        {"frame 1: touch 0 down 1 2\nframe 3: touch 0 down 5 5\n", 2, "finger 0 is already down"},
        {"frames 1-9: key W\nframe 4: key W down\n", 2, "key W is already held"},
        {"frame 1: key W up\n", 1, "key W is not held"},
        {"frame 1: touch 0 down nan 4\n", 1, "not a coordinate"},
        // Frames past the script limit, and numbers past any integer, never wrap.
        {"frames 1-9223372036854775807: key Space\n", 1, "not a frame number (a whole number from 0 to 1000000000)"},
        {"frame 1000000001: tap 1 1\n", 1, "not a frame number"},
        {"frames 1-99999999999999999999999: key W\n", 1, "not a frame number"},
        // A lift inside a drag of the same finger (one path step) is caught
        // where the path would move it again.
        {"frames 1-9: touch 0 drag 0 0 -> 9 9\nframe 4: touch 0 up\n", 1,
         "finger 0 is not down (touch move at frame 5)"},
        {"frame 1: touch 1 down 0 0\nframe 3: touch 1 cancel\nframes 2-5: touch 1 drag 0 0 -> 5 5\n", 3,
         "finger 1 is already down"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a message logged for an earlier script cannot satisfy
        // the check below.
        ScopedLogCapture log;
        std::string error;
        EXPECT_EQ(ScriptedInputDriver::Parse(c.text, "walk.input", &error), nullptr) << c.text;
        const std::string where = "input script walk.input line " + std::to_string(c.line) + ":";
        EXPECT_NE(error.find(where), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(log->Contains(LogLevel::Error, where)) << c.text;
    }
}

// A bad word is quoted as a short printable prefix: a token of megabytes
// does not make a line of megabytes, and a NUL or an escape in it neither
// cuts the line short nor reaches the terminal.
TEST(InputScriptErrors, TheBadWordIsQuotedShortAndPrintable) {
    Engine engine;
    // 3 << 20 is 3145728 characters. They are all digits, so the word fails as a number that is
    // too large, not as a word with wrong characters.
    const std::string huge(3 << 20, '7');
    struct Case {
        const char* what;
        std::string text;
        std::string says;  // what the line holds, after the control bytes were made spaces
    };
    const std::vector<Case> cases = {
        {"a frame number of 3 MB", "frame " + huge + ": key W\n",
         "'" + huge.substr(0, 40) + "...' is not a frame number"},
        {"a key name of 3 MB", "frame 1: key " + std::string(3 << 20, 'Q') + "\n",
         "'" + std::string(40, 'Q') + "...' is not a key name"},
        {"a NUL inside a key name", std::string("frame 1: key Sp\0ace\n", 20), "'Sp ace' is not a key name"},
        {"an escape and bytes outside ASCII in a command", "frame 1: \x1b[31mjump\xc3\xa9\n",
         "unknown command ' [31mjump?"
         "?'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        std::string error;
        EXPECT_EQ(ScriptedInputDriver::Parse(c.text, "walk.input", &error), nullptr);
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // failure text is cut as well, to keep a broken case from printing megabytes.
        EXPECT_EQ(error.rfind("input script walk.input line 1: " + c.says, 0), 0u) << error.substr(0, 300);
        EXPECT_LT(error.size(), 300u);
        // Where char is signed, bytes from 0x80 up are negative and would pass as control
        // characters without the first test. Line breaks do count, so the error has to be a single
        // line.
        EXPECT_EQ(std::count_if(error.begin(), error.end(), [](char ch) { return ch >= 0 && ch < 0x20; }), 0);
        // Exactly one entry, equal to the returned error: the problem is logged once and in the
        // same words.
        ASSERT_EQ(log->entries().size(), 1u);
        EXPECT_EQ(log->entries()[0].message, error);
    }
}

TEST(InputScriptErrors, FilesAreNamedInErrors) {
    Engine engine;
    const auto dir = std::filesystem::temp_directory_path() / "eng_input_test";
    // A folder left by an earlier run does no harm: this call accepts it, and opening the stream
    // truncates the old file.
    std::filesystem::create_directories(dir);
    const auto path = (dir / "bad.input").string();
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load reads it.
    std::ofstream(path) << "frame 1: key W\nframe 2: touch 1 up\n";
    {
        ScopedLogCapture log;
        EXPECT_EQ(ScriptedInputDriver::Load(path), nullptr);
        EXPECT_TRUE(log->Contains(LogLevel::Error, "input script " + path + " line 2: finger 1 is not down"));
    }
    {
        ScopedLogCapture log;
        // A file that cannot be read also gives null, with a message that names the file but no
        // line.
        EXPECT_EQ(ScriptedInputDriver::Load((dir / "missing.input").string()), nullptr);
        EXPECT_TRUE(log->Contains(LogLevel::Error, "missing.input: cannot be read"));
    }
    std::ofstream(path) << "frames 2-3: key LeftShift\n";
    auto ok = ScriptedInputDriver::Load(path);
    ASSERT_TRUE(ok);
    // Key held on frames 2 and 3, release on frame 4.
    EXPECT_EQ(ok->lastFrame(), 4);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace eng
