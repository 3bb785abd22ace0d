// The window's input: SDL events turned into the engine's input, and a drag
// over the joystick in a window run against the same drag headless.
#include <gmock/gmock.h>

#include "engine/input/manual_input_driver.h"
#include "tests/engine/render/render_fixture.h"

namespace render_test {
namespace {

// Writes every fed event as a line of text.
class RecordingFeed : public InputFeed {
public:
    // In the order fed, which the tests compare too: a left press must give the mouse move before
    // the button and the button before the touch.
    std::vector<std::string> events;

    void KeyDown(KeyCode k) override { Add("key down " + std::string(KeyCodeName(k))); }
    void KeyUp(KeyCode k) override { Add("key up " + std::string(KeyCodeName(k))); }
    void MouseMove(Vector2 p) override { Add("mouse move " + At(p)); }
    void MouseButtonDown(int b) override { Add("mouse down " + std::to_string(b)); }
    void MouseButtonUp(int b) override { Add("mouse up " + std::to_string(b)); }
    void TouchDown(int f, Vector2 p) override { Add("touch down " + std::to_string(f) + " " + At(p)); }
    void TouchMove(int f, Vector2 p) override { Add("touch move " + std::to_string(f) + " " + At(p)); }
    void TouchUp(int f, Vector2 p) override { Add("touch up " + std::to_string(f) + " " + At(p)); }
    void TouchCancel(int f) override { Add("touch cancel " + std::to_string(f)); }
    void ReleaseAll() override { Add("release all"); }
    void SetScreenSize(int w, int h) override { Add("screen " + std::to_string(w) + "x" + std::to_string(h)); }

private:
    void Add(std::string e) { events.push_back(std::move(e)); }
    // Rounds to whole pixels, so that float error in a scaled finger position does not break the
    // comparison of texts: 0.1 of 540 reads as 54.
    static std::string At(Vector2 p) {
        return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
    }
};

SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// `which` names the mouse the event comes from. SDL puts SDL_TOUCH_MOUSEID there for mouse events
// it makes up from touches, and the driver must drop those or one touch would be fed twice.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// SDL gives finger positions as fractions of the window with y down, not in pixels. On a 540 x 960
// screen (0.5, 0.25) is x = 270 and y = 960 - 240 = 720.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
// `a` and `b` carry the new width and height for a size change; the other window events used here
// leave them 0.
SDL_Event WindowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

TEST(WindowInput, EventsBecomeKeysMouseAndTouchesWithYFlipped) {
    Engine engine;  // Application::Quit needs one
    WindowInputDriver driver(false);
    driver.SetWindowSize(540, 960, 540, 960);
    struct Case {
        const char* what;
        SDL_Event event;
        std::vector<std::string> fed;
    };
    // The rows share one driver and run in order, so each depends on the state left by those above
    // it. Motion feeds touch 0 only between the left press and the left release; finger 79 gets id
    // 0 because 77 has lifted while 78 still holds 1; the last row flips y at 800 because of the
    // resize before it. A row moved or put in between can change what later ones feed.
    const std::vector<Case> cases = {
        {"letter", Key(SDL_KEYDOWN, SDLK_w), {"key down W"}},
        {"letter up", Key(SDL_KEYUP, SDLK_w), {"key up W"}},
        {"digit", Key(SDL_KEYDOWN, SDLK_1), {"key down Alpha1"}},
        {"arrow", Key(SDL_KEYDOWN, SDLK_LEFT), {"key down LeftArrow"}},
        {"space", Key(SDL_KEYDOWN, SDLK_SPACE), {"key down Space"}},
        {"escape", Key(SDL_KEYUP, SDLK_ESCAPE), {"key up Escape"}},
        {"shift", Key(SDL_KEYDOWN, SDLK_LSHIFT), {"key down LeftShift"}},
        {"function key", Key(SDL_KEYDOWN, SDLK_F5), {"key down F5"}},
        {"keypad", Key(SDL_KEYDOWN, SDLK_KP_7), {"key down Keypad7"}},
        {"key repeat is ignored", Key(SDL_KEYDOWN, SDLK_w, true), {}},
        {"an unnamed key is ignored", Key(SDL_KEYDOWN, SDLK_CAPSLOCK), {}},
        {"left press: mouse and touch 0",
         MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20),
         {"mouse move 10,940", "mouse down 0", "touch down 0 10,940"}},
        {"motion while pressed", MouseMotion(30, 60), {"mouse move 30,900", "touch move 0 30,900"}},
        {"right press: mouse only",
         MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 60),
         {"mouse move 30,900", "mouse down 1"}},
        {"left release",
         MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 960),
         {"mouse move 40,0", "mouse up 0", "touch up 0 40,0"}},
        {"motion while released", MouseMotion(0, 0), {"mouse move 0,960"}},
        {"middle release", MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 0, 0), {"mouse move 0,960", "mouse up 2"}},
        {"mouse made up from a touch is ignored",
         MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID),
         {}},
        {"first finger is touch 0", Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), {"touch down 0 270,720"}},
        {"second finger is touch 1", Finger(SDL_FINGERDOWN, 78, 0.1f, 0.9f), {"touch down 1 54,96"}},
        {"finger moves", Finger(SDL_FINGERMOTION, 77, 0.6f, 0.25f), {"touch move 0 324,720"}},
        {"first finger lifts", Finger(SDL_FINGERUP, 77, 0.6f, 0.5f), {"touch up 0 324,480"}},
        {"a new finger takes the free id", Finger(SDL_FINGERDOWN, 79, 0, 1), {"touch down 0 0,0"}},
        {"an unknown finger's motion is ignored", Finger(SDL_FINGERMOTION, 5, 0, 0), {}},
        {"focus lost", WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {"release all"}},
        {"resize", WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 600, 800), {"screen 600x800"}},
        {"after a resize y flips at the new height", MouseMotion(0, 0), {"mouse move 0,800"}},
    };
    for (const Case& c : cases) {
        // A new feed for each row, so `events` holds what this one event caused, and an empty list
        // in the table means that nothing at all was fed.
        RecordingFeed feed;
        driver.Translate(c.event, feed);
        EXPECT_EQ(feed.events, c.fed) << c.what;
    }

    // Checked before the close event is sent, so that the flag below can only come from that event
    // and not from a row of the table.
    EXPECT_FALSE(engine.quitRequested());
    RecordingFeed feed;
    driver.Translate(WindowEvent(SDL_WINDOWEVENT_CLOSE), feed);
    EXPECT_TRUE(engine.quitRequested()) << "closing the window quits";
}

TEST(WindowInput, AHighDensityDrawableScalesWindowPoints) {
    WindowInputDriver driver(false);
    // The window's size in points comes first, then the drawable's in pixels. Here one point is
    // two pixels, so (135, 240) becomes x = 270 and y = 960 - 480 = 480: the scale applies before
    // the flip.
    driver.SetWindowSize(270, 480, 540, 960);
    EXPECT_EQ(driver.ToScreen(0, 0), Vector2(0, 960));
    EXPECT_EQ(driver.ToScreen(135, 240), Vector2(270, 480));
    EXPECT_EQ(driver.ToScreen(270, 480), Vector2(540, 0));
}

// A 200 x 200 joystick with a knob, centred at (270, 200) on the screen.
Joystick& MakeJoystick() {
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    SceneObject* stick = SceneObject::Create("Stick", &canvas->transform());
    // Anchored at the middle of the bottom edge, with the lower side 100 above it: the stick
    // covers x 170 to 370 and y 100 to 300.
    stick->AddComponent<UiRect>().Place({0.5f, 0}, {200, 200}, {0, 100});
    stick->AddComponent<Image>().SetColor({1, 1, 1, 0.4f});
    Joystick& joystick = stick->AddComponent<Joystick>();
    SceneObject* knob = SceneObject::Create("Knob", &stick->transform());
    knob->AddComponent<UiRect>().Place({0.5f, 0.5f}, {60, 60});
    knob->AddComponent<Image>().SetColor({1, 1, 1, 1});
    joystick.SetHandle(knob->GetComponent<UiRect>());
    return joystick;
}

// The drag, in screen points: pressed inside, moved right and down, released.
const std::vector<Vector2> kDrag = {{275, 205}, {300, 200}, {340, 170}, {400, 120}, {230, 260}};

TEST_F(WindowTest, ADragOverTheJoystickMovesItAsItDoesHeadless) {
    // Headless: the same drag as touch 0 through the manual driver.
    std::vector<Vector2> headless;
    {
        // This engine and its joystick live only in this block, so they are gone before the
        // window's run builds its own; only the recorded directions are kept.
        Engine other;
        auto input = std::make_shared<ManualInputDriver>();
        Input::AddDriver(input);
        Joystick& stick = MakeJoystick();
        other.Run(3, 1 / 60.f);
        for (std::size_t i = 0; i < kDrag.size(); ++i) {
            if (i == 0) input->TouchDown(0, kDrag[i]);
            else input->TouchMove(0, kDrag[i]);
            // One frame for each input event, so that every direction is read after the frame that
            // handled its point. The window run below keeps the same rhythm, which lets the two
            // lists be compared index by index.
            other.Step(1 / 60.f);
            headless.push_back(stick.Direction());
        }
        // The release adds a sixth entry after the five points of the drag, in both runs.
        input->TouchUp(0, kDrag.back());
        other.Step(1 / 60.f);
        headless.push_back(stick.Direction());
    }

    Joystick& stick = MakeJoystick();
    Step(3);  // the window's own first events are read by now
    const Uint32 id = SDL_GetWindowID(window->sdlWindow());
    auto push = [&](SDL_Event e) {
        e.button.windowID = id;  // the same place in every mouse event
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    // Undoes the driver's y flip: the screen point (340, 170) is sent as (340, 790), which the
    // driver turns back into 960 - 790 = 170. The points are whole numbers, so the conversion to
    // int loses nothing.
    auto windowPoint = [](Vector2 p) { return std::pair<int, int>(int(p.x), 960 - int(p.y)); };
    std::vector<Vector2> windowed;
    for (std::size_t i = 0; i < kDrag.size(); ++i) {
        const auto [x, y] = windowPoint(kDrag[i]);
        // The left button also feeds touch 0, which makes this the counterpart of the headless
        // TouchDown.
        if (i == 0) push(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y));
        else push(MouseMotion(x, y));
        Step();
        windowed.push_back(stick.Direction());
        // Must hold outside the stick's rectangle too: the fourth point, x = 400, lies beyond its
        // right side at 370, and the drag goes on until the button is released.
        EXPECT_TRUE(stick.held()) << "frame " << i;
    }
    const auto [x, y] = windowPoint(kDrag.back());
    push(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y));
    Step();
    windowed.push_back(stick.Direction());

    ASSERT_EQ(windowed.size(), headless.size());
    for (std::size_t i = 0; i < windowed.size(); ++i) {
        EXPECT_NEAR(windowed[i].x, headless[i].x, 1e-4f) << "frame " << i;
        EXPECT_NEAR(windowed[i].y, headless[i].y, 1e-4f) << "frame " << i;
    }
    // Entry 3 is the point (400, 120), 130 right of and 80 below the centre. Over the half size of
    // 100 that is (1.3, -0.8), longer than 1, so the direction is cut to unit length: x is 1.3 /
    // 1.526, about 0.852.
    EXPECT_NEAR(windowed[3].x, 1.3f / std::sqrt(1.3f * 1.3f + 0.8f * 0.8f), 1e-3f) << "pulled right and down";
    EXPECT_LT(windowed[3].y, 0);
    EXPECT_EQ(windowed.back(), Vector2::Zero()) << "released";
}

// Counts the quit hooks.
class QuitProbe : public Component {
public:
    // Points at a counter owned by the test, so the count can be read after the shutdown without
    // touching the component. It has to be set before the quit hook runs, which dereferences it
    // unchecked.
    int* quits = nullptr;
    void OnAppQuitting() override { ++*quits; }
};

TEST_F(WindowTest, ClosingTheWindowQuitsTheApplicationAfterTheFrame) {
    int quits = 0;
    SceneObject::Create("Probe")->AddComponent<QuitProbe>().quits = &quits;
    // A frame before the event is pushed, so that the close is met by a window that is already
    // running.
    Step();
    SDL_Event close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
    close.window.windowID = SDL_GetWindowID(window->sdlWindow());
    ASSERT_EQ(SDL_PushEvent(&close), 1);
    // Pushing only queues the event; the next Step reads it. The count taken here is therefore the
    // one before the closing frame.
    const long long drawn = window->framesDrawn();
    Step();
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(window->framesDrawn(), drawn + 1) << "the frame in which it closed still ends and draws";
    // The quit hook runs here, not when the quit is requested, and while `quits` is still in
    // scope: the fixture's engine outlives this local.
    engine.Shutdown();
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace render_test
